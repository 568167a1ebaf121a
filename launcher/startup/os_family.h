// The system family, as the launcher's decisions need it.
#pragma once
#include <windows.h>

// 5 NT 5.0 and later, 4 NT 4, 3 Me (or a later 9x), 2 98, 1 95, 0 unknown.
int GetOsFamily();

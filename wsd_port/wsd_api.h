// The one way into the WSD API headers. MinGW's wsdtypes.h has no include guard (sdk_fix/ adds
// one) and uses COM types before including anything that declares them.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <wsdapi.h>

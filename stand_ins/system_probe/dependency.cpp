// The dependency of the library-loading tests' library: the tests put it beside that library,
// in the system folder, beside the test program or only in the current folder.
#include <windows.h>

extern "C" int DependencyAnswer()
{
    return 42;
}

// A library that imports kvdepend.dll: it loads only where the loader finds that dependency.
#include <windows.h>

extern "C" int DependencyAnswer();

extern "C" int DependentAnswer()
{
    return DependencyAnswer() + 1;
}

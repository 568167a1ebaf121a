// Real entries by default.
#include "machine_seam.h"

namespace shell {

// Holds one process-wide table of machine calls; callers get a reference, so a swapped entry
// affects later calls.
MachineSeam& Machine()
{
    static MachineSeam seam{InitiateSystemShutdownW, ExitWindowsEx, GetDriveTypeW, CreateFileW, DeviceIoControl};
    return seam;
}

void ResetMachineSeam()
{
    Machine() = MachineSeam{InitiateSystemShutdownW, ExitWindowsEx, GetDriveTypeW, CreateFileW, DeviceIoControl};
}

}  // namespace shell

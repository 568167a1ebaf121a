// Diagnostic lines of the shell, written through the launcher's debug log.
#pragma once

namespace shell {

// Formats with the wide C run time (write %ls for wide strings) into 4096 characters.
void LogLine(const wchar_t* format, ...);

}  // namespace shell

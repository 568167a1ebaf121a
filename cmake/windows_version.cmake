# The Windows version a target is built for (its _WIN32_WINNT and WINVER): the target property
# WINDOWS_VERSION, else the one of its folder, else of the folders above.
set(WINDOWS_XP 0x0501)
set(WINDOWS_VISTA 0x0600)
set(WINDOWS_7 0x0601)
set(NTDDI_WINXPSP3 0x05010300)
define_property(TARGET PROPERTY WINDOWS_VERSION INHERITED
  BRIEF_DOCS "Oldest Windows the target starts on (_WIN32_WINNT)"
  FULL_DOCS "Oldest Windows the target starts on, as the value of _WIN32_WINNT and WINVER.")
define_property(DIRECTORY PROPERTY WINDOWS_VERSION INHERITED
  BRIEF_DOCS "Oldest Windows the folder's targets start on (_WIN32_WINNT)"
  FULL_DOCS "Oldest Windows the targets of the folder and the folders below start on.")

# windows_version(<version>): the targets of the calling folder and of the folders below it.
macro(windows_version version)
  set_property(DIRECTORY PROPERTY WINDOWS_VERSION ${version})
endmacro()

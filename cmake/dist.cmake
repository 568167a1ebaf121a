# The shipped form of the eight deliverables: <build>/dist/ holds each stripped, with its debug
# information in <name>.debug beside it (a debug link in the file names that file, so a debugger
# finds it). The programs and libraries in <build>/bin keep their debug information for the tests.
set(DIST_DIR ${CMAKE_BINARY_DIR}/dist)

# ship(<target>): after every build of the target, its dist/ copy and debug file are made anew.
function(ship target)
  set(name $<TARGET_FILE_NAME:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DIST_DIR}
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${DIST_DIR}/${name}.debug
    # The link is made in dist/ itself: objcopy reads the debug file there for its checksum.
    COMMAND ${CMAKE_COMMAND} -E chdir ${DIST_DIR}
            ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${name}.debug $<TARGET_FILE:${target}> ${name}
    COMMENT "Shipping ${target} to dist/"
    VERBATIM)
endfunction()

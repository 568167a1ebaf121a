# Google Test, built from the system's sources by the cross compiler.
set(GTEST_SRC_DIR /usr/src/googletest CACHE PATH "Google Test sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${GTEST_SRC_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(t gtest gtest_main)
  target_compile_options(${t} PRIVATE -w)
endforeach()
include(GoogleTest)

# add_wine_gtest(name SOURCES a.cpp ... LIBS lib ... [DEPENDS target ...] [RESOURCES x.rc ...] [SERIAL]
#                [LOCK name])
#   One test program; every TEST becomes a ctest test run under Wine.
#   SERIAL: its tests share machine state and run one at a time (RUN_SERIAL).
#   LOCK: a named object of the prefix its tests share (RESOURCE_LOCK): tests holding the same
#   lock never run at the same time; the rest run beside them.
#   DEPENDS: targets (stand-ins, deliverables) that must be built before the tests run.
function(add_wine_gtest name)
  cmake_parse_arguments(T "SERIAL" "LOCK" "SOURCES;LIBS;DEPENDS;RESOURCES" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_RESOURCES})
  # Test programs run on the prefix's Windows 7 and may set up and inspect with its newer calls,
  # also where the code they test is built for Windows XP.
  set_target_properties(${name} PROPERTIES WINDOWS_VERSION ${WINDOWS_7})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gtest_main)
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  # A crash under Wine ends the process with exit code 0 (the automatic debugger reports it and
  # exits cleanly): a test passes only when Google Test itself says so.
  set(props TIMEOUT 300 PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 1 test\\.")
  if(T_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  if(T_LOCK)
    list(APPEND props RESOURCE_LOCK ${T_LOCK})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${name}>
    PROPERTIES ${props})
endfunction()

# Puts a built DLL or program beside every test program that loads it by name.
function(copy_beside target dependency)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${dependency}> $<TARGET_FILE_DIR:${target}>)
  add_dependencies(${target} ${dependency})
endfunction()

# File, folder, unzip, program, library and exec-pipe actions (library kv_script_actions).
set(KV_ACTIONS_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(kv_script_actions STATIC
  ${KV_ACTIONS_DIR}/action_params.cpp
  ${KV_ACTIONS_DIR}/dll_action.cpp
  ${KV_ACTIONS_DIR}/download_records.cpp
  ${KV_ACTIONS_DIR}/exec_pipe.cpp
  ${KV_ACTIONS_DIR}/file_actions.cpp
  ${KV_ACTIONS_DIR}/program_actions.cpp
  ${KV_ACTIONS_DIR}/started_program.cpp
  ${KV_ACTIONS_DIR}/unzip_package.cpp)
target_include_directories(kv_script_actions PUBLIC ${KV_ACTIONS_DIR})
target_link_libraries(kv_script_actions PUBLIC kv_script_engine shell32 user32)

add_wine_gtest(script_actions_tests
  SOURCES
    ${KV_ACTIONS_DIR}/tests/engine/engine_fixture.cpp
    ${KV_ACTIONS_DIR}/tests/actions/actions_fixture.cpp
    ${KV_ACTIONS_DIR}/tests/actions/file_actions_test.cpp
    ${KV_ACTIONS_DIR}/tests/actions/unzip_package_test.cpp
    ${KV_ACTIONS_DIR}/tests/actions/exec_pipe_server.cpp
    ${KV_ACTIONS_DIR}/tests/actions/exec_pipe_test.cpp
    ${KV_ACTIONS_DIR}/tests/actions/program_actions_test.cpp
    ${KV_ACTIONS_DIR}/tests/actions/dll_action_test.cpp
  LIBS kv_script_actions test_support
  DEPENDS unzip_stand_in driver_installer_cdecl driver_installer_stdcall kv_test_program
  SERIAL)
target_include_directories(script_actions_tests PRIVATE ${KV_ACTIONS_DIR}/tests/engine)

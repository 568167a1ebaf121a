# Script engine: variables, expansion, conditions, dispatcher, engine thread and procedures.
set(KV_ENGINE_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(kv_script_engine STATIC
  ${KV_ENGINE_DIR}/action_dispatch.cpp
  ${KV_ENGINE_DIR}/builtin_actions.cpp
  ${KV_ENGINE_DIR}/conditions.cpp
  ${KV_ENGINE_DIR}/keywords.cpp
  ${KV_ENGINE_DIR}/macro_expand.cpp
  ${KV_ENGINE_DIR}/procedures.cpp
  ${KV_ENGINE_DIR}/registry_helpers.cpp
  ${KV_ENGINE_DIR}/script_engine.cpp
  ${KV_ENGINE_DIR}/script_events.cpp
  ${KV_ENGINE_DIR}/variable_actions.cpp
  ${KV_ENGINE_DIR}/variables.cpp)
target_include_directories(kv_script_engine PUBLIC ${KV_ENGINE_DIR})
target_link_libraries(kv_script_engine PUBLIC kv_script_core common advapi32 ole32 user32)

add_wine_gtest(script_engine_tests
  SOURCES
    ${KV_ENGINE_DIR}/tests/engine/engine_fixture.cpp
    ${KV_ENGINE_DIR}/tests/engine/variables_test.cpp
    ${KV_ENGINE_DIR}/tests/engine/macro_expand_test.cpp
    ${KV_ENGINE_DIR}/tests/engine/conditions_test.cpp
    ${KV_ENGINE_DIR}/tests/engine/action_dispatch_test.cpp
    ${KV_ENGINE_DIR}/tests/engine/variable_actions_test.cpp
    ${KV_ENGINE_DIR}/tests/engine/engine_run_test.cpp
  LIBS kv_script_engine test_support)

# Core of the script engine: string and token helpers, INI cache, debug log.
# Programs that link kv_script_core define the two functions of engine_access.h (the engine
# library does; test programs and benchmarks bring stand-ins).
set(KV_CORE_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(kv_script_core STATIC
  ${KV_CORE_DIR}/action_line.cpp
  ${KV_CORE_DIR}/counted_string.cpp
  ${KV_CORE_DIR}/debug_log.cpp
  ${KV_CORE_DIR}/field_list.cpp
  ${KV_CORE_DIR}/ini_cache.cpp
  ${KV_CORE_DIR}/ini_tokenizer.cpp
  ${KV_CORE_DIR}/launcher_ini.cpp
  ${KV_CORE_DIR}/path_helpers.cpp
  ${KV_CORE_DIR}/string_helpers.cpp)
target_include_directories(kv_script_core PUBLIC ${KV_CORE_DIR})
target_link_libraries(kv_script_core PUBLIC common version shell32 ole32)

add_wine_gtest(script_core_tests
  SOURCES
    ${KV_CORE_DIR}/tests/core/counted_string_test.cpp
    ${KV_CORE_DIR}/tests/core/debug_log_test.cpp
    ${KV_CORE_DIR}/tests/core/engine_stand_in.cpp
    ${KV_CORE_DIR}/tests/core/field_list_test.cpp
    ${KV_CORE_DIR}/tests/core/ini_cache_test.cpp
    ${KV_CORE_DIR}/tests/core/ini_tokenizer_test.cpp
    ${KV_CORE_DIR}/tests/core/launcher_ini_test.cpp
    ${KV_CORE_DIR}/tests/core/path_helpers_test.cpp
    ${KV_CORE_DIR}/tests/core/string_helpers_test.cpp
  RESOURCES ${KV_CORE_DIR}/tests/core/version.rc
  LIBS kv_script_core test_support)

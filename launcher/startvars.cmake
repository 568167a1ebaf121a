# Start-up variables, product variables and the language, drive, progress, system and proxy
# actions, built beside the launcher's current libraries until they join the launcher's layers.
set(SV_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(kv_language_variables STATIC ${SV_DIR}/engine/language_variables.cpp)
target_include_directories(kv_language_variables PUBLIC ${SV_DIR}/engine)
target_link_libraries(kv_language_variables PUBLIC kv_script_engine)

add_library(kv_startvars_actions STATIC
  ${SV_DIR}/actions/drive_actions.cpp
  ${SV_DIR}/actions/language_actions.cpp
  ${SV_DIR}/actions/progress_actions.cpp
  ${SV_DIR}/actions/proxy_login.cpp
  ${SV_DIR}/actions/system_actions.cpp
  ${SV_DIR}/actions/system_queries.cpp)
target_include_directories(kv_startvars_actions PUBLIC ${SV_DIR}/actions)
target_link_libraries(kv_startvars_actions PUBLIC kv_language_variables kv_script_actions
  wininet netapi32 wtsapi32 advapi32 user32)

add_library(kv_product_info STATIC
  ${SV_DIR}/items/product_info.cpp
  ${SV_DIR}/items/product_variables.cpp)
target_include_directories(kv_product_info PUBLIC ${SV_DIR}/items)
target_link_libraries(kv_product_info PUBLIC kv_items)

add_library(kv_start_variables STATIC
  ${SV_DIR}/shell/folder_variables.cpp
  ${SV_DIR}/shell/os_sections.cpp
  ${SV_DIR}/shell/start_variables.cpp
  ${SV_DIR}/shell/ui_language.cpp)
target_include_directories(kv_start_variables PUBLIC ${SV_DIR}/shell)
target_link_libraries(kv_start_variables PUBLIC kv_startvars_actions kv_product_info gdi32)

# Tests of the start-up and language code and of the actions.
add_executable(kv_version_old ${SV_DIR}/actions/tests/version_file.c ${SV_DIR}/actions/tests/version_old.rc)
add_executable(kv_version_new ${SV_DIR}/actions/tests/version_file.c ${SV_DIR}/actions/tests/version_new.rc)

add_library(startvars_test_support STATIC
  ${SV_DIR}/actions/tests/medium_engine.cpp
  ${SV_DIR}/actions/tests/loopback_http.cpp
  ${SV_DIR}/actions/tests/credential_prompt_driver.cpp
  ${SV_DIR}/script_engine/tests/engine/engine_fixture.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/wine_prefix.cpp)
target_include_directories(startvars_test_support PUBLIC ${SV_DIR}/actions/tests ${SV_DIR}/script_engine/tests/engine
  ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(startvars_test_support PUBLIC kv_start_variables test_support ws2_32 gtest)

add_wine_gtest(startvars_tests
  SOURCES
    ${SV_DIR}/engine/tests/language_variables_test.cpp
    ${SV_DIR}/shell/tests/os_sections_test.cpp
    ${SV_DIR}/shell/tests/ui_language_test.cpp
    ${SV_DIR}/shell/tests/folder_variables_test.cpp
    ${SV_DIR}/shell/tests/start_variables_test.cpp
    ${SV_DIR}/items/tests/product_variables_test.cpp
    ${SV_DIR}/items/tests/product_info_test.cpp
    ${SV_DIR}/actions/tests/language_actions_test.cpp
    ${SV_DIR}/actions/tests/drive_actions_test.cpp
    ${SV_DIR}/actions/tests/progress_actions_test.cpp
    ${SV_DIR}/actions/tests/system_actions_test.cpp
  LIBS startvars_test_support
  DEPENDS kv_version_old kv_version_new)

# The credential store and the prompt are shared by the whole prefix: one test at a time.
add_wine_gtest(proxy_login_tests
  SOURCES ${SV_DIR}/actions/tests/proxy_login_test.cpp
  LIBS startvars_test_support credui
  SERIAL)

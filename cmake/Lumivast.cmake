# Shared build helpers: strict warnings for our own code and one way to declare a test.

# A tree built with sanitizers ("address,undefined") checks every target, ours and the test
# programs; any finding ends the program, so the test that ran it fails.
set(LUMIVAST_SANITIZE "" CACHE STRING "Sanitizers for every target of this build tree")
set(LUMIVAST_TEST_ENV "")
if(LUMIVAST_SANITIZE)
  add_compile_options(-fsanitize=${LUMIVAST_SANITIZE} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${LUMIVAST_SANITIZE})
  # Leak checking is off: Qt keeps process-lifetime allocations it never frees.
  list(APPEND LUMIVAST_TEST_ENV "ASAN_OPTIONS=detect_leaks=0"
       "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
endif()

function(lumivast_strict target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-error=deprecated-declarations)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS
                                               $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG_OUTPUT>)
endfunction()

# lumivast_add_test(NAME <name> SOURCES <files...> [LIBRARIES <libs...>] [DEVSERVER] [QUICK]
#                   [LABELS <labels...>] [TIMEOUT <s>])
# DEVSERVER: needs the local service (CTest fixture "devserver"); tests reset it to seed data.
# QUICK: a Qt Quick test that renders; run under xvfb-run when available, offscreen otherwise.
function(lumivast_add_test)
  cmake_parse_arguments(T "DEVSERVER;QUICK" "NAME;TIMEOUT" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  # Names follow the folder, <kind>_<area>[_<subject>], so `ctest -R ^unit_` or `-R _signin`
  # selects what one expects.
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  if(folder MATCHES "^([a-z0-9]+)/([a-z0-9_]+)$")
    set(prefix ${CMAKE_MATCH_1}_${CMAKE_MATCH_2})
    if(NOT T_NAME STREQUAL prefix AND NOT T_NAME MATCHES "^${prefix}_[a-z0-9_]+$")
      message(FATAL_ERROR "test ${T_NAME} in tests/${folder}: name it ${prefix} or ${prefix}_<subject>")
    endif()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBRARIES})
  # tests/common: shared test support (awaitBlocking instead of QCoro::waitFor, which hangs on
  # exceptions).
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin)
  lumivast_strict(${T_NAME})
  set(cmd $<TARGET_FILE:${T_NAME}>)
  add_test(NAME ${T_NAME} COMMAND ${cmd})
  set(env "QT_QPA_PLATFORM=offscreen;LUMIVAST_SETTINGS=${LUMIVAST_BIN_DIR}/settings.json"
          "LUMIVAST_SECRET_STORE=file;QT_QUICK_BACKEND=software" ${LUMIVAST_TEST_ENV})
  if(T_DEVSERVER)
    set_tests_properties(${T_NAME} PROPERTIES FIXTURES_REQUIRED devserver RESOURCE_LOCK devserver)
    list(APPEND T_LABELS integration)
    list(APPEND env "LUMIVAST_BACKEND_URL=http://127.0.0.1:${LUMIVAST_DEVSERVER_PORT}"
                    "LUMIVAST_DEVSERVER_STATE_DIR=${LUMIVAST_DEVSERVER_STATE_DIR}")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT}
                                            LABELS "${T_LABELS}")
endfunction()

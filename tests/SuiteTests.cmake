# How tests are registered. The test presets run as many tests at once as the
# machine has processors: CTest cannot count them itself, so the configure
# step writes a resource file with one slot per processor and every test
# takes one slot (the presets name the file and a high job limit).

# The programs that run on several threads: their tests carry the label
# `threads`, which the ThreadSanitizer preset runs.
set(SUITE_THREADED_PROGRAMS mottler heatsheaf)

cmake_host_system_information(RESULT suite_test_processors QUERY NUMBER_OF_LOGICAL_CORES)
# nproc counts only the processors this process may use (its affinity mask).
execute_process(COMMAND nproc OUTPUT_VARIABLE suite_nproc OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE suite_nproc_status ERROR_QUIET)
if(suite_nproc_status EQUAL 0 AND suite_nproc MATCHES "^[1-9][0-9]*$")
  set(suite_test_processors ${suite_nproc})
endif()
if(NOT suite_test_processors GREATER 0)
  set(suite_test_processors 1)
endif()
file(WRITE ${CMAKE_BINARY_DIR}/test_processors.json
     "{\"version\": {\"major\": 1, \"minor\": 0},\n"
     " \"local\": [{\"processors\": [{\"id\": \"0\", \"slots\": ${suite_test_processors}}]}]}\n")

# suite_threads_label(<program> <variable>): `threads` in <variable> where
# <program> runs on several threads, empty otherwise.
function(suite_threads_label program variable)
  if(program IN_LIST SUITE_THREADED_PROGRAMS)
    set(${variable} threads PARENT_SCOPE)
  else()
    set(${variable} "" PARENT_SCOPE)
  endif()
endfunction()

# suite_test(<name> TIMEOUT <seconds> [LABELS <label>...] COMMAND <command>...)
function(suite_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT" "LABELS;COMMAND")
  add_test(NAME ${name} COMMAND ${arg_COMMAND})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${arg_TIMEOUT} LABELS "${arg_LABELS}"
                                          RESOURCE_GROUPS processors:1)
  set_property(GLOBAL APPEND PROPERTY SUITE_REGISTERED_TESTS ${name})
endfunction()

# suite_unit_tests(<target> [LABELS <label>...]): the GoogleTest tests of <target>.
function(suite_unit_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LABELS")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS "${arg_LABELS}" RESOURCE_GROUPS processors:1)
endfunction()

# A test added with add_test alone would take no slot and run beside all the
# others at once: refuse it.
function(suite_check_test_registration directory)
  get_property(tests DIRECTORY ${directory} PROPERTY TESTS)
  get_property(registered GLOBAL PROPERTY SUITE_REGISTERED_TESTS)
  foreach(test IN LISTS tests)
    if(NOT test IN_LIST registered)
      message(FATAL_ERROR "Test ${test} is added with add_test: add it with suite_test")
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    suite_check_test_registration(${subdirectory})
  endforeach()
endfunction()

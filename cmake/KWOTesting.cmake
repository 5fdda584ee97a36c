# kwo_add_test(<target> [GROUP_SIZE <n>])
# Registers the GoogleTest cases of <target> with CTest, the cases of one
# suite in groups of up to KWO_TEST_GROUP_SIZE that run in one process,
# named "<target>.<Suite>.<Case>" after the group's first case (with "+n"
# when n more follow it), so that `ctest -R <target>` selects one program
# (cmake/KWOTestGroups.cmake, run after each link, lists and groups them).
# GROUP_SIZE <n> keeps at most n cases a process, in every build, for a
# program whose cases do not yet hold apart in a larger group. Each case runs
# on Qt's offscreen platform, and requires the test-log fixture (the log
# folder emptied before, checked for secrets after).
#
# The sanitizers' builds group up to KWO_SANITIZE_TEST_GROUP_SIZE cases of a
# program, across its suites, in groups of even sizes: there a process's
# start, Qt's, the sanitizer's own set-up and (AddressSanitizer) the leak
# check at its exit cost about half a processor-second, more than most
# cases. 0 groups as the plain build does.
set(KWO_TEST_GROUP_SIZE 4 CACHE STRING "GoogleTest cases of one suite run in one test process")
if(KWO_SANITIZE)
  set(kwo_sanitize_group_size 16)
else()
  set(kwo_sanitize_group_size 0)
endif()
set(KWO_SANITIZE_TEST_GROUP_SIZE ${kwo_sanitize_group_size} CACHE STRING
  "GoogleTest cases of one program run in one test process of a sanitizer's build (0: as the plain build)")
set(KWO_TEST_GROUPS_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/KWOTestGroups.cmake")

function(kwo_add_test target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "GROUP_SIZE" "")
  if(KWO_SANITIZE AND KWO_SANITIZE_TEST_GROUP_SIZE GREATER 0)
    set(group_size ${KWO_SANITIZE_TEST_GROUP_SIZE})
    set(across_suites ON)
  else()
    set(group_size ${KWO_TEST_GROUP_SIZE})
    set(across_suites OFF)
  endif()
  if(arg_GROUP_SIZE AND arg_GROUP_SIZE LESS group_size)
    set(group_size ${arg_GROUP_SIZE})
  endif()
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_groups.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS "${ctest_file}"
    COMMAND "${CMAKE_COMMAND}"
      -D "EXECUTABLE=$<TARGET_FILE:${target}>"
      -D "WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}"
      -D "PREFIX=${target}."
      -D "CTEST_FILE=${ctest_file}"
      -D "GROUP_SIZE=${group_size}"
      -D "ACROSS_SUITES=${across_suites}"
      -D "CASE_TIMEOUT=300"
      -D "DISCOVERY_TIMEOUT=60"
      -D "ENVIRONMENT=QT_QPA_PLATFORM=offscreen"
      -D "FIXTURES=kwo_test_logs"
      -P "${KWO_TEST_GROUPS_SCRIPT}"
    VERBATIM)
  file(WRITE "${include_file}"
    "if(EXISTS \"${ctest_file}\")\n"
    "  include(\"${ctest_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# kwo_order_by_cost(<test>...)
# Puts long tests that are not GoogleTest programs into the test-log fixture
# (they write no test log). ctest orders the tests a fixture's cleanup waits
# for, longest first (COST, or the timings of an earlier run), before every
# test outside it; so outside it a long test started only once the last
# short test had, and ran in a tail of its own.
function(kwo_order_by_cost)
  set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED kwo_test_logs)
endfunction()

# Run by kwo_add_test after each link of a test program (cmake -P): lists
# the program's GoogleTest cases and writes the CTest file that registers
# them in groups. A group is one process running up to GROUP_SIZE cases of
# one suite, in the order the program lists them: starting a test program
# (its libraries, the application object, fonts, the SDK's first set-up)
# costs more than most cases do, so a process per case spent most of the
# tests' time starting programs.
#
# Names: "<prefix><Suite>.<Case>" for a group of one case (a suite of one
# case, or the last of a suite), "<prefix><Suite>.<First>+<n>" otherwise,
# where n more cases follow the first in that process. A case that
# GoogleTest skips is reported as skipped when it runs alone; in a group,
# its skip is in the group's output and the group passes.
#
# Variables: EXECUTABLE, WORKING_DIR, PREFIX, CTEST_FILE, GROUP_SIZE,
# CASE_TIMEOUT (seconds a case may take; a group may take that times its
# cases), DISCOVERY_TIMEOUT, ENVIRONMENT, FIXTURES.
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND "${EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIR}"
  TIMEOUT ${DISCOVERY_TIMEOUT}
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${EXECUTABLE} failed (${result}):\n${listing}")
endif()

# A bracket argument that no name can close.
function(kwo_bracket text out)
  set(equals "=")
  while(text MATCHES "]${equals}]")
    string(APPEND equals "=")
  endwhile()
  set(${out} "[${equals}[${text}]${equals}]" PARENT_SCOPE)
endfunction()

set(script "")
set(suite "")
set(group "")

macro(kwo_flush_group)
  list(LENGTH group count)
  if(count GREATER 0)
    list(GET group 0 first)
    if(count EQUAL 1)
      set(name "${PREFIX}${suite}.${first}")
      set(skip "SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
    else()
      math(EXPR more "${count} - 1")
      set(name "${PREFIX}${suite}.${first}+${more}")
      set(skip "")
    endif()
    list(TRANSFORM group PREPEND "${suite}.")
    string(JOIN ":" filter ${group})
    math(EXPR timeout "${CASE_TIMEOUT} * ${count}")
    kwo_bracket("${name}" quoted_name)
    kwo_bracket("--gtest_filter=${filter}" quoted_filter)
    kwo_bracket("${ENVIRONMENT}" quoted_environment)
    string(APPEND script
      "add_test(${quoted_name} \"${EXECUTABLE}\" ${quoted_filter})\n"
      "set_tests_properties(${quoted_name} PROPERTIES WORKING_DIRECTORY \"${WORKING_DIR}\""
      " ENVIRONMENT ${quoted_environment} FIXTURES_REQUIRED \"${FIXTURES}\" TIMEOUT ${timeout} ${skip})\n")
    set(group "")
  endif()
endmacro()

# The listing: "Suite." lines, each followed by "  Case" lines; typed and
# value-parameterised names carry a "  # ..." comment after them.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
    kwo_flush_group()
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([^ #]+)( *#.*)?$" AND NOT suite STREQUAL "")
    list(APPEND group "${CMAKE_MATCH_1}")
    list(LENGTH group count)
    if(count EQUAL GROUP_SIZE)
      kwo_flush_group()
    endif()
  endif()
endforeach()
kwo_flush_group()

file(WRITE "${CTEST_FILE}" "${script}")

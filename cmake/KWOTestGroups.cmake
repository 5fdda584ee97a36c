# Run by kwo_add_test after each link of a test program (cmake -P): lists
# the program's GoogleTest cases and writes the CTest file that registers
# them in groups. A group is one process running up to GROUP_SIZE cases of
# one suite, in the order the program lists them: starting a test program
# (its libraries, the application object, fonts, the SDK's first set-up)
# costs more than most cases do, so a process per case spent most of the
# tests' time starting programs.
#
# With ACROSS_SUITES on (the sanitizers' builds), a group runs cases of
# several suites in the order the program lists them: the program's cases
# are split into the fewest groups of at most GROUP_SIZE, of sizes that
# differ by one at most, so that no short last group costs a start of its
# own and no group is much longer than the others.
#
# Names: "<prefix><Suite>.<Case>" for a group of one case (a suite of one
# case, or the last of a suite), "<prefix><Suite>.<First>+<n>" otherwise,
# where n more cases follow the first in that process. A case that
# GoogleTest skips is reported as skipped when it runs alone; in a group,
# its skip is in the group's output and the group passes. Across suites, a
# group's COST is its number of cases, so that ctest starts the longer
# groups first when it has no timings of an earlier run.
#
# Variables: EXECUTABLE, WORKING_DIR, PREFIX, CTEST_FILE, GROUP_SIZE,
# ACROSS_SUITES, CASE_TIMEOUT (seconds a case may take; a group may take that
# times its cases), DISCOVERY_TIMEOUT, ENVIRONMENT, FIXTURES.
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
set(group "")

# Registers the cases in group ("Suite.Case" each) as one test.
macro(kwo_flush_group)
  list(LENGTH group count)
  if(count GREATER 0)
    list(GET group 0 first)
    if(count EQUAL 1)
      set(name "${PREFIX}${first}")
      set(skip "SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
    else()
      math(EXPR more "${count} - 1")
      set(name "${PREFIX}${first}+${more}")
      set(skip "")
    endif()
    set(cost "")
    if(ACROSS_SUITES)
      set(cost " COST ${count}")
    endif()
    string(JOIN ":" filter ${group})
    math(EXPR timeout "${CASE_TIMEOUT} * ${count}")
    kwo_bracket("${name}" quoted_name)
    kwo_bracket("--gtest_filter=${filter}" quoted_filter)
    kwo_bracket("${ENVIRONMENT}" quoted_environment)
    string(APPEND script
      "add_test(${quoted_name} \"${EXECUTABLE}\" ${quoted_filter})\n"
      "set_tests_properties(${quoted_name} PROPERTIES WORKING_DIRECTORY \"${WORKING_DIR}\""
      " ENVIRONMENT ${quoted_environment} FIXTURES_REQUIRED \"${FIXTURES}\" TIMEOUT ${timeout}${cost}"
      " ${skip})\n")
    set(group "")
  endif()
endmacro()

# The listing: "Suite." lines, each followed by "  Case" lines; typed and
# value-parameterised names carry a "  # ..." comment after them.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
set(cases "")
set(suite_ends "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
    list(LENGTH cases count)
    list(APPEND suite_ends ${count})
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([^ #]+)( *#.*)?$" AND NOT suite STREQUAL "")
    list(APPEND cases "${suite}.${CMAKE_MATCH_1}")
  endif()
endforeach()
list(LENGTH cases total)

if(ACROSS_SUITES)
  # The fewest groups of at most GROUP_SIZE; the first (total mod groups)
  # of them take one case more.
  if(total GREATER 0)
    math(EXPR groups "(${total} + ${GROUP_SIZE} - 1) / ${GROUP_SIZE}")
    math(EXPR small "${total} / ${groups}")
    math(EXPR larger "${total} % ${groups}")
    set(size ${small})
    if(larger GREATER 0)
      math(EXPR size "${small} + 1")
    endif()
    set(done 0)
    foreach(case IN LISTS cases)
      list(APPEND group "${case}")
      list(LENGTH group count)
      if(count EQUAL size)
        kwo_flush_group()
        math(EXPR done "${done} + 1")
        if(done EQUAL larger)
          set(size ${small})
        endif()
      endif()
    endforeach()
  endif()
else()
  # Groups of up to GROUP_SIZE within each suite.
  set(index 0)
  foreach(case IN LISTS cases)
    if(index IN_LIST suite_ends)
      kwo_flush_group()
    endif()
    list(APPEND group "${case}")
    list(LENGTH group count)
    if(count EQUAL GROUP_SIZE)
      kwo_flush_group()
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
endif()
kwo_flush_group()

file(WRITE "${CTEST_FILE}" "${script}")

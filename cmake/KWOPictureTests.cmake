# kwo_add_picture_test(<test> PROGRAM <program> PROGRAM_MACRO <name>
#                      [SCREENSHOTS_MACRO <name>]
#                      PROGRAM_SOURCES <source>... [PROGRAM_LIBRARIES <library>...]
#                      [PROGRAM_DEFINITIONS <definition>...]
#                      SOURCES <source>... [LIBRARIES <library>...]
#                      [DEFINITIONS <definition>...])
# A picture program, which shows widgets on the display it is started on and
# saves their pictures, and the GoogleTest program <test> that runs it on an
# X server in memory and checks the pictures; <test> is registered with
# kwo_add_test and built after the program. Its code finds the program's
# path in the macro PROGRAM_MACRO and, when SCREENSHOTS_MACRO is given, the
# folder to keep the pictures in (screenshots/ of the current build folder)
# in that macro. Both link Qt's widgets; the test links the Qt test main and
# GoogleTest after LIBRARIES.
function(kwo_add_picture_test test)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PROGRAM;PROGRAM_MACRO;SCREENSHOTS_MACRO"
    "PROGRAM_SOURCES;PROGRAM_LIBRARIES;PROGRAM_DEFINITIONS;SOURCES;LIBRARIES;DEFINITIONS")
  if(NOT arg_PROGRAM OR NOT arg_PROGRAM_MACRO OR NOT arg_PROGRAM_SOURCES OR NOT arg_SOURCES)
    message(FATAL_ERROR "kwo_add_picture_test(${test}): PROGRAM, PROGRAM_MACRO, PROGRAM_SOURCES and SOURCES are needed")
  endif()
  add_executable(${arg_PROGRAM} ${arg_PROGRAM_SOURCES})
  target_link_libraries(${arg_PROGRAM} PRIVATE ${arg_PROGRAM_LIBRARIES} Qt5::Widgets)
  if(arg_PROGRAM_DEFINITIONS)
    target_compile_definitions(${arg_PROGRAM} PRIVATE ${arg_PROGRAM_DEFINITIONS})
  endif()

  add_executable(${test} ${arg_SOURCES})
  target_link_libraries(${test} PRIVATE ${arg_LIBRARIES} kwo_qt_test_main GTest::gtest Qt5::Widgets)
  set(definitions ${arg_DEFINITIONS} ${arg_PROGRAM_MACRO}="$<TARGET_FILE:${arg_PROGRAM}>")
  if(arg_SCREENSHOTS_MACRO)
    list(APPEND definitions ${arg_SCREENSHOTS_MACRO}="${CMAKE_CURRENT_BINARY_DIR}/screenshots")
  endif()
  target_compile_definitions(${test} PRIVATE ${definitions})
  add_dependencies(${test} ${arg_PROGRAM})
  kwo_add_test(${test})
endfunction()

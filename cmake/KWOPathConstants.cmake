# Folders and programs of the build handed to the code as constants, so that
# the compiler cache hits across checkouts.
#
# A definition such as KWO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" or
# KWO_STUDENT_PROGRAM="$<TARGET_FILE:KWOStudent>" would put the checkout's
# folder into every object of its target, and a second clone (CI's fresh
# checkout, another worktree) would compile them all again. At the end of the
# configure step every such definition of a target of the tree is replaced by
# a constant of the same name:
#   <target>_paths/KWOPathConstants.h    declares them (the same text in
#                                        every checkout), included into
#                                        every C++ source of the target
#   <target>_paths/KWOPathConstants.cpp  defines them: the one object of the
#                                        target that holds the folders
# The code uses the name as before, as a `const char[]` rather than a
# literal: `std::string(KWO_SOURCE_DIR) + "/x"`, `QString::fromUtf8(...)`.
#
# A definition is moved when its value is a quoted text that starts with the
# source or build folder or with a $<TARGET_FILE...> expression.

function(_kwo_collect_targets dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _kwo_collect_targets("${sub}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The targets of the tree that compile sources (programs and libraries), for
# the walks deferred to the end of the configure step: the path constants
# here, the unity batches, the precompiled headers, the autogen scope.
function(_kwo_compiled_targets out)
  _kwo_collect_targets("${CMAKE_SOURCE_DIR}" targets)
  set(compiled "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      list(APPEND compiled ${target})
    endif()
  endforeach()
  set(${out} ${compiled} PARENT_SCOPE)
endfunction()

function(_kwo_move_path_definitions target)
  get_target_property(definitions ${target} COMPILE_DEFINITIONS)
  if(NOT definitions)
    return()
  endif()
  string(MAKE_C_IDENTIFIER "kwo_paths_${target}" space)
  set(kept "")
  set(declarations "")
  set(values "")
  foreach(definition IN LISTS definitions)
    if(definition MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=\"(.*)\"$")
      set(name "${CMAKE_MATCH_1}")
      set(value "${CMAKE_MATCH_2}")
      string(FIND "${value}" "${CMAKE_SOURCE_DIR}/" in_source)
      string(FIND "${value}" "${CMAKE_BINARY_DIR}/" in_build)
      if(value STREQUAL CMAKE_SOURCE_DIR OR value STREQUAL CMAKE_BINARY_DIR
         OR in_source EQUAL 0 OR in_build EQUAL 0 OR value MATCHES "^\\$<TARGET_FILE")
        string(APPEND declarations "extern const char ${name}[];\n")
        string(APPEND values "extern const char ${name}[] = \"${value}\";\n")
        continue()
      endif()
    endif()
    list(APPEND kept "${definition}")
  endforeach()
  if(declarations STREQUAL "")
    return()
  endif()

  get_target_property(binary_dir ${target} BINARY_DIR)
  set(folder "${binary_dir}/${target}_paths")
  set(header "${folder}/KWOPathConstants.h")
  set(source "${folder}/KWOPathConstants.cpp")
  # The header names no folder: it reads the same in every checkout.
  file(GENERATE OUTPUT "${header}" CONTENT
"// Made by cmake/KWOPathConstants.cmake for ${target}.
#pragma once
namespace ${space} {
${declarations}}
using namespace ${space};
")
  file(GENERATE OUTPUT "${source}" CONTENT
"// Made by cmake/KWOPathConstants.cmake for ${target}.
#include \"KWOPathConstants.h\"
namespace ${space} {
${values}}
")
  set_property(TARGET ${target} PROPERTY COMPILE_DEFINITIONS "${kept}")
  set_source_files_properties("${source}" "${header}" TARGET_DIRECTORY ${target}
    PROPERTIES GENERATED TRUE SKIP_AUTOGEN TRUE)
  target_sources(${target} PRIVATE "${source}")
  target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${header}>")
endfunction()

function(kwo_move_path_definitions)
  _kwo_compiled_targets(targets)
  foreach(target IN LISTS targets)
    _kwo_move_path_definitions(${target})
  endforeach()
endfunction()

# Qt's test module hands its users the build folder (for QFINDTESTDATA, which
# the tree does not use); without it the tests' objects hit the cache too.
function(kwo_drop_qt_test_build_dir)
  if(NOT TARGET Qt5::Test)
    return()
  endif()
  get_target_property(definitions Qt5::Test INTERFACE_COMPILE_DEFINITIONS)
  if(definitions)
    list(FILTER definitions EXCLUDE REGEX "^QT_TESTCASE_BUILDDIR=")
    set_property(TARGET Qt5::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS "${definitions}")
  endif()
endfunction()

# Precompiled headers: the system headers the code uses most (Qt and the
# standard library; GoogleTest and QtTest for the tests) are parsed once per
# build folder rather than once per source. There are two sets, as the tests
# compile with other optimisation flags than the product (tests/CMakeLists.txt):
#   kwo_precompiled       made in the top folder, used by the product's
#                         targets (client, libraries, SDK, tools,
#                         benchmarks) that link Qt themselves
#   kwo_test_precompiled  made in tests/, used by every target there
# Only with clang, which reads a precompiled header lazily: GCC loads the
# whole of it for each source, which cost more than the parsing it saved.
# The checking builds made with clang use them too (the sets are made with
# their flags). -DKWO_PRECOMPILED_HEADERS=OFF turns them off.
#
# The caches: a set is made through scripts/pch-cache.py, which keeps it for
# other build folders and clones (a set names the folders it was made in, so
# the compiler cache would not find it again) and writes its checksum beside
# it. Sources compile against a set with -include-pch alone, whose path the
# compiler cache sees relative to the checkout, and that cache reads the
# set's checksum in place of the set itself, so that their objects are found
# again from any clone.
option(KWO_PRECOMPILED_HEADERS "Compile against precompiled system headers (clang)" ON)
set(KWO_USE_PRECOMPILED OFF)
if(KWO_PRECOMPILED_HEADERS AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(KWO_USE_PRECOMPILED ON)
endif()
if(KWO_USE_PRECOMPILED AND CCACHE_PROGRAM)
  # The cache reads "<set>.pch.sum" in place of a set, and caches what
  # compiles against a set made earlier in the same build.
  set(CMAKE_CXX_COMPILER_LAUNCHER env ${KWO_CCACHE_SETTINGS} CCACHE_PCH_EXTSUM=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE_PROGRAM})
endif()
set(KWO_PRECOMPILED_SOURCE "${CMAKE_CURRENT_LIST_DIR}/KWOPrecompiled.cpp")
get_filename_component(KWO_PRECOMPILED_CACHE_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/../scripts/pch-cache.py" ABSOLUTE)

# kwo_add_precompiled(<set> LINK <libraries>... HEADERS <headers>...
#                     [DEFINITIONS <definitions>...])
# Makes a set with the flags of the current folder and of <libraries>.
function(kwo_add_precompiled set)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINK;HEADERS;DEFINITIONS")
  add_library(${set} OBJECT "${KWO_PRECOMPILED_SOURCE}")
  set(launcher "")
  if(KWO_PYTHON3)
    set(launcher "${KWO_PYTHON3};-S;${KWO_PRECOMPILED_CACHE_SCRIPT};${CMAKE_SOURCE_DIR};${CMAKE_BINARY_DIR};--")
  endif()
  set_target_properties(${set} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF CXX_COMPILER_LAUNCHER "${launcher}")
  # The files the set was made from go into it: a set taken from the cache
  # needs none of the folders it was made in.
  target_compile_options(${set} PRIVATE "SHELL:-Xclang -fmodules-embed-all-files")
  target_link_libraries(${set} PRIVATE ${arg_LINK})
  # The updater asks for Qt's log lines without file and line, as a build
  # without debugging gives every target anyway: said in the set too, it is
  # said the same way on both sides.
  target_compile_definitions(${set} PRIVATE QT_NO_MESSAGELOGCONTEXT ${arg_DEFINITIONS})
  target_precompile_headers(${set} PRIVATE ${arg_HEADERS})
  set(pch "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${set}.dir/cmake_pch.hxx.pch")
  # What compiles against the set waits for the set itself (a dependency on
  # the set's target would order it after the target's own sources only).
  add_custom_target(${set}_made DEPENDS "${pch}")
  add_dependencies(${set}_made ${set})
  set_property(GLOBAL PROPERTY KWO_PRECOMPILED_FILE_${set} "${pch}")
endfunction()

function(_kwo_use_precompiled_set target set)
  get_property(pch GLOBAL PROPERTY KWO_PRECOMPILED_FILE_${set})
  target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -include-pch -Xclang ${pch}>")
  add_dependencies(${target} ${set}_made)
endfunction()

function(_kwo_use_precompiled target)
  if(target MATCHES "^kwo_(test_)?precompiled$")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  if(NOT sources MATCHES "\\.cpp(;|$)")
    return()
  endif()
  get_target_property(source_dir ${target} SOURCE_DIR)
  string(FIND "${source_dir}/" "${CMAKE_SOURCE_DIR}/tests/" in_tests)
  if(in_tests EQUAL 0)
    _kwo_use_precompiled_set(${target} kwo_test_precompiled)
    return()
  endif()
  get_target_property(libraries ${target} LINK_LIBRARIES)
  if(libraries MATCHES "Qt5::")
    _kwo_use_precompiled_set(${target} kwo_precompiled)
  endif()
endfunction()

# Deferred to the end of the top folder's configure step: every target of
# the tree uses its set (_kwo_compiled_targets: cmake/KWOPathConstants.cmake).
function(kwo_use_precompiled_headers)
  if(NOT KWO_USE_PRECOMPILED)
    return()
  endif()
  _kwo_compiled_targets(targets)
  foreach(target IN LISTS targets)
    _kwo_use_precompiled(${target})
  endforeach()
endfunction()

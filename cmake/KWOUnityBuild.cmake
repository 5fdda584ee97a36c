# Unity builds: each target's C++ sources are compiled in batches of
# KWO_UNITY_BATCH_SIZE, one compiler run a batch, so that the headers every
# source includes are read and their inline code made once a batch rather
# than once a source. A cold build takes about two fifths less processor time.
#
# The batches are written here rather than by CMake's UNITY_BUILD: CMake (up
# to 3.31) names each source in its batch by absolute path, so a batch made
# in another clone reads differently and the compiler cache can only find it
# by preprocessing it again. Here a batch names its sources relative to
# itself; the build folders lie inside the checkout, so a batch reads the
# same in every clone.
#
# Names at a source's file scope (in unnamed namespaces too) must differ from
# those of the other sources of its target. A test fixture in an unnamed
# namespace keeps its tests in it too: in a batch, GCC warns of a class
# outside it that derives from one inside (-Wsubobject-linkage). A source that cannot stand with
# others is marked SKIP_UNITY_BUILD_INCLUSION where its target is made, with
# the reason; generated sources are never batched. -DKWO_UNITY_BUILD=OFF
# compiles every source alone.
option(KWO_UNITY_BUILD "Compile each target's sources in batches" ON)
set(KWO_UNITY_BATCH_SIZE 8 CACHE STRING "Sources of one target compiled in one batch")

function(_kwo_unity_write target index sources)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(folder "${binary_dir}/CMakeFiles/${target}.dir/kwo_unity")
  set(batch "${folder}/batch_${index}.cpp")
  set(text "// Made by cmake/KWOUnityBuild.cmake: one compiler run for these sources.\n")
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH relative "${folder}" "${source}")
    string(APPEND text "#include \"${relative}\"\n")
  endforeach()
  file(GENERATE OUTPUT "${batch}" CONTENT "${text}")
  set_source_files_properties(${sources} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  set_source_files_properties("${batch}" TARGET_DIRECTORY ${target}
    PROPERTIES GENERATED TRUE SKIP_AUTOGEN TRUE)
  target_sources(${target} PRIVATE "${batch}")
endfunction()

function(_kwo_unity_target target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(batched "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$" OR source MATCHES "^\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE OUTPUT_VARIABLE path)
    get_source_file_property(generated "${path}" TARGET_DIRECTORY ${target} GENERATED)
    get_source_file_property(skip "${path}" TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    if(generated OR skip)
      continue()
    endif()
    string(FIND "${path}" "${CMAKE_BINARY_DIR}/" in_build)
    if(in_build EQUAL 0)
      continue()
    endif()
    list(APPEND batched "${path}")
  endforeach()
  list(REMOVE_DUPLICATES batched)
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  set(index 0)
  set(first 0)
  while(first LESS count)
    list(SUBLIST batched ${first} ${KWO_UNITY_BATCH_SIZE} batch)
    list(LENGTH batch taken)
    math(EXPR first "${first} + ${taken}")
    if(taken GREATER 1)
      _kwo_unity_write(${target} ${index} "${batch}")
      math(EXPR index "${index} + 1")
    endif()
  endwhile()
endfunction()

# Deferred to the end of the top folder's configure step, so that every
# target of the tree has its sources (_kwo_compiled_targets:
# cmake/KWOPathConstants.cmake).
function(kwo_unity_batches)
  if(NOT KWO_UNITY_BUILD)
    return()
  endif()
  _kwo_compiled_targets(targets)
  foreach(target IN LISTS targets)
    _kwo_unity_target(${target})
  endforeach()
endfunction()

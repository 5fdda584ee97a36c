# CMake gives every target with AUTOMOC or AUTOUIC a step of its own that
# scans its sources and runs the compiler once for moc's definitions, even
# when nothing in the target is for moc: most of the tree's targets (the
# tests, the shared libraries made of object libraries). At the end of the
# configure step those whose files declare no meta-object get neither.
# A target's files are looked at as AUTOMOC does: its sources, the headers
# listed with them and the headers beside its C++ sources with their names.

function(_kwo_target_needs_moc target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(files)
  foreach(src IN LISTS sources)
    # The objects of object libraries, given as generator expressions.
    if(src MATCHES "\\$<")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${src}")
      set(src "${source_dir}/${src}")
    endif()
    list(APPEND files "${src}")
    if(src MATCHES "\\.(cpp|cc|cxx)$")
      get_filename_component(dir "${src}" DIRECTORY)
      get_filename_component(base "${src}" NAME_WLE)
      foreach(ext h hh hpp hxx)
        list(APPEND files "${dir}/${base}.${ext}" "${dir}/${base}_p.${ext}")
      endforeach()
    endif()
  endforeach()
  foreach(file IN LISTS files)
    if(NOT EXISTS "${file}")
      # A source made by the build is not seen here: moc may be needed,
      # except for the build folders' constants (KWOPathConstants.cmake).
      get_filename_component(name "${file}" NAME)
      get_source_file_property(generated "${file}" TARGET_DIRECTORY ${target} GENERATED)
      if(generated AND NOT name MATCHES "^KWOPathConstants\\.")
        set(${out} TRUE PARENT_SCOPE)
        return()
      endif()
      continue()
    endif()
    if(IS_DIRECTORY "${file}")
      continue()
    endif()
    file(STRINGS "${file}" hits LIMIT_COUNT 1
         REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|#[ \t]*include[ \t]*[\"<][^\">]*moc")
    if(hits)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

function(kwo_skip_empty_autogen)
  _kwo_compiled_targets(targets)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    get_target_property(autouic ${target} AUTOUIC)
    if(NOT automoc AND NOT autouic)
      continue()
    endif()
    _kwo_target_needs_moc(${target} needed)
    if(NOT needed)
      set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF)
    endif()
  endforeach()
endfunction()

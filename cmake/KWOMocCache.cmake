# AUTOMOC runs moc through scripts/moc-cache.py, which keeps what moc wrote
# for a header across build folders and clones (the compiler cache does not
# see moc): a build whose objects all come from the compiler cache otherwise
# spends most of its time in moc. -DKWO_MOC_CACHE=OFF, or KWO_MOC_CACHE=0 in
# the environment of the build, runs moc as it is.
option(KWO_MOC_CACHE "Run AUTOMOC's moc through a cache shared by build folders" ON)
# The system's interpreter first: a version manager's shim in front of it
# would cost more than moc's own run. The cache runs without the site's
# start-up (-S): it needs only the standard library and its own folder, and
# the packages' start-up files cost several times a cache hit's own work.
find_program(KWO_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(KWO_PYTHON3 python3)
# Qt's own moc (the cache's test runs it too).
get_target_property(KWO_MOC_EXECUTABLE Qt5::moc IMPORTED_LOCATION)
if(KWO_MOC_CACHE AND KWO_PYTHON3)
  set(kwo_moc_wrapper ${CMAKE_BINARY_DIR}/kwo-moc)
  file(CONFIGURE OUTPUT ${kwo_moc_wrapper} CONTENT
"#!/bin/sh
exec \"${KWO_PYTHON3}\" -S \"${CMAKE_SOURCE_DIR}/scripts/moc-cache.py\" \"${KWO_MOC_EXECUTABLE}\" \"${CMAKE_SOURCE_DIR}\" \"${CMAKE_BINARY_DIR}\" -- \"$@\"
")
  file(CHMOD ${kwo_moc_wrapper} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
       WORLD_READ WORLD_EXECUTE)
  set_target_properties(Qt5::moc PROPERTIES IMPORTED_LOCATION ${kwo_moc_wrapper})
endif()

# AUTOMOC asks the compiler for its predefined macros once for each target,
# a compiler run each with the target's definitions added. The compiler's
# own are asked for once here; kwo-moc-predefs prints them and the
# definitions of the call after them, as the compiler does.
if(CMAKE_CXX_COMPILER_PREDEFINES_COMMAND)
  set(kwo_moc_predefs ${CMAKE_BINARY_DIR}/kwo-moc-predefs.h)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER_PREDEFINES_COMMAND}
    OUTPUT_FILE ${kwo_moc_predefs}.new RESULT_VARIABLE kwo_predefs_result)
  if(kwo_predefs_result EQUAL 0)
    file(COPY_FILE ${kwo_moc_predefs}.new ${kwo_moc_predefs} ONLY_IF_DIFFERENT)
    set(kwo_predefs_script ${CMAKE_BINARY_DIR}/kwo-moc-predefs)
    file(CONFIGURE OUTPUT ${kwo_predefs_script} @ONLY CONTENT
"#!/bin/sh
cat '${kwo_moc_predefs}' || exit 1
for arg; do
  case $arg in
    -D*=*) def=\${arg#-D}; printf '#define %s %s\\n' \"\${def%%=*}\" \"\${def#*=}\" ;;
    -D*) printf '#define %s 1\\n' \"\${arg#-D}\" ;;
  esac
done
")
    file(CHMOD ${kwo_predefs_script} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
         WORLD_READ WORLD_EXECUTE)
    # The compiler's own command stays for the test of the script.
    set(KWO_COMPILER_PREDEFINES_COMMAND ${CMAKE_CXX_COMPILER_PREDEFINES_COMMAND})
    set(CMAKE_CXX_COMPILER_PREDEFINES_COMMAND ${kwo_predefs_script})
  endif()
  file(REMOVE ${kwo_moc_predefs}.new)
endif()

# AUTOMOC runs moc through scripts/moc-cache.py, which keeps what moc wrote
# for a header across build folders and clones (the compiler cache does not
# see moc): a build whose objects all come from the compiler cache otherwise
# spends most of its time in moc. -DKWO_MOC_CACHE=OFF, or KWO_MOC_CACHE=0 in
# the environment of the build, runs moc as it is.
option(KWO_MOC_CACHE "Run AUTOMOC's moc through a cache shared by build folders" ON)
# The system's interpreter first: a version manager's shim in front of it
# would cost more than moc's own run.
find_program(KWO_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(KWO_PYTHON3 python3)
# Qt's own moc (the cache's test runs it too).
get_target_property(KWO_MOC_EXECUTABLE Qt5::moc IMPORTED_LOCATION)
if(KWO_MOC_CACHE AND KWO_PYTHON3)
  set(kwo_moc_wrapper ${CMAKE_BINARY_DIR}/kwo-moc)
  file(CONFIGURE OUTPUT ${kwo_moc_wrapper} CONTENT
"#!/bin/sh
exec \"${KWO_PYTHON3}\" \"${CMAKE_SOURCE_DIR}/scripts/moc-cache.py\" \"${KWO_MOC_EXECUTABLE}\" \"${CMAKE_SOURCE_DIR}\" \"${CMAKE_BINARY_DIR}\" -- \"$@\"
")
  file(CHMOD ${kwo_moc_wrapper} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
       WORLD_READ WORLD_EXECUTE)
  set_target_properties(Qt5::moc PROPERTIES IMPORTED_LOCATION ${kwo_moc_wrapper})
endif()

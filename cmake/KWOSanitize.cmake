# KWO_SANITIZE: builds every target with a sanitizer, for the checking builds
# that scripts/sanitize.sh makes in folders of their own.
#   address  AddressSanitizer (with LeakSanitizer) and UndefinedBehaviorSanitizer
#   thread   ThreadSanitizer
#   (empty)  an ordinary build
set(KWO_SANITIZE "" CACHE STRING "Sanitizer build: address, thread or empty")
set_property(CACHE KWO_SANITIZE PROPERTY STRINGS "" address thread)

if(KWO_SANITIZE STREQUAL "address")
  set(KWO_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined)
elseif(KWO_SANITIZE STREQUAL "thread")
  set(KWO_SANITIZE_FLAGS -fsanitize=thread)
elseif(NOT KWO_SANITIZE STREQUAL "")
  message(FATAL_ERROR "KWO_SANITIZE must be address, thread or empty, not '${KWO_SANITIZE}'")
endif()

if(KWO_SANITIZE_FLAGS)
  # Lighter optimisation and line tables only: the checking builds stay quick
  # enough for CI and the reports keep their file and line.
  set(KWO_SANITIZE_EXTRA -O1 -g1)
  # The instrumentation misleads GCC's flow analysis into false
  # "may be used uninitialized" warnings inside the standard library (clang
  # has no such warning, and would warn of the unknown option).
  add_compile_options(${KWO_SANITIZE_FLAGS} ${KWO_SANITIZE_EXTRA} -fno-omit-frame-pointer
                      $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  add_link_options(${KWO_SANITIZE_FLAGS})
  add_compile_definitions(KWO_SANITIZE_${KWO_SANITIZE})
endif()

if(KWO_SANITIZE STREQUAL "thread")
  # ThreadSanitizer cannot see the locks inside Debian's Qt: a small library
  # tells it about their hand-overs (scripts/sanitize/QtLockAnnotations.cpp).
  # It is linked first into every target made after this point, so that its
  # definitions come before Qt's.
  find_package(Qt5 5.15 REQUIRED COMPONENTS Core)
  add_library(kwo_tsan_qt_locks SHARED ${CMAKE_SOURCE_DIR}/scripts/sanitize/QtLockAnnotations.cpp)
  set_target_properties(kwo_tsan_qt_locks PROPERTIES
    AUTOMOC OFF
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  target_link_libraries(kwo_tsan_qt_locks PRIVATE Qt5::Core ${CMAKE_DL_LIBS})
  link_libraries(kwo_tsan_qt_locks)
endif()

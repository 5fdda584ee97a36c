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
  # "may be used uninitialized" warnings inside the standard library.
  add_compile_options(${KWO_SANITIZE_FLAGS} ${KWO_SANITIZE_EXTRA} -fno-omit-frame-pointer -Wno-maybe-uninitialized)
  add_link_options(${KWO_SANITIZE_FLAGS})
  add_compile_definitions(KWO_SANITIZE_${KWO_SANITIZE})
endif()

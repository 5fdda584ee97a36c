# kwo_add_test(<target>)
# Registers every GoogleTest case of <target> with CTest. Each case runs on
# Qt's offscreen platform, in the test binary's own folder.
function(kwo_add_test target)
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      TIMEOUT 300)
endfunction()

# kwo_add_test(<target>)
# Registers every GoogleTest case of <target> with CTest, named
# "<target>.<Suite>.<Case>" so that `ctest -R <target>` selects one program.
# Each case runs on Qt's offscreen platform.
function(kwo_add_test target)
  gtest_discover_tests(${target}
    TEST_PREFIX "${target}."
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      TIMEOUT 300)
endfunction()

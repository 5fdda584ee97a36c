# kwo_add_test(<target>)
# Registers every GoogleTest case of <target> with CTest, named
# "<target>.<Suite>.<Case>" so that `ctest -R <target>` selects one program.
# Each case runs on Qt's offscreen platform, and requires the test-log
# fixture (the log folder emptied before, checked for secrets after).
function(kwo_add_test target)
  gtest_discover_tests(${target}
    TEST_PREFIX "${target}."
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      FIXTURES_REQUIRED kwo_test_logs
      TIMEOUT 300)
endfunction()

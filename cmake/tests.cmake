# Extra links of the test binaries.
if(TARGET test_platform)
  # The loopback content server of the HTTP tests.
  target_link_libraries(test_platform PRIVATE PkgConfig::HTTPLIB)
endif()

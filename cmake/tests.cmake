# Extra links of the test binaries.
if(TARGET test_platform)
  # The loopback content server of the HTTP tests, and OpenSSL for its self-signed certificate.
  find_package(OpenSSL REQUIRED)
  target_link_libraries(test_platform PRIVATE PkgConfig::HTTPLIB OpenSSL::SSL OpenSSL::Crypto)
endif()
if(TARGET test_e2e)
  # Whole-game runs of the real binary on the generated level maps.
  add_dependencies(test_e2e zuvstepper levels)
  target_compile_definitions(test_e2e PRIVATE ZUV_SOURCE_DIR_FOR_TESTS="${CMAKE_SOURCE_DIR}")
endif()
if(TARGET test_play)
  add_dependencies(test_play levels)
endif()

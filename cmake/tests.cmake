# Extra links of the test binaries.
if(TARGET test_platform)
  # The loopback content server of the HTTP tests, and OpenSSL for its self-signed certificate.
  find_package(OpenSSL REQUIRED)
  target_link_libraries(test_platform PRIVATE PkgConfig::HTTPLIB OpenSSL::SSL OpenSSL::Crypto)
endif()

# Extra links of the benchmarks.

# The soak runs the game binary against the local content server.
target_link_libraries(bench_soak PRIVATE zuvstepper_contentserver PkgConfig::HTTPLIB)
target_compile_definitions(bench_soak PRIVATE ZUV_BINARY_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(bench_soak zuvstepper content_archives levels)

# The kill campaign starts the progress owner as the progress tests do.
target_include_directories(bench_kill_campaign PRIVATE ${CMAKE_SOURCE_DIR}/tests)

# Short runs of the kill campaign and the soak keep them working; the full ones are run by hand.
add_test(NAME bench.kill_campaign.Short COMMAND bench_kill_campaign 25)
add_test(NAME bench.kill_campaign.ShortPurchases COMMAND bench_kill_campaign 25 20 purchases)
add_test(NAME bench.soak.Short COMMAND bench_soak 3)

# The benchmarks no test runs.
if(ZUV_ALL_BENCHES)
  # The delivery benchmark downloads from the local content server.
  target_link_libraries(bench_delivery PRIVATE zuvstepper_contentserver PkgConfig::HTTPLIB)
  target_compile_definitions(bench_delivery PRIVATE ZUV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(bench_delivery content_archives levels)

  # The import benchmark makes its 4-minute song with the synthesizer and imports it with the game.
  target_link_libraries(bench_import PRIVATE zuvstepper_songsynth)
  target_compile_definitions(bench_import PRIVATE ZUV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(bench_import zuvstepper)
endif()

# Extra links of the benchmarks.

# The delivery benchmark downloads from the local content server, compiled in.
if(TARGET bench_delivery)
  target_sources(bench_delivery PRIVATE ${CMAKE_SOURCE_DIR}/tools/contentserver/ContentServer.cpp)
  target_include_directories(bench_delivery PRIVATE ${CMAKE_SOURCE_DIR}/tools/contentserver)
  target_link_libraries(bench_delivery PRIVATE PkgConfig::HTTPLIB)
  target_compile_definitions(bench_delivery PRIVATE ZUV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(bench_delivery content_archives levels)
endif()

# The import benchmark makes its 4-minute song with the synthesizer and imports it with the game.
if(TARGET bench_import)
  target_sources(bench_import PRIVATE ${ZUV_SONGSYNTH_SOURCES})
  target_include_directories(bench_import PRIVATE ${CMAKE_SOURCE_DIR}/tools/songsynth)
  target_compile_definitions(bench_import PRIVATE ZUV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(bench_import zuvstepper)
endif()

# The soak runs the game binary against the local content server, compiled in.
if(TARGET bench_soak)
  target_sources(bench_soak PRIVATE ${CMAKE_SOURCE_DIR}/tools/contentserver/ContentServer.cpp)
  target_include_directories(bench_soak PRIVATE ${CMAKE_SOURCE_DIR}/tools/contentserver)
  target_link_libraries(bench_soak PRIVATE PkgConfig::HTTPLIB)
  target_compile_definitions(bench_soak PRIVATE ZUV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(bench_soak zuvstepper content_archives levels)
endif()

# Short runs of the kill campaign and the soak keep them working; the full ones are run by hand.
if(TARGET bench_kill_campaign)
  add_test(NAME bench.kill_campaign.Short COMMAND bench_kill_campaign 25)
endif()
if(TARGET bench_soak)
  add_test(NAME bench.soak.Short COMMAND bench_soak 3)
endif()

# The kill campaign starts the progress owner as the progress tests do.
if(TARGET bench_kill_campaign)
  target_include_directories(bench_kill_campaign PRIVATE ${CMAKE_SOURCE_DIR}/tests)
endif()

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
  target_sources(bench_import PRIVATE ${CMAKE_SOURCE_DIR}/tools/songsynth/Song.cpp
                                      ${CMAKE_SOURCE_DIR}/tools/songsynth/Effects.cpp
                                      ${CMAKE_SOURCE_DIR}/tools/songsynth/Loudness.cpp
                                      ${CMAKE_SOURCE_DIR}/tools/songsynth/Mastering.cpp)
  target_include_directories(bench_import PRIVATE ${CMAKE_SOURCE_DIR}/tools/songsynth)
  target_compile_definitions(bench_import PRIVATE ZUV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(bench_import zuvstepper)
endif()

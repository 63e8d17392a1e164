# Extra links of the test binaries.
if(TARGET test_platform)
  # The loopback content server of the HTTP tests, and OpenSSL for its self-signed certificate.
  find_package(OpenSSL REQUIRED)
  target_link_libraries(test_platform PRIVATE PkgConfig::HTTPLIB OpenSSL::SSL OpenSSL::Crypto)
endif()

# The song synthesizer is deterministic: writing song_1 again gives the very bytes the build made.
add_test(NAME songsynth.Deterministic
  COMMAND ${CMAKE_COMMAND} -DSONGSYNTH=$<TARGET_FILE:songsynth>
          -DDESCRIPTION=${CMAKE_SOURCE_DIR}/content/songs/song_1.json
          -DBUILT=${CMAKE_BINARY_DIR}/content/songs/song_1
          -DSCRATCH=${CMAKE_BINARY_DIR}/songsynth-deterministic
          -P ${CMAKE_SOURCE_DIR}/cmake/SongsynthDeterministic.cmake)
if(TARGET test_e2e)
  # Whole-game runs of the real binary on the generated level maps; publishing a song runs the
  # designers' tools and the local content server too, and every program's exit codes and help are
  # checked.
  add_dependencies(test_e2e zuvstepper levels content_archives)
  foreach(tool songsynth levelgen pack contentserver iconpng)
    if(TARGET ${tool})
      add_dependencies(test_e2e ${tool})
    endif()
  endforeach()
  target_compile_definitions(test_e2e PRIVATE ZUV_SOURCE_DIR_FOR_TESTS="${CMAKE_SOURCE_DIR}")
endif()
if(TARGET test_play)
  add_dependencies(test_play levels)
endif()
if(TARGET test_levelgen)
  # Onset detection of the level generator, run on a song the content build made.
  target_sources(test_levelgen PRIVATE ${CMAKE_SOURCE_DIR}/tools/levelgen/Onsets.cpp)
  target_include_directories(test_levelgen PRIVATE ${CMAKE_SOURCE_DIR}/tools/levelgen)
  if(TARGET content_audio)
    add_dependencies(test_levelgen content_audio)
  endif()
endif()
if(TARGET test_startup)
  # Song delivery against the local content server (its code compiled in) and the packed archives;
  # the spawner needs the level maps.
  target_sources(test_startup PRIVATE ${CMAKE_SOURCE_DIR}/tools/contentserver/ContentServer.cpp)
  target_include_directories(test_startup PRIVATE ${CMAKE_SOURCE_DIR}/tools/contentserver)
  target_link_libraries(test_startup PRIVATE PkgConfig::HTTPLIB OpenSSL::SSL OpenSSL::Crypto)
  target_compile_definitions(test_startup PRIVATE ZUV_SOURCE_DIR_FOR_TESTS="${CMAKE_SOURCE_DIR}")
  add_dependencies(test_startup content_archives levels)
endif()
if(TARGET test_menu)
  # The menu plays the generated songs (packed, as if downloaded) and starts levels on the
  # generated maps; its screenshots are taken with the real binary.
  add_dependencies(test_menu zuvstepper levels content_archives)
  if(TARGET content_audio)
    add_dependencies(test_menu content_audio)
  endif()
endif()
if(TARGET test_authoring)
  # The recorder's and lint-map's runs of the real binary, on the generated level maps.
  add_dependencies(test_authoring zuvstepper levels)
endif()
if(TARGET test_pack)
  # Runs the packer and compares with what the build packed; the manifest file it adds to, on its own.
  target_sources(test_pack PRIVATE ${CMAKE_SOURCE_DIR}/tools/pack/ManifestFile.cpp)
  target_include_directories(test_pack PRIVATE ${CMAKE_SOURCE_DIR}/tools/pack)
  add_dependencies(test_pack pack content_archives)
endif()
if(TARGET test_import)
  # Songs made at test time by the synthesizer; the imported songs are played by the real binary.
  target_sources(test_import PRIVATE ${ZUV_SONGSYNTH_SOURCES})
  target_include_directories(test_import PRIVATE ${CMAKE_SOURCE_DIR}/tools/songsynth)
  add_dependencies(test_import zuvstepper)
endif()
if(TARGET test_songsynth)
  # The synthesizer's measures, mastering and arrangements, tested on their own and on the built songs.
  target_sources(test_songsynth PRIVATE ${CMAKE_SOURCE_DIR}/tools/songsynth/Loudness.cpp
                                        ${CMAKE_SOURCE_DIR}/tools/songsynth/Mastering.cpp
                                        ${CMAKE_SOURCE_DIR}/tools/songsynth/Song.cpp)
  target_include_directories(test_songsynth PRIVATE ${CMAKE_SOURCE_DIR}/tools/songsynth)
  if(TARGET content_audio)
    add_dependencies(test_songsynth content_audio)
  endif()
endif()

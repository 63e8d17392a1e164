# Extra links and inputs of the test binaries.

# The loopback content server of the HTTP tests, and OpenSSL for its self-signed certificate.
target_link_libraries(test_platform_io PRIVATE PkgConfig::HTTPLIB OpenSSL::SSL OpenSSL::Crypto)

# The song synthesizer is deterministic: writing song_1 again gives the very bytes the build made.
add_test(NAME songsynth.Deterministic
  COMMAND ${CMAKE_COMMAND} -DSONGSYNTH=$<TARGET_FILE:songsynth>
          -DDESCRIPTION=${CMAKE_SOURCE_DIR}/content/songs/song_1.json
          -DBUILT=${CMAKE_BINARY_DIR}/content/songs/song_1
          -DSCRATCH=${CMAKE_BINARY_DIR}/songsynth-deterministic
          -P ${CMAKE_SOURCE_DIR}/cmake/SongsynthDeterministic.cmake)

# Whole-game runs of the real binary on the generated level maps; publishing a song runs the
# designers' tools and the local content server too, and every program's exit codes and help are
# checked.
add_dependencies(test_e2e zuvstepper levels content_archives songsynth levelgen pack contentserver iconpng)
# The nginx sites' answers are read with cpp-httplib's client.
target_link_libraries(test_e2e PRIVATE PkgConfig::HTTPLIB)
target_compile_definitions(test_e2e PRIVATE ZUV_SOURCE_DIR_FOR_TESTS="${CMAKE_SOURCE_DIR}")

add_dependencies(test_play levels)

# Onset detection of the level generator, run on a song the content build made.
target_link_libraries(test_tools_levelgen PRIVATE zuvstepper_levelgen)
add_dependencies(test_tools_levelgen content_audio)

# Song delivery against the local content server and the packed archives; the spawner needs the
# level maps.
target_link_libraries(test_startup PRIVATE zuvstepper_contentserver PkgConfig::HTTPLIB OpenSSL::SSL OpenSSL::Crypto)
target_compile_definitions(test_startup PRIVATE ZUV_SOURCE_DIR_FOR_TESTS="${CMAKE_SOURCE_DIR}")
add_dependencies(test_startup content_archives levels)

# The menu plays the generated songs (packed, as if downloaded) and starts levels on the generated
# maps; its screenshots are taken with the real binary.
add_dependencies(test_menu zuvstepper levels content_archives content_audio)

# The recorder's and lint-map's runs of the real binary, on the generated level maps.
add_dependencies(test_authoring zuvstepper levels)

# Runs the packer and compares with what the build packed; the manifest file it adds to, on its own.
target_link_libraries(test_tools_pack PRIVATE zuvstepper_pack)
add_dependencies(test_tools_pack pack content_archives)

# Songs made at test time by the synthesizer; the imported songs are played by the real binary.
target_link_libraries(test_import PRIVATE zuvstepper_songsynth)
add_dependencies(test_import zuvstepper)

# The synthesizer's measures, mastering and arrangements, tested on their own and on the built songs.
target_link_libraries(test_tools_songsynth PRIVATE zuvstepper_songsynth)
add_dependencies(test_tools_songsynth content_audio)

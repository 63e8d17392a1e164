# The song synthesizer is deterministic: writing song_1 again gives the very bytes the build made.
add_test(NAME songsynth.Deterministic
  COMMAND ${CMAKE_COMMAND} -DSONGSYNTH=$<TARGET_FILE:songsynth>
          -DDESCRIPTION=${CMAKE_SOURCE_DIR}/content/songs/song_1.json
          -DBUILT=${CMAKE_BINARY_DIR}/content/songs/song_1
          -DSCRATCH=${CMAKE_BINARY_DIR}/songsynth-deterministic
          -P ${CMAKE_SOURCE_DIR}/cmake/SongsynthDeterministic.cmake)

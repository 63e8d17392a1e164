# Level maps: levelgen writes content/LevelData/Level_N.json into the build's generated content, for
# every level of the catalogue, from the songs' note times at the catalogue speed. It runs on every
# build but rewrites a map only when its song or speed changed; a song without note times gets a
# steady fallback rhythm, so the build never lacks a map.
set(ZUV_LEVEL_DIR ${CMAKE_BINARY_DIR}/content/LevelData)
add_custom_target(levels ALL
  COMMAND levelgen --catalogue ${CMAKE_SOURCE_DIR}/content/Level.json
                   --notes-dir ${CMAKE_BINARY_DIR}/content/songs --out-dir ${ZUV_LEVEL_DIR}
  COMMENT "Level maps from the songs' note times"
  VERBATIM)
add_dependencies(levels levelgen)
# The songs (and their note times) are made by the content build when it is present.
foreach(songs_target content_audio)
  if(TARGET ${songs_target})
    add_dependencies(levels ${songs_target})
  endif()
endforeach()

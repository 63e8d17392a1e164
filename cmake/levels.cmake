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
# The songs and their note times come from the content build.
add_dependencies(levels levelgen content_audio)

# The songs as the content server hands them out: tools/pack writes the archive song_N (a zip holding
# song_N.ogg) for every level after the first into ${CMAKE_BINARY_DIR}/content/server/, and the
# manifest content/SongArchives.json (id -> size and SHA-256) that the game ships and checks every
# download against. The local content server serves that folder.

set(ZUV_SERVER_DIR ${CMAKE_BINARY_DIR}/content/server)
set(ZUV_SONG_MANIFEST ${CMAKE_BINARY_DIR}/content/SongArchives.json)
set(ZUV_CATALOGUE ${CMAKE_SOURCE_DIR}/content/Level.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZUV_CATALOGUE})

file(READ ${ZUV_CATALOGUE} catalogue_json)
string(JSON level_count LENGTH "${catalogue_json}" Level)
math(EXPR last_level "${level_count} - 1")
set(archive_files "")
set(archive_songs "")
foreach(i RANGE ${last_level})
  string(JSON id GET "${catalogue_json}" Level ${i} id)
  if(id GREATER 1)
    list(APPEND archive_files ${ZUV_SERVER_DIR}/song_${id})
    list(APPEND archive_songs ${CMAKE_BINARY_DIR}/content/songs/song_${id}.ogg)
  endif()
endforeach()

# pack adds to the manifest it is given; the build's own starts afresh each time, and so does its
# server folder, so that a level taken out of the catalogue leaves both.
add_custom_command(OUTPUT ${archive_files} ${ZUV_SONG_MANIFEST}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ZUV_SONG_MANIFEST} ${ZUV_SERVER_DIR}
  COMMAND pack --catalogue ${ZUV_CATALOGUE} --songs-dir ${CMAKE_BINARY_DIR}/content/songs
               --out-dir ${ZUV_SERVER_DIR} --manifest ${ZUV_SONG_MANIFEST}
  DEPENDS pack ${ZUV_CATALOGUE} ${archive_songs}
  COMMENT "Packing the song archives for the content server"
  VERBATIM)
add_custom_target(content_archives ALL DEPENDS ${archive_files} ${ZUV_SONG_MANIFEST})
add_dependencies(content_archives content_audio)

# The local content server: serves a folder on 127.0.0.1 with fault modes for testing.
set_target_properties(contentserver PROPERTIES OUTPUT_NAME zuvstepper-content-server)
target_link_libraries(zuvstepper_contentserver PRIVATE PkgConfig::HTTPLIB)
target_link_libraries(contentserver PRIVATE PkgConfig::HTTPLIB)


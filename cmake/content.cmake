# Content built at build time from committed descriptions: the songs (with their note times) and the
# effects, written by tools/songsynth into ${CMAKE_BINARY_DIR}/content/.
# The synthesizer is build machinery, quick even in the sanitizer builds (ZUV_BUILD_MACHINERY).

set(ZUV_CONTENT_DIR ${CMAKE_BINARY_DIR}/content)
file(MAKE_DIRECTORY ${ZUV_CONTENT_DIR}/songs ${ZUV_CONTENT_DIR}/sfx)
set(ZUV_AUDIO_CONTENT "")

file(GLOB ZUV_SONG_DESCRIPTIONS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/songs/song_*.json)
foreach(description ${ZUV_SONG_DESCRIPTIONS})
  get_filename_component(song ${description} NAME_WE)
  set(ogg ${ZUV_CONTENT_DIR}/songs/${song}.ogg)
  set(notes ${ZUV_CONTENT_DIR}/songs/${song}.notes.json)
  add_custom_command(OUTPUT ${ogg} ${notes}
    COMMAND songsynth song ${description} --ogg ${ogg} --notes ${notes}
    DEPENDS songsynth ${description}
    COMMENT "Synthesizing ${song}"
    VERBATIM)
  list(APPEND ZUV_AUDIO_CONTENT ${ogg} ${notes})
endforeach()

set(effects_description ${CMAKE_SOURCE_DIR}/content/sfx/effects.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${effects_description})
file(READ ${effects_description} effects_json)
string(JSON effect_count LENGTH "${effects_json}")
math(EXPR last_effect "${effect_count} - 1")
set(effect_files "")
foreach(i RANGE ${last_effect})
  string(JSON effect MEMBER "${effects_json}" ${i})
  list(APPEND effect_files ${ZUV_CONTENT_DIR}/sfx/${effect}.ogg)
endforeach()
add_custom_command(OUTPUT ${effect_files}
  COMMAND songsynth effects ${effects_description} --out-dir ${ZUV_CONTENT_DIR}/sfx
  DEPENDS songsynth ${effects_description}
  COMMENT "Synthesizing the effects"
  VERBATIM)
list(APPEND ZUV_AUDIO_CONTENT ${effect_files})

add_custom_target(content_audio ALL DEPENDS ${ZUV_AUDIO_CONTENT})

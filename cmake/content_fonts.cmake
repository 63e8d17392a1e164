# The packaged font: DejaVu Sans from the system's fonts-dejavu-core, copied into the build's
# content folder (never committed). The engine also falls back to the system copy at run time.
set(ZUV_FONT_SOURCE_DIR /usr/share/fonts/truetype/dejavu)
set(ZUV_FONT_FILES DejaVuSans.ttf DejaVuSans-Bold.ttf)
set(ZUV_FONT_OUTPUTS "")
foreach(font ${ZUV_FONT_FILES})
  if(EXISTS ${ZUV_FONT_SOURCE_DIR}/${font})
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/content/fonts/${font}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ZUV_FONT_SOURCE_DIR}/${font} ${CMAKE_BINARY_DIR}/content/fonts/${font}
      DEPENDS ${ZUV_FONT_SOURCE_DIR}/${font})
    list(APPEND ZUV_FONT_OUTPUTS ${CMAKE_BINARY_DIR}/content/fonts/${font})
  else()
    message(WARNING "${ZUV_FONT_SOURCE_DIR}/${font} is missing: install fonts-dejavu-core (scripts/bootstrap)")
  endif()
endforeach()
add_custom_target(content_fonts ALL DEPENDS ${ZUV_FONT_OUTPUTS})
add_dependencies(zuvstepper_engine content_fonts)

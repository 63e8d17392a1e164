# Runs the synthesizer once more and compares its output with the build's.
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(COMMAND ${SONGSYNTH} song ${DESCRIPTION} --ogg ${SCRATCH}/song.ogg --notes ${SCRATCH}/song.notes.json
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "songsynth failed: ${result}")
endif()
foreach(ext ogg notes.json)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCRATCH}/song.${ext} ${BUILT}.${ext} RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "song_1.${ext} differs from the build's: songsynth is not deterministic")
  endif()
endforeach()

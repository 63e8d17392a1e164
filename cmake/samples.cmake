# Samples: each folder under samples/ is one small program that shows one engine feature. CTest
# runs them, so they keep working as the engine changes.
file(GLOB ZUV_SAMPLE_DIRS LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/samples/*)
foreach(dir ${ZUV_SAMPLE_DIRS})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(sources)
    get_filename_component(name ${dir} NAME)
    add_executable(sample_${name} ${sources})
    zuv_quick_code(${sources})
    target_link_libraries(sample_${name} PRIVATE zuvstepper_engine)
    add_test(NAME sample_${name} COMMAND sample_${name})
  endif()
endforeach()

# The programs the packages carry are hardened as Debian builds its own: fortified string and memory
# functions, a stack protector, format checks, and relocations bound and made read-only at start.
# The flags come from dpkg-buildflags; the build type keeps its own optimisation and debug
# information, and the sanitizer and fuzz builds, which are never packaged, take none of them.
option(ZUV_DEB_BUILDFLAGS "Build with dpkg-buildflags' hardening flags" ON)
find_program(ZUV_DPKG_BUILDFLAGS dpkg-buildflags)
set(ZUV_FORTIFY OFF)
if(ZUV_DEB_BUILDFLAGS AND ZUV_DPKG_BUILDFLAGS AND NOT ZUV_SANITIZE AND NOT ZUV_FUZZ
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${ZUV_DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE code)
    if(NOT code EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (${code})")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # Optimisation and debug information are the build type's; the prefix map only renames paths.
    list(FILTER flags EXCLUDE REGEX "^-(O|g|ffile-prefix-map|fdebug-prefix-map)")
    if(kind STREQUAL "LDFLAGS")
      add_link_options(${flags})
    else()
      add_compile_options(${flags})
    endif()
    if(flags MATCHES "-D_FORTIFY_SOURCE")
      set(ZUV_FORTIFY ON)
    endif()
  endforeach()
  message(STATUS "Hardening from dpkg-buildflags")
endif()

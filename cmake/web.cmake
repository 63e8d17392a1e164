# The browser build's dependencies, in place of cmake/deps.cmake: the same libraries, built for
# WebAssembly by scripts/web from Debian's source packages, under the same target names, so the
# engine and the game link them as the native build does. Left out: libcurl (downloads go through
# the browser), aubio, libsndfile and libebur128 (imports and designer tools stay native), OpenSSL (Sha256 has a
# plain C++ digest), cpp-httplib, GoogleTest and Google Benchmark (no tests or servers here).
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "ZUV_WEB builds with emscripten: configure with cmake --preset web")
endif()
if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(zuv_web_cache "$ENV{XDG_CACHE_HOME}/zuvstepper-web")
else()
  set(zuv_web_cache "$ENV{HOME}/.cache/zuvstepper-web")
endif()
set(ZUV_WEB_DEPS "${zuv_web_cache}/current" CACHE PATH "The libraries scripts/web built")
if(NOT EXISTS "${ZUV_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "No browser libraries in ${ZUV_WEB_DEPS}: run bash scripts/web first")
endif()
# The path stays the link's, not its target's: a new set of libraries (new Debian versions) moves
# the link, and this build then sees the new files under the same names.
set(zuv_web_deps "${ZUV_WEB_DEPS}")
# emscripten's toolchain searches only its own sysroot; the cache is a second root. pkg-config reads
# the cache's .pc files and none of the host's.
list(APPEND CMAKE_FIND_ROOT_PATH "${zuv_web_deps}")
list(APPEND CMAKE_PREFIX_PATH "${zuv_web_deps}")
set(ENV{PKG_CONFIG_LIBDIR} "${zuv_web_deps}/lib/pkgconfig:${zuv_web_deps}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(CLI11 REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbisfile vorbisenc vorbis ogg)
pkg_check_modules(KISSFFT REQUIRED IMPORTED_TARGET kissfft-float)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(SAMPLERATE REQUIRED IMPORTED_TARGET samplerate)
# SDL_image's and SDL_ttf's static builds install no .pc files, SDL_image's CMake package asks for
# libpng even with the stb_image loader it was built with, and SDL's own asks for emscripten's SDL
# port (-sUSE_SDL=2, a download): the native build's target names stand for the libraries.
find_library(ZUV_SDL2_IMAGE_LIBRARY SDL2_image REQUIRED)
find_library(ZUV_SDL2_TTF_LIBRARY SDL2_ttf REQUIRED)
add_library(PkgConfig::SDL2_IMAGE INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2_IMAGE INTERFACE ${ZUV_SDL2_IMAGE_LIBRARY} PkgConfig::SDL2)
add_library(PkgConfig::SDL2_TTF INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2_TTF INTERFACE ${ZUV_SDL2_TTF_LIBRARY} PkgConfig::FREETYPE PkgConfig::SDL2)

# What the engine leaves out here: the player's own songs, their onsets and loudness (libsndfile,
# aubio, libebur128), and HTTP through libcurl (the page fetches through the browser: WebFetch).
set(ZUV_WEB_NATIVE_ONLY_SOURCES
    ${CMAKE_SOURCE_DIR}/src/platform/audio/SoundFile.cpp ${CMAKE_SOURCE_DIR}/src/platform/audio/AubioLibrary.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/audio/OnsetDetector.cpp ${CMAKE_SOURCE_DIR}/src/platform/audio/LoudnessMeter.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/audio/BeatTracker.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/io/CurlLibrary.cpp ${CMAKE_SOURCE_DIR}/src/platform/io/Http.cpp)
# And the game's: the player's own songs (imports) and the designers' tools.
set(ZUV_WEB_NATIVE_ONLY_GAME_SOURCES
    ${CMAKE_SOURCE_DIR}/src/import/SongImport.cpp
    ${CMAKE_SOURCE_DIR}/src/app/ImportCommand.cpp ${CMAKE_SOURCE_DIR}/src/app/LintMapCommand.cpp
    ${CMAKE_SOURCE_DIR}/src/app/RecordCommand.cpp)

# No threads: the page runs from any static host, without the cross-origin isolation that shared
# memory needs (scripts/web builds the libraries the same way). CLI11 and the JSON reader throw,
# and emscripten leaves exceptions off unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# libc++ 13 names the coroutine library <experimental/coroutine>; the shim gives it C++20's names
# (and clang warns at every use of the old ones).
include_directories(SYSTEM ${CMAKE_SOURCE_DIR}/src/platform/core/libcxx13)
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
# Clang's -Wall warns of a method that hides a base's overload of the same name, which GCC's -Wall,
# the native build's, does not: the components' Start(...) helpers beside Component::Start().
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-overloaded-virtual>)
# SDL 2.26's JavaScript calls $autoResumeAudioContext and $dynCall without asking emscripten 3.1.6
# to keep them. The list is read from a file: CMake's escaping of "$" for make mangles it inline.
add_link_options("-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web-library-funcs.json")

function(zuv_web_engine target)
  # Digests in plain C++: no OpenSSL in the browser.
  target_compile_definitions(${target} PRIVATE ZUV_PLAIN_SHA256)
  set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/platform/core/Version.cpp APPEND PROPERTY COMPILE_DEFINITIONS
               ZUV_VERSION="${PROJECT_VERSION}")
endfunction()

# The page's files, in the browser's memory file system where an installed game keeps them (the
# program in /, its content in /share/zuvstepper): the committed content and what the native build
# makes of it (the first song, the effects, the fonts, the level maps), from ZUV_WEB_HOST_CONTENT.
# Songs 2-12 are not packed: they come from the content server on first play, as on a phone.
set(ZUV_WEB_ROOT "/share/zuvstepper")
set(ZUV_WEB_HOST_CONTENT "${CMAKE_BINARY_DIR}/host/content" CACHE PATH
    "The content a native build generated (scripts/web builds it in build-web/host)")

function(zuv_web_program)
  add_executable(zuvstepper ${ARGN})
  target_link_libraries(zuvstepper PRIVATE zuvstepper_game CLI11::CLI11)
  set(host "${ZUV_WEB_HOST_CONTENT}")
  set(packed "")
  foreach(item art Level.json settings.json sfx/effects.json)
    list(APPEND packed "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content/${item}@${ZUV_WEB_ROOT}/${item}")
  endforeach()
  foreach(item LevelData SongArchives.json fonts sfx songs/song_1.ogg songs/song_1.notes.json)
    list(APPEND packed "SHELL:--preload-file ${host}/${item}@${ZUV_WEB_ROOT}/${item}")
  endforeach()
  # The page's main loop runs on its animation frames (MainLoop); downloads go through the
  # browser's fetch (WebFetch); the exit code reaches the page's Module.onExit.
  target_link_options(zuvstepper PRIVATE ${packed} -sFETCH=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
                      -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -sEXPORTED_RUNTIME_METHODS=[callMain])
  set_target_properties(zuvstepper PROPERTIES SUFFIX ".js")
  set_property(TARGET zuvstepper APPEND PROPERTY LINK_DEPENDS "${host}/songs/song_1.ogg")
  # The page itself, beside its script.
  add_custom_command(TARGET zuvstepper POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/web/index.html
            ${CMAKE_BINARY_DIR}/index.html
    VERBATIM)
endfunction()

# The browser build's toolchain: Debian's emscripten, with the game's libraries from the cache that
# scripts/web fills. Used by the "web" preset (CMakePresets.json); `emcmake cmake --preset web` works
# as well, since cmake/web.cmake does the rest once the project sees EMSCRIPTEN.
find_program(ZUV_EMCC emcc REQUIRED)
get_filename_component(zuv_emscripten_root "${ZUV_EMCC}" REALPATH)
get_filename_component(zuv_emscripten_root "${zuv_emscripten_root}" DIRECTORY)
include("${zuv_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")

# Programs that CMake or CTest run go through scripts/web's node wrapper (Debian's node modules,
# the .wasm read from disk), as emcmake would run them through node.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(CMAKE_CROSSCOMPILING_EMULATOR "$ENV{XDG_CACHE_HOME}/zuvstepper-web/bin/node")
  else()
    set(CMAKE_CROSSCOMPILING_EMULATOR "$ENV{HOME}/.cache/zuvstepper-web/bin/node")
  endif()
endif()

# The engine's layering, checked on every test run. Included from CMakeLists.txt it adds the test;
# run with `cmake -DZUV_ROOT=<source dir> -P cmake/layering.cmake` it checks the tree, prints each
# include that crosses a line (file:line: what) and fails when there is one.
#
# - No file of src/platform/ (the engine) includes a header of the game (the other folders of src/).
# - Each engine room includes only itself and the rooms below it, as the graph below says.
# - The libraries' headers (SDL, curl, SQLite, libzip, Vorbis, ogg, KissFFT, OpenSSL, libsndfile,
#   aubio, libsamplerate, libebur128, emscripten) are included only by the engine and its own tests
#   (tests/platform/).

# Each room and the rooms it may include. A room reaches only what it names: the list is the whole
# graph, not the first step of it.
set(ZUV_LAYER_core "")
set(ZUV_LAYER_input core)
set(ZUV_LAYER_io core)
set(ZUV_LAYER_audio core)
set(ZUV_LAYER_ui core input)
set(ZUV_LAYER_render core input io ui)
set(ZUV_LAYER_ads core input io audio ui render)
set(ZUV_LAYER_app core input io audio ui render ads)

# Headers of the libraries only the engine may see, as regular expressions on the include's name.
set(ZUV_LIBRARY_HEADERS "^SDL[^/]*\\.h$" "^SDL2/" "^curl/" "^sqlite3" "^zip\\.h$" "^zipconf" "^vorbis/"
    "^ogg/" "^kiss_fft" "^kissfft" "^openssl/" "^sndfile" "^aubio" "^samplerate"
    "^ebur128" "^emscripten")

if(NOT CMAKE_SCRIPT_MODE_FILE)
  add_test(NAME layering COMMAND ${CMAKE_COMMAND} -DZUV_ROOT=${CMAKE_SOURCE_DIR} -P
                                 ${CMAKE_CURRENT_LIST_DIR}/layering.cmake)
  return()
endif()

cmake_minimum_required(VERSION 3.25)
set(rooms "")
get_cmake_property(vars VARIABLES)
foreach(var IN LISTS vars)
  if(var MATCHES "^ZUV_LAYER_(.+)$")
    list(APPEND rooms ${CMAKE_MATCH_1})
  endif()
endforeach()

file(GLOB game_folders LIST_DIRECTORIES true RELATIVE ${ZUV_ROOT}/src ${ZUV_ROOT}/src/*)
set(game "")
foreach(folder IN LISTS game_folders)
  if(IS_DIRECTORY ${ZUV_ROOT}/src/${folder} AND NOT folder STREQUAL "platform")
    list(APPEND game ${folder})
  endif()
endforeach()

set(faults 0)
macro(fault file line what)
  message("${file}:${line}: ${what}")
  math(EXPR faults "${faults} + 1")
endmacro()

# The includes of one file as a list of "line|name", in order.
function(includes_of path out)
  # One list item a line: what would split a line or join two (";", "\", brackets) goes first.
  file(READ ${path} content)
  string(REGEX REPLACE "[][;\\]" " " content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(found "")
  set(n 0)
  foreach(text IN LISTS lines)
    math(EXPR n "${n} + 1")
    if(text MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
      list(APPEND found "${n}|${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE ${ZUV_ROOT} ${ZUV_ROOT}/src/*.h ${ZUV_ROOT}/src/*.cpp ${ZUV_ROOT}/tests/*.h
     ${ZUV_ROOT}/tests/*.cpp ${ZUV_ROOT}/bench/*.h ${ZUV_ROOT}/bench/*.cpp ${ZUV_ROOT}/tools/*.h ${ZUV_ROOT}/tools/*.cpp)
foreach(file IN LISTS sources)
  set(room "")
  if(file MATCHES "^src/platform/([^/]+)/")
    set(room ${CMAKE_MATCH_1})
    if(NOT room IN_LIST rooms)
      fault(${file} 1 "room '${room}' is not in the layering graph")
      continue()
    endif()
  endif()
  set(engine OFF)
  if(file MATCHES "^(src|tests)/platform/")
    set(engine ON)
  endif()
  includes_of(${ZUV_ROOT}/${file} found)
  foreach(entry IN LISTS found)
    string(FIND "${entry}" "|" bar)
    string(SUBSTRING "${entry}" 0 ${bar} line)
    math(EXPR bar "${bar} + 1")
    string(SUBSTRING "${entry}" ${bar} -1 name)
    if(NOT engine)
      foreach(pattern IN LISTS ZUV_LIBRARY_HEADERS)
        if(name MATCHES "${pattern}")
          fault(${file} ${line} "${name}: only the engine (src/platform/) includes this library")
        endif()
      endforeach()
    endif()
    if(room STREQUAL "")
      continue()
    endif()
    if(name MATCHES "^platform/([^/]+)/")
      set(target ${CMAKE_MATCH_1})
      if(NOT target STREQUAL room AND NOT target IN_LIST ZUV_LAYER_${room})
        string(REPLACE ";" ", " allowed "${ZUV_LAYER_${room}}")
        if(allowed STREQUAL "")
          set(allowed "no other room")
        endif()
        fault(${file} ${line} "${name}: the engine's ${room} may include only: ${allowed}")
      endif()
    elseif(name MATCHES "^([^/]+)/")
      if(CMAKE_MATCH_1 IN_LIST game)
        fault(${file} ${line} "${name}: the engine includes no header of the game")
      endif()
    endif()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) cross the engine's layering")
endif()
list(LENGTH sources count)
message("layering: ${count} files, no include across the line")

# The package test: builds the .deb, unpacks it with dpkg-deb into a scratch root, checks what it
# holds and runs that copy headless through a menu visit and level 1 with autoplay.
#   cmake -DCPACK=cpack -DCPACK_CONFIG=build/CPackConfig.cmake -DSCRATCH=dir -DVERSION=x.y.z -P PackageTest.cmake
cmake_minimum_required(VERSION 3.25)

# The checkers of the installed files, from scripts/bootstrap.
foreach(tool dpkg-deb:dpkg desktop-file-validate:desktop-file-utils appstreamcli:appstream lintian:lintian man:man-db)
  string(REPLACE ":" ";" pair ${tool})
  list(GET pair 0 program)
  list(GET pair 1 package)
  find_program(found ${program} NO_CACHE)
  if(NOT found)
    message(FATAL_ERROR "${program} is missing: install ${package} (scripts/bootstrap)")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    string(REPLACE ";" " " line "${ARGN}")
    message(FATAL_ERROR "${line} failed (${code}):\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# expect(<condition> WHY <message>): the test fails with the message unless the condition holds.
function(expect)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "WHY" "")
  if(NOT (${arg_UNPARSED_ARGUMENTS}))
    message(FATAL_ERROR "${arg_WHY}")
  endif()
endfunction()

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
# The unpacked copy reads the operator's settings the package ships (set below, once unpacked) and
# no player's settings of this machine.
set(ENV{XDG_CONFIG_HOME} ${SCRATCH}/config)

# [SECTION] The packages
run(${CPACK} --config ${CPACK_CONFIG} -B ${SCRATCH}/out)
# The game's package, the designers' tools and the songs, each in its own.
set(packages zuvstepper zuvstepper-tools zuvstepper-songs)
foreach(package ${packages})
  file(GLOB deb ${SCRATCH}/out/${package}_${VERSION}_*.deb)
  list(LENGTH deb count)
  expect(count EQUAL 1 WHY "expected one ${package}_${VERSION}_<arch>.deb in ${SCRATCH}/out, found: ${deb}")
  set(${package} ${deb})
endforeach()
expect(zuvstepper-songs MATCHES "_all\\.deb$" WHY "the songs package is not Architecture: all: ${zuvstepper-songs}")
run(dpkg-deb --field ${zuvstepper} Depends)
# libsndfile and aubio: the player's own songs are read, and their onsets found, by the game itself;
# libsamplerate converts a clip whose rate is not the sound card's; libebur128 measures an imported
# song's loudness.
foreach(dependency fonts-dejavu-core libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libcurl4 libsqlite3-0
                   libsndfile1 libaubio5 libsamplerate0 libebur128-1)
  expect(out MATCHES "(^|, )${dependency}( |,|\n|$)" WHY "the game does not depend on ${dependency}: ${out}")
endforeach()

set(root ${SCRATCH}/root)
file(MAKE_DIRECTORY ${root} ${SCRATCH}/alone ${SCRATCH}/control)
foreach(package ${packages})
  run(dpkg-deb -x ${${package}} ${root})
  # Each package also on its own, to tell which programs and files are whose.
  run(dpkg-deb -x ${${package}} ${SCRATCH}/alone/${package})
  run(dpkg-deb -e ${${package}} ${SCRATCH}/control/${package})
endforeach()
set(data ${root}/usr/share/zuvstepper)
set(ENV{ZUV_SYSTEM_CONFIG_DIR} ${root}/etc/zuvstepper)
foreach(file games/zuvstepper bin/zuvstepper-levelgen bin/zuvstepper-songsynth bin/zuvstepper-pack
             bin/zuvstepper-content-server
             share/zuvstepper/Level.json share/zuvstepper/settings.json share/zuvstepper/SongArchives.json
             share/zuvstepper/LevelData/Level_1.json share/zuvstepper/songs/song_1.ogg
             share/zuvstepper/sfx/click.ogg share/zuvstepper/art/menu_bg.svg)
  expect(EXISTS ${root}/usr/${file} WHY "the packages lack /usr/${file}")
endforeach()
foreach(package ${packages})
  foreach(file copyright changelog.gz)
    expect(EXISTS ${root}/usr/share/doc/${package}/${file} WHY "the ${package} package lacks its ${file}")
  endforeach()
endforeach()
# The font is the system's; the package names it as a dependency instead.
expect(NOT EXISTS ${data}/fonts WHY "the package carries its own copy of the font")
# Only level 1's song is opened from the game's folder; every other song comes as an archive, in
# the songs package: no package carries a song nothing reads.
file(GLOB_RECURSE songs RELATIVE ${root}/usr/share/zuvstepper ${root}/usr/share/zuvstepper/songs/*)
expect(songs STREQUAL "songs/song_1.ogg" WHY "the game's folder holds songs it never reads: ${songs}")
file(READ ${data}/SongArchives.json manifest)
string(JSON archive_count LENGTH "${manifest}")
file(GLOB archives RELATIVE ${SCRATCH}/alone/zuvstepper-songs/usr/share/zuvstepper/archives
     ${SCRATCH}/alone/zuvstepper-songs/usr/share/zuvstepper/archives/*)
list(LENGTH archives count)
expect(count EQUAL archive_count WHY "the songs package holds ${count} archives (${archives}), the manifest ${archive_count}")
file(GLOB_RECURSE songs_package_files RELATIVE ${SCRATCH}/alone/zuvstepper-songs ${SCRATCH}/alone/zuvstepper-songs/*)
foreach(file IN LISTS songs_package_files)
  expect(file MATCHES "^usr/share/(zuvstepper/archives/song_[0-9]+|doc/zuvstepper-songs/.*)$"
         WHY "the songs package carries ${file}")
endforeach()
# The operator's settings are the game's conffile, kept by dpkg through upgrades.
expect(EXISTS ${root}/etc/zuvstepper/settings.json WHY "the game package lacks /etc/zuvstepper/settings.json")
file(READ ${SCRATCH}/control/zuvstepper/conffiles conffiles)
expect(conffiles MATCHES "(^|\n)/etc/zuvstepper/settings.json\n" WHY "settings.json is not a conffile: ${conffiles}")

# Every program has its manual page: the game in section 6, the tools in 1.
foreach(package ${packages})
  file(GLOB programs ${SCRATCH}/alone/${package}/usr/bin/* ${SCRATCH}/alone/${package}/usr/games/*)
  foreach(program IN LISTS programs)
    get_filename_component(name ${program} NAME)
    if(program MATCHES "/usr/games/")
      set(page ${SCRATCH}/alone/${package}/usr/share/man/man6/${name}.6.gz)
    else()
      set(page ${SCRATCH}/alone/${package}/usr/share/man/man1/${name}.1.gz)
    endif()
    expect(EXISTS ${page} WHY "${name} has no manual page in ${package} (looked for ${page})")
  endforeach()
endforeach()

# [SECTION] Every library a program opens is one its package depends on: those the binary names,
# whether the dynamic linker loads them or the program opens them itself when first needed.
function(depends_names deb variable)
  execute_process(COMMAND dpkg-deb --field ${deb} Depends OUTPUT_VARIABLE field OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE "\\([^)]*\\)" "" field "${field}")
  string(REGEX REPLACE "[ \n]" "" field "${field}")
  string(REGEX REPLACE "[,|]" ";" field "${field}")
  set(${variable} "${field}" PARENT_SCOPE)
endfunction()
foreach(package ${packages})
  depends_names(${${package}} depends)
  file(GLOB programs ${SCRATCH}/alone/${package}/usr/bin/* ${SCRATCH}/alone/${package}/usr/games/*)
  foreach(program IN LISTS programs)
    get_filename_component(name ${program} NAME)
    file(STRINGS ${program} libraries REGEX "^lib[A-Za-z0-9_+.-]*\\.so\\.[0-9]+$")
    list(REMOVE_DUPLICATES libraries)
    expect(libraries WHY "${name} names no library at all")
    foreach(library IN LISTS libraries)
      execute_process(COMMAND dpkg -S "*/${library}" OUTPUT_VARIABLE owners RESULT_VARIABLE code ERROR_QUIET)
      expect(code EQUAL 0 WHY "${name} opens ${library}, which no installed package holds")
      string(REGEX MATCHALL "(^|\n)[^:,\n]+" owners "${owners}")
      set(named OFF)
      foreach(owner IN LISTS owners)
        string(STRIP "${owner}" owner)
        if(owner IN_LIST depends)
          set(named ON)
        endif()
      endforeach()
      expect(named WHY "${name} opens ${library} (package ${owners}), which ${package}'s Depends does not name: ${depends}")
    endforeach()
  endforeach()
endforeach()

# [SECTION] lintian: no error in any package.
execute_process(COMMAND lintian --tag-display-limit 0 --display-info ${zuvstepper} ${zuvstepper-tools} ${zuvstepper-songs}
                OUTPUT_VARIABLE lintian ERROR_VARIABLE lintian_err)
message(STATUS "lintian:\n${lintian}${lintian_err}")
expect(NOT lintian MATCHES "(^|\n)E: " WHY "lintian finds errors:\n${lintian}")
expect(NOT lintian_err MATCHES "(^|\n)E: " WHY "lintian finds errors:\n${lintian_err}")
# The hardening of dpkg-buildflags is there, in every program (lintian tells its absence as info).
expect(NOT lintian MATCHES "hardening-no-(relro|bindnow|fortify)" WHY "a program lacks hardening:\n${lintian}")

# [SECTION] The unpacked copy
foreach(program zuvstepper zuvstepper-levelgen zuvstepper-songsynth zuvstepper-pack zuvstepper-content-server)
  if(program STREQUAL "zuvstepper")
    set(path ${root}/usr/games/${program})
  else()
    set(path ${root}/usr/bin/${program})
  endif()
  run(${path} --version)
  expect(out STREQUAL "${program} ${VERSION}\n" WHY "${program} --version printed '${out}'")
endforeach()

# A visit of the menu's tabs, level 1 played by autoplay to its win, and home again.
file(WRITE ${SCRATCH}/journey.jsonl [[
{"after":{"ev":"ready","screen":"menu"}}
{"click":"ButtonShop"}
{"delay":0.5,"click":"ButtonSetting"}
{"delay":0.5,"click":"ButtonLevel"}
{"delay":0.5,"click":"Level_1/ButtonPlay"}
{"after":{"ev":"panel","name":"WINNER","open":true},"delay":2,"click":"WINNER/ButtonXWin"}
{"after":{"ev":"panel","name":"ENDGAME","open":true},"delay":1,"click":"ENDGAME/ButtonHome"}
{"after":{"ev":"ready","screen":"menu"}}
{"quit":true}
]])
run(${root}/usr/games/zuvstepper --headless --autoplay --input ${SCRATCH}/journey.jsonl --trace ${SCRATCH}/trace.jsonl
    --data-dir ${SCRATCH}/data --max-seconds 400)

# The trace, one JSON event a line: count what matters.
file(STRINGS ${SCRATCH}/trace.jsonl events)
set(menus 0)
set(landings 0)
set(panels "")
set(summary "")
foreach(event IN LISTS events)
  string(JSON ev GET "${event}" ev)
  if(ev STREQUAL "ready")
    string(JSON screen GET "${event}" screen)
    if(screen STREQUAL "menu")
      math(EXPR menus "${menus} + 1")
    endif()
  elseif(ev STREQUAL "landing")
    math(EXPR landings "${landings} + 1")
  elseif(ev STREQUAL "panel")
    string(JSON name GET "${event}" name)
    string(JSON open GET "${event}" open)
    if(open STREQUAL "ON")
      list(APPEND panels ${name})
    endif()
  elseif(ev STREQUAL "music")
    string(JSON action GET "${event}" action)
    string(JSON clip ERROR_VARIABLE none GET "${event}" clip)
    if(action STREQUAL "play")
      set(played "${clip}")
    endif()
  elseif(ev STREQUAL "log")
    # Content the game could not find or read says so in its log.
    string(JSON text GET "${event}" text)
    if(text MATCHES "missing|unreadable|cannot")
      message(FATAL_ERROR "the installed game logged: ${text}")
    endif()
  elseif(ev STREQUAL "summary")
    set(summary "${event}")
  endif()
endforeach()
expect(menus EQUAL 2 WHY "the menu took input ${menus} times, not twice (before and after the run)")
foreach(panel SHOP SETTING LEVEL WINNER ENDGAME)
  expect("${panel}" IN_LIST panels WHY "the ${panel} panel never opened; opened: ${panels}")
endforeach()
expect(landings GREATER 50 WHY "only ${landings} landings in level 1")
expect(played STREQUAL "song_1.ogg" WHY "the packaged song did not play (last played: '${played}')")
expect(summary WHY "no closing summary")
string(JSON stars GET "${summary}" stars)
string(JSON reason GET "${summary}" reason)
expect(reason STREQUAL "quit" AND stars EQUAL 3 WHY "the run ended with ${summary}")

# [SECTION] Every level offline: with the songs package, level 3's song comes from its archive,
# through the manifest's check and into the cache, without the network. Where the machine allows
# it, the run has no network at all.
set(offline "")
foreach(isolate "unshare;-n" "unshare;-rn")
  execute_process(COMMAND ${isolate} true RESULT_VARIABLE code OUTPUT_QUIET ERROR_QUIET)
  if(code EQUAL 0 AND NOT offline)
    set(offline ${isolate})
  endif()
endforeach()
if(offline)
  message(STATUS "the offline run is cut off from the network with: ${offline}")
else()
  message(STATUS "this machine cannot cut a run off from the network; the trace shows the song read from the folder")
endif()
foreach(pass download cached)
  run(${offline} ${root}/usr/games/zuvstepper play-map --level 3 --autoplay --headless --data-dir ${SCRATCH}/offline
      --trace ${SCRATCH}/offline-${pass}.jsonl)
  file(READ ${SCRATCH}/offline-${pass}.jsonl offlineTrace)
  expect(offlineTrace MATCHES "\"ev\":\"star\",\"value\":3" WHY "level 3 was not won offline (${pass}): ${offlineTrace}")
endforeach()
file(READ ${SCRATCH}/offline-download.jsonl offlineTrace)
expect(offlineTrace MATCHES "\"state\":\"start\",[^}]*\"url\":\"file://${data}/archives/song_3\""
       WHY "level 3's song did not come from the songs package's folder: ${offlineTrace}")
file(READ ${SCRATCH}/offline-cached.jsonl offlineTrace)
expect(offlineTrace MATCHES "\"id\":3,\"state\":\"hit\"" WHY "the second run of level 3 was no cache hit")
expect(EXISTS ${SCRATCH}/offline/song_3 WHY "level 3's song did not reach the cache")
file(SHA256 ${SCRATCH}/offline/song_3 cached)
file(SHA256 ${data}/archives/song_3 shipped)
expect(cached STREQUAL shipped WHY "the cached song_3 differs from the packaged archive")

# [SECTION] Content elsewhere
# Moved away, the copy says where it looked; named with --content-dir, it is found there. The
# screenshot draws the menu's labels with the system's font.
file(RENAME ${data} ${SCRATCH}/moved)
execute_process(COMMAND ${root}/usr/games/zuvstepper --headless --frames 1 RESULT_VARIABLE code ERROR_VARIABLE err)
expect(code EQUAL 2 WHY "without its content the game ended with ${code}: ${err}")
string(FIND "${err}" "${data} (beside the program)" looked)
expect(looked GREATER -1 WHY "the message does not name ${data}: ${err}")
file(WRITE ${SCRATCH}/menu.jsonl "{\"after\":{\"ev\":\"ready\",\"screen\":\"menu\"}}\n{\"quit\":true}\n")
run(${root}/usr/games/zuvstepper --content-dir ${SCRATCH}/moved --headless --input ${SCRATCH}/menu.jsonl
    --trace ${SCRATCH}/menu-trace.jsonl --data-dir ${SCRATCH}/data --frames 100000 --screenshot ${SCRATCH}/menu.png)
file(READ ${SCRATCH}/menu-trace.jsonl menuTrace)
expect(menuTrace MATCHES "\"ev\":\"ready\",\"screen\":\"menu\"" WHY "with --content-dir the menu never took input")
expect(NOT menuTrace MATCHES "font missing|art missing" WHY "with --content-dir: ${menuTrace}")
expect(EXISTS ${SCRATCH}/menu.png WHY "no screenshot of the menu")
# Help needs no content; the designers' play-map takes the content from --content-dir too (it
# exits with 0 after a win).
run(${root}/usr/games/zuvstepper --help)
run(${root}/usr/games/zuvstepper --content-dir ${SCRATCH}/moved play-map --level 1 --autoplay --headless
    --data-dir ${SCRATCH}/play-map-data --trace ${SCRATCH}/play-map.jsonl)
file(READ ${SCRATCH}/play-map.jsonl playMap)
expect(playMap MATCHES "\"ev\":\"star\",\"value\":3" WHY "play-map did not win level 1")

# [SECTION] Desktop integration: the menu entry, the store metadata and the icons, as installed
set(app com.tarven.zuvstepper)
set(share ${root}/usr/share)
set(desktop ${share}/applications/${app}.desktop)
set(metainfo ${share}/metainfo/${app}.metainfo.xml)
expect(EXISTS ${desktop} WHY "the package lacks its menu entry ${app}.desktop")
expect(EXISTS ${metainfo} WHY "the package lacks its store metadata ${app}.metainfo.xml")
expect(EXISTS ${share}/icons/hicolor/scalable/apps/${app}.svg WHY "the package lacks its scalable icon")
foreach(size 48 64 128 256 512)
  set(png ${share}/icons/hicolor/${size}x${size}/apps/${app}.png)
  expect(EXISTS ${png} WHY "the package lacks its ${size}x${size} icon")
  # A PNG's size is in its header: width and height, four bytes each, from byte 16.
  file(READ ${png} header OFFSET 16 LIMIT 8 HEX)
  math(EXPR side "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(REGEX REPLACE "^0x" "" side "${side}")
  string(LENGTH "${side}" digits)
  math(EXPR pad "8 - ${digits}")
  string(REPEAT "0" ${pad} zeros)
  expect(header STREQUAL "${zeros}${side}${zeros}${side}" WHY "the ${size}x${size} icon's header reads ${header}")
endforeach()
run(desktop-file-validate ${desktop})
run(appstreamcli validate --no-net ${metainfo})
file(READ ${metainfo} metadata)
expect(metadata MATCHES "<release version=\"${VERSION}\"" WHY "the store metadata does not list release ${VERSION}")

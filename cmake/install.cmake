# The installed game: `cmake --install build --prefix P` (and the packages, which are the same tree
# under /usr) lays out
#   P/games/zuvstepper                            the game (games go in games/, by Debian's policy)
#   P/bin/zuvstepper-<tool>                       the designers' tools
#   P/share/zuvstepper/                           catalogue, settings, art, level maps, level 1's song,
#                                                 effects, the song manifest
#   P/share/zuvstepper/archives/                  the other levels' song archives (package
#                                                 zuvstepper-songs); the game plays them offline
#   P/share/applications, P/share/metainfo,       the menu entry, the store metadata and the icons
#   P/share/icons/hicolor/, P/share/man/
#   /etc/zuvstepper/settings.json                 the operator's settings (packages only: a conffile)
# The game finds P/share/zuvstepper from its own folder (../share/zuvstepper), so the tree can live
# under any prefix. The font is the system's DejaVu Sans (fonts-dejavu-core), not a copy.

# The version is project()'s, given to the one file that prints it.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/platform/core/Version.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             ZUV_VERSION="${PROJECT_VERSION}")

set(ZUV_APP_ID com.tarven.zuvstepper)
# Fixed names, not GNUInstallDirs': the game looks for its data at ../share/zuvstepper from bin/.
set(ZUV_INSTALL_DATA share/zuvstepper)
# Two parts, one package each: the game (everything not marked otherwise) and the designers' tools.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME game)

# [SECTION] Programs
install(TARGETS zuvstepper RUNTIME DESTINATION games)
# The tools go in under the game's name so that they cannot clash with other programs; in the build
# tree they keep their short names.
foreach(tool levelgen songsynth pack)
  install(TARGETS ${tool} RUNTIME DESTINATION bin COMPONENT tools)
  install(CODE "file(RENAME \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${tool}\"
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/zuvstepper-${tool}\")"
          COMPONENT tools)
endforeach()
install(TARGETS contentserver RUNTIME DESTINATION bin COMPONENT tools)  # zuvstepper-content-server already

# [SECTION] Content: the committed part and what the build generated, merged into one folder
install(FILES ${CMAKE_SOURCE_DIR}/content/Level.json ${CMAKE_SOURCE_DIR}/content/settings.json
        DESTINATION ${ZUV_INSTALL_DATA})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/art DESTINATION ${ZUV_INSTALL_DATA} FILES_MATCHING PATTERN "*.svg")
install(DIRECTORY ${CMAKE_BINARY_DIR}/content/LevelData DESTINATION ${ZUV_INSTALL_DATA} FILES_MATCHING PATTERN "*.json")
# Level 1's song ships with the game; every other level's song comes as a checked archive (below).
install(FILES ${CMAKE_BINARY_DIR}/content/songs/song_1.ogg DESTINATION ${ZUV_INSTALL_DATA}/songs)
install(DIRECTORY ${CMAKE_BINARY_DIR}/content/sfx DESTINATION ${ZUV_INSTALL_DATA} FILES_MATCHING PATTERN "*.ogg")
install(FILES ${CMAKE_BINARY_DIR}/content/SongArchives.json DESTINATION ${ZUV_INSTALL_DATA})
# The archives the content server hands out, in a package of their own: installed, they are the
# game's default content address, and each still passes the manifest's check before its song plays.
install(FILES ${archive_files} DESTINATION ${ZUV_INSTALL_DATA}/archives COMPONENT songs)
# The operator's settings layer, empty: a conffile of the package, which dpkg keeps through upgrades
# when edited. Only the packages carry it; an install under a prefix does not write to /etc.
install(FILES ${CMAKE_SOURCE_DIR}/deploy/linux/settings.json DESTINATION /etc/zuvstepper
        COMPONENT game EXCLUDE_FROM_ALL)

# [SECTION] Desktop: the menu entry, the store metadata and the icons (scalable, and PNG made from
# it at build time by tools/iconpng with the game's own rasteriser)
set(ZUV_DESKTOP_DIR ${CMAKE_SOURCE_DIR}/deploy/linux)
# The date of the version's release, for the store metadata's release list.
set(ZUV_RELEASE_DATE 2026-12-24)
configure_file(${ZUV_DESKTOP_DIR}/${ZUV_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/deploy/${ZUV_APP_ID}.metainfo.xml @ONLY)
install(FILES ${ZUV_DESKTOP_DIR}/${ZUV_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${CMAKE_BINARY_DIR}/deploy/${ZUV_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${ZUV_DESKTOP_DIR}/${ZUV_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
set(ZUV_ICON_SIZES 48 64 128 256 512)
set(icon_files "")
foreach(size ${ZUV_ICON_SIZES})
  set(png ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/${ZUV_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND iconpng --svg ${ZUV_DESKTOP_DIR}/${ZUV_APP_ID}.svg --size ${size} --out ${png}
    DEPENDS iconpng ${ZUV_DESKTOP_DIR}/${ZUV_APP_ID}.svg
    COMMENT "Icon ${size}x${size}"
    VERBATIM)
  list(APPEND icon_files ${png})
endforeach()
add_custom_target(icons ALL DEPENDS ${icon_files})
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION share/icons)

# [SECTION] Each package's /usr/share/doc: the copyright, and the changelog with the release's
# version and date; the game's manual page.
string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" date_parts ${ZUV_RELEASE_DATE})
set(year ${CMAKE_MATCH_1})
math(EXPR month "${CMAKE_MATCH_2}")
math(EXPR day "${CMAKE_MATCH_3}")
# The weekday by Zeller's congruence (0 is Saturday), as Debian's changelog date names it.
set(y ${year})
set(m ${month})
if(m LESS 3)
  math(EXPR m "${m} + 12")
  math(EXPR y "${y} - 1")
endif()
math(EXPR weekday "(${day} + (13 * (${m} + 1)) / 5 + ${y} + ${y} / 4 - ${y} / 100 + ${y} / 400) % 7")
set(weekdays Sat Sun Mon Tue Wed Thu Fri)
list(GET weekdays ${weekday} weekday_name)
math(EXPR month_index "${month} - 1")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET months ${month_index} month_name)
set(ZUV_RELEASE_DATE_DEBIAN "${weekday_name}, ${day} ${month_name} ${year} 00:00:00 +0000")
find_program(ZUV_GZIP gzip)
set(changelogs "")
foreach(package_component zuvstepper:game zuvstepper-tools:tools zuvstepper-songs:songs)
  string(REPLACE ":" ";" pair ${package_component})
  list(GET pair 0 ZUV_PACKAGE)
  list(GET pair 1 component)
  install(FILES ${ZUV_DESKTOP_DIR}/copyright DESTINATION share/doc/${ZUV_PACKAGE} COMPONENT ${component})
  set(changelog ${CMAKE_BINARY_DIR}/deploy/${ZUV_PACKAGE}/changelog)
  configure_file(${ZUV_DESKTOP_DIR}/changelog.in ${changelog} @ONLY)
  if(ZUV_GZIP)
    # -n: no name or time stamp in the archive, so the same changelog gives the same bytes.
    add_custom_command(OUTPUT ${changelog}.gz
      COMMAND ${ZUV_GZIP} -n -9 -k -f ${changelog}
      DEPENDS ${changelog}
      VERBATIM)
    list(APPEND changelogs ${changelog}.gz)
    install(FILES ${changelog}.gz DESTINATION share/doc/${ZUV_PACKAGE} COMPONENT ${component})
  endif()
endforeach()
if(ZUV_GZIP)
  # A manual page for every program, compressed like the changelogs: the game's in section 6
  # (games), the tools' in section 1.
  foreach(page zuvstepper.6:game zuvstepper-levelgen.1:tools zuvstepper-songsynth.1:tools
               zuvstepper-pack.1:tools zuvstepper-content-server.1:tools)
    string(REPLACE ":" ";" pair ${page})
    list(GET pair 0 name)
    list(GET pair 1 component)
    string(REGEX REPLACE "^.*\\." "" section ${name})
    set(manual ${CMAKE_BINARY_DIR}/deploy/man/${name})
    add_custom_command(OUTPUT ${manual}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${ZUV_DESKTOP_DIR}/${name} ${manual}
      COMMAND ${ZUV_GZIP} -n -9 -f ${manual}
      DEPENDS ${ZUV_DESKTOP_DIR}/${name}
      VERBATIM)
    list(APPEND changelogs ${manual}.gz)
    install(FILES ${manual}.gz DESTINATION share/man/man${section} COMPONENT ${component})
  endforeach()
endif()
add_custom_target(changelogs ALL DEPENDS ${changelogs})

# [SECTION] The Debian packages, made by `cpack --config build/CPackConfig.cmake` from the tree above
# under /usr: zuvstepper_<version>_<arch>.deb (the game), zuvstepper-tools_<version>_<arch>.deb and
# zuvstepper-songs_<version>_all.deb
# The packages to ship come from a build with the build type's own flags, which carry -DNDEBUG;
# scripts/test's builds keep the asserts on.
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
if(NOT "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}}" MATCHES "-DNDEBUG")
  message(STATUS "Asserts are on: this build is one to test, not one to package")
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zuvstepper)
set(CPACK_PACKAGE_VENDOR TARVEN)
set(CPACK_PACKAGE_CONTACT "TARVEN <support@tarven.games>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tarven.games/zuvstepper")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game tools songs)
# The libraries come from the binaries (dpkg-shlibdeps); the font is opened by path, and libcurl
# and aubio are loaded when first needed, so those are named (the package test checks every library
# a program opens by name against its package's Depends).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME zuvstepper)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-dejavu-core, libcurl4, libaubio5")
# Songs are downloaded over HTTPS, unless the songs package is there: then every level plays offline.
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "ca-certificates, zuvstepper-songs (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_GAME_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/deploy/linux/conffiles)
# The first line is the summary; Debian wants the others under 80 columns.
string(CONCAT CPACK_DEBIAN_GAME_DESCRIPTION
    "Music game: a ball hops from tile to tile on the beat\n"
    "Pick a song, and a ball runs along a lane and hops from tile to tile on\n"
    "the beat, and you drag sideways to keep it on the tiles. Stars, diamonds,\n"
    "a level list with unlocks, a ball shop, and songs downloaded once, kept.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME zuvstepper-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION misc)
# levelgen finds a song's onsets with aubio, which it loads when first needed, as the game does.
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "libaubio5")
set(CPACK_DEBIAN_TOOLS_PACKAGE_SUGGESTS "zuvstepper (= ${PROJECT_VERSION})")
string(CONCAT CPACK_DEBIAN_TOOLS_DESCRIPTION
    "Designers' tools of the music game ZUV Stepper\n"
    "zuvstepper-levelgen lays a level to a song's note times (found with\n"
    "aubio), zuvstepper-songsynth writes songs and effects, zuvstepper-pack\n"
    "packs songs for the content server, and zuvstepper-content-server serves\n"
    "them on this machine for testing.")

set(CPACK_DEBIAN_SONGS_PACKAGE_NAME zuvstepper-songs)
set(CPACK_DEBIAN_SONGS_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_SONGS_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_SONGS_PACKAGE_ENHANCES "zuvstepper")
string(CONCAT CPACK_DEBIAN_SONGS_DESCRIPTION
    "Songs of the music game ZUV Stepper, to play every level offline\n"
    "The song archives of levels 2 to 12, as the content server hands them\n"
    "out. With this package installed the game takes its songs from here\n"
    "instead of downloading them, after the same checks.")
# cpack installs the tree without building first: the package test runs it while other tests use
# the build, and building is the build's job.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)

# The package test (ctest -L package): the .deb built, unpacked and played. The sanitizer builds
# are not packaged.
find_program(ZUV_DPKG_DEB dpkg-deb)
if(NOT ZUV_SANITIZE AND ZUV_DPKG_DEB)
  add_test(NAME package.Deb
    COMMAND ${CMAKE_COMMAND} -DCPACK=${CMAKE_CPACK_COMMAND} -DCPACK_CONFIG=${CMAKE_BINARY_DIR}/CPackConfig.cmake
            -DSCRATCH=${CMAKE_BINARY_DIR}/package-test -DVERSION=${PROJECT_VERSION}
            -P ${CMAKE_SOURCE_DIR}/cmake/PackageTest.cmake)
  set_tests_properties(package.Deb PROPERTIES LABELS package TIMEOUT 300)
endif()

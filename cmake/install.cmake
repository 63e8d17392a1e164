# The installed game: `cmake --install build --prefix P` (and the .deb, which is the same tree under
# /usr) lays out
#   P/bin/zuvstepper, P/bin/zuvstepper-<tool>      the game and the designers' tools
#   P/share/zuvstepper/                           catalogue, settings, art, level maps, songs, effects,
#                                                 the song manifest
#   P/share/applications, P/share/metainfo,       the menu entry, the store metadata and the icons
#   P/share/icons/hicolor/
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
if(TARGET zuvstepper)
  install(TARGETS zuvstepper RUNTIME DESTINATION bin)
endif()
# The tools go in under the game's name so that they cannot clash with other programs; in the build
# tree they keep their short names.
foreach(tool levelgen songsynth pack)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION bin COMPONENT tools)
    install(CODE "file(RENAME \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${tool}\"
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/zuvstepper-${tool}\")"
            COMPONENT tools)
  endif()
endforeach()
if(TARGET contentserver)
  install(TARGETS contentserver RUNTIME DESTINATION bin COMPONENT tools)  # zuvstepper-content-server already
endif()

# [SECTION] Content: the committed part and what the build generated, merged into one folder
install(FILES ${CMAKE_SOURCE_DIR}/content/Level.json ${CMAKE_SOURCE_DIR}/content/settings.json
        DESTINATION ${ZUV_INSTALL_DATA})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/art DESTINATION ${ZUV_INSTALL_DATA} FILES_MATCHING PATTERN "*.svg")
install(DIRECTORY ${CMAKE_BINARY_DIR}/content/LevelData DESTINATION ${ZUV_INSTALL_DATA} FILES_MATCHING PATTERN "*.json")
install(DIRECTORY ${CMAKE_BINARY_DIR}/content/songs ${CMAKE_BINARY_DIR}/content/sfx DESTINATION ${ZUV_INSTALL_DATA}
        FILES_MATCHING PATTERN "*.ogg")
install(FILES ${CMAKE_BINARY_DIR}/content/SongArchives.json DESTINATION ${ZUV_INSTALL_DATA})

# [SECTION] Desktop: the menu entry, the store metadata and the icons (scalable, and PNG made from
# it at build time by tools/iconpng with the game's own rasteriser)
set(ZUV_DESKTOP_DIR ${CMAKE_SOURCE_DIR}/deploy/linux)
# The date of the version's release, for the store metadata's release list.
set(ZUV_RELEASE_DATE 2026-12-24)
configure_file(${ZUV_DESKTOP_DIR}/${ZUV_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/deploy/${ZUV_APP_ID}.metainfo.xml @ONLY)
install(FILES ${ZUV_DESKTOP_DIR}/${ZUV_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${CMAKE_BINARY_DIR}/deploy/${ZUV_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${ZUV_DESKTOP_DIR}/${ZUV_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
if(TARGET iconpng)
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
  # Build machinery, quick also in the sanitizer build (see content.cmake).
  get_target_property(iconpng_options iconpng COMPILE_OPTIONS)
  if(iconpng_options)
    list(FILTER iconpng_options EXCLUDE REGEX "^-fsanitize")
    set_target_properties(iconpng PROPERTIES COMPILE_OPTIONS "${iconpng_options}")
  endif()
endif()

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
foreach(package_component zuvstepper:game zuvstepper-tools:tools)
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
  # The game's manual page, compressed like the changelogs.
  set(manual ${CMAKE_BINARY_DIR}/deploy/zuvstepper.6)
  add_custom_command(OUTPUT ${manual}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${ZUV_DESKTOP_DIR}/zuvstepper.6 ${manual}
    COMMAND ${ZUV_GZIP} -n -9 -f ${manual}
    DEPENDS ${ZUV_DESKTOP_DIR}/zuvstepper.6
    VERBATIM)
  list(APPEND changelogs ${manual}.gz)
  install(FILES ${manual}.gz DESTINATION share/man/man6)
endif()
add_custom_target(changelogs ALL DEPENDS ${changelogs})

# [SECTION] The Debian packages: zuvstepper_<version>_<arch>.deb (the game) and
# zuvstepper-tools_<version>_<arch>.deb, made by `cpack --config build/CPackConfig.cmake` from the
# tree above under /usr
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
set(CPACK_COMPONENTS_ALL game tools)
# The libraries come from the binaries (dpkg-shlibdeps); the font is opened by path, and libcurl
# and aubio are loaded when first needed, so those are named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME zuvstepper)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-dejavu-core, libcurl4, libaubio5")
# Songs are downloaded over HTTPS.
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "ca-certificates")
# The first line is the summary; Debian wants the others under 80 columns.
string(CONCAT CPACK_DEBIAN_GAME_DESCRIPTION
    "Music game: a ball hops from tile to tile on the beat\n"
    "Pick a song, and a ball runs along a lane and hops from tile to tile on\n"
    "the beat, and you drag sideways to keep it on the tiles. Stars, diamonds,\n"
    "a level list with unlocks, a ball shop, and songs downloaded once, kept.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME zuvstepper-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SUGGESTS "zuvstepper (= ${PROJECT_VERSION})")
string(CONCAT CPACK_DEBIAN_TOOLS_DESCRIPTION
    "Designers' tools of the music game ZUV Stepper\n"
    "zuvstepper-levelgen lays a level to a song's note times (found with\n"
    "aubio), zuvstepper-songsynth writes songs and effects, zuvstepper-pack\n"
    "packs songs for the content server, and zuvstepper-content-server serves\n"
    "them on this machine for testing.")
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

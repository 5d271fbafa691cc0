# Desktop integration and the Debian package (`make package`, or `cpack` in the
# build tree). The version comes from project(VERSION), like everywhere else.
include(GNUInstallDirs)

# SERVOPROG_APP_ID, the id of the desktop entry, the icon and the AppStream
# component, is set in BuildSettings.cmake: the window names its desktop file by it.
set(SERVOPROG_HOMEPAGE_URL "${SERVOPROG_MAKER_URL}" CACHE STRING
    "Home page named by the package and its AppStream data")
set(SERVOPROG_SCREENSHOT_URL "${SERVOPROG_HOMEPAGE_URL}screenshot.png" CACHE STRING
    "Where the published copy of docs/screenshot.png lives (AppStream wants a web address)")
set(SERVOPROG_DEVELOPER_NAME "servoprog developers" CACHE STRING "Who makes servoprog")
set(SERVOPROG_MAINTAINER "servoprog developers <maintainers@servoprog.example.org>" CACHE STRING
    "Maintainer field of the Debian package")
include(${CMAKE_CURRENT_LIST_DIR}/ReleaseDate.cmake)
servoprog_release_date(${SERVOPROG_RELEASE_DATE} SERVOPROG_RELEASE)

set(servoprog_packaging_dir ${CMAKE_SOURCE_DIR}/packaging)

if(UNIX AND NOT APPLE AND SERVOPROG_GUI)
  set(desktop_out ${CMAKE_BINARY_DIR}/packaging/${SERVOPROG_APP_ID}.desktop)
  set(metainfo_out ${CMAKE_BINARY_DIR}/packaging/${SERVOPROG_APP_ID}.metainfo.xml)
  configure_file(${servoprog_packaging_dir}/linux/servoprog.desktop.in ${desktop_out} @ONLY)
  configure_file(${servoprog_packaging_dir}/linux/servoprog.metainfo.xml.in ${metainfo_out} @ONLY)

  install(FILES ${desktop_out} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${metainfo_out} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${servoprog_packaging_dir}/linux/servoprog.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${SERVOPROG_APP_ID}.svg)

  # Fixed-size icons for desktops and software centres that want bitmaps,
  # rendered from the SVG when a renderer is at hand.
  find_program(SERVOPROG_RSVG_CONVERT rsvg-convert)
  set(SERVOPROG_ICON_PNG_SIZES "")
  if(SERVOPROG_RSVG_CONVERT)
    set(SERVOPROG_ICON_PNG_SIZES 48 64 128 256)
    set(icon_pngs "")
    foreach(size IN LISTS SERVOPROG_ICON_PNG_SIZES)
      set(png ${CMAKE_BINARY_DIR}/packaging/icons/${size}/${SERVOPROG_APP_ID}.png)
      add_custom_command(
        OUTPUT ${png}
        COMMAND ${SERVOPROG_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${servoprog_packaging_dir}/linux/servoprog.svg
        DEPENDS ${servoprog_packaging_dir}/linux/servoprog.svg
        COMMENT "Rendering the ${size}px icon"
        VERBATIM)
      list(APPEND icon_pngs ${png})
      install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/icons)
    foreach(size IN LISTS SERVOPROG_ICON_PNG_SIZES)
      file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/icons/${size})
    endforeach()
    add_custom_target(servoprog_icons ALL DEPENDS ${icon_pngs})
  endif()
endif()

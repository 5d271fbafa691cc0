# The Windows installer and the portable archive (make windows-installer),
# from the Windows cross build with the window:
#   servoprog-<version>-setup.exe   NSIS (packaging/windows/servoprog.nsi)
#   servoprog-<version>-windows.zip servoprog.exe and servoctl.exe in a folder, to run from anywhere
# Both carry the licence of the fonts inside servoprog.exe.
include_guard(GLOBAL)

find_program(SERVOPROG_MAKENSIS makensis)
if(NOT SERVOPROG_MAKENSIS)
  message(STATUS "makensis not found: no Windows installer (scripts/install-deps --windows-gui)")
  return()
endif()

set(portable servoprog-${PROJECT_VERSION})
set(stage ${CMAKE_BINARY_DIR}/packaging/windows/stage)
set(SERVOPROG_WINDOWS_SETUP ${CMAKE_BINARY_DIR}/servoprog-${PROJECT_VERSION}-setup.exe CACHE INTERNAL "")
set(SERVOPROG_WINDOWS_ZIP ${CMAKE_BINARY_DIR}/servoprog-${PROJECT_VERSION}-windows.zip CACHE INTERNAL "")
set(nsi ${CMAKE_SOURCE_DIR}/packaging/windows/servoprog.nsi)

# The programs carry no debugging information; the symbol tables go too.
set(strip_commands "")
if(CMAKE_STRIP)
  set(strip_commands COMMAND ${CMAKE_STRIP} ${stage}/${portable}/servoprog.exe ${stage}/${portable}/servoctl.exe)
endif()

add_custom_command(
  OUTPUT ${SERVOPROG_WINDOWS_SETUP} ${SERVOPROG_WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/${portable}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:servoprog> $<TARGET_FILE:servoctl> ${stage}/${portable}/
  COMMAND ${CMAKE_COMMAND} -E copy ${SERVOPROG_WINDOWS_FONT_LICENSE} ${stage}/${portable}/LICENSE-fonts.txt
  ${strip_commands}
  COMMAND ${SERVOPROG_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} "-DPUBLISHER=${SERVOPROG_DEVELOPER_NAME}"
          -DHOMEPAGE=${SERVOPROG_HOMEPAGE_URL} -DSTAGE=${stage}/${portable} -DICON=${SERVOPROG_WINDOWS_ICON}
          -DOUTFILE=${SERVOPROG_WINDOWS_SETUP} ${nsi}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${SERVOPROG_WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_COMMAND} -E tar cf ${SERVOPROG_WINDOWS_ZIP} --format=zip ${portable}
  DEPENDS servoprog servoctl ${nsi} ${SERVOPROG_WINDOWS_ICON} ${SERVOPROG_WINDOWS_FONT_LICENSE}
  COMMENT "Making the Windows installer and the portable archive"
  VERBATIM)
add_custom_target(windows_installer DEPENDS ${SERVOPROG_WINDOWS_SETUP} ${SERVOPROG_WINDOWS_ZIP})

# The window as a Windows program (the cross build against the static Qt of
# scripts/build-qt-windows): servoprog.exe carries everything it needs, so it
# runs without any DLL beside it.
#
#   servoprog_windows_fonts(<target>)     the fonts, as resources of the window's library
#   servoprog_windows_program(<target>)   plugins, icon and version information of servoprog.exe
#
# - Qt's platform plugin for Windows and its Windows style are linked in.
#   The minimal platform too: `-platform minimal` runs the program without a
#   desktop (start-up failures then go to stderr only, with no message box).
# - The window asks for Arial. Windows has it; wine and stripped-down systems
#   may not, so Liberation Sans (Arial's metrics) travels inside as a Qt
#   resource, taken only where Arial is missing (see Fonts.cpp).
# - The icon is rendered from the Linux icon's SVG at build time and packed
#   into an .ico; it and the version information are the program's Windows
#   resources.
include_guard(GLOBAL)
enable_language(RC)

set(SERVOPROG_WINDOWS_FONTS
    /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf
    /usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf
    CACHE STRING "Fonts built into servoprog.exe (Debian's fonts-liberation2)")
set(SERVOPROG_WINDOWS_FONT_LICENSE /usr/share/doc/fonts-liberation2/copyright
    CACHE FILEPATH "The licence of those fonts, shipped beside the program")
set(SERVOPROG_WINDOWS_ICON_SIZES 16 24 32 48 64 256)

set(servoprog_windows_dir ${CMAKE_SOURCE_DIR}/packaging/windows)
set(servoprog_windows_out ${CMAKE_BINARY_DIR}/packaging/windows)
file(MAKE_DIRECTORY ${servoprog_windows_out}/icon)

# servoprog.ico: one PNG per size; the largest is stored as PNG, the others as
# bitmaps, which every Windows version reads.
find_program(SERVOPROG_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(SERVOPROG_ICOTOOL icotool REQUIRED)
set(SERVOPROG_WINDOWS_ICON ${servoprog_windows_out}/servoprog.ico)
set(icon_commands "")
set(icon_args "")
foreach(size IN LISTS SERVOPROG_WINDOWS_ICON_SIZES)
  set(png ${servoprog_windows_out}/icon/${size}.png)
  list(APPEND icon_commands COMMAND ${SERVOPROG_RSVG_CONVERT} -w ${size} -h ${size} -o ${png}
       ${CMAKE_SOURCE_DIR}/packaging/linux/servoprog.svg)
  if(size EQUAL 256)
    list(APPEND icon_args --raw=${png})
  else()
    list(APPEND icon_args ${png})
  endif()
endforeach()
add_custom_command(
  OUTPUT ${SERVOPROG_WINDOWS_ICON}
  ${icon_commands}
  COMMAND ${SERVOPROG_ICOTOOL} -c -o ${SERVOPROG_WINDOWS_ICON} ${icon_args}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/linux/servoprog.svg
  COMMENT "Making servoprog.ico"
  VERBATIM)

function(servoprog_windows_fonts target)
  set(fonts "")
  foreach(font IN LISTS SERVOPROG_WINDOWS_FONTS)
    get_filename_component(name ${font} NAME)
    set_source_files_properties(${font} PROPERTIES QT_RESOURCE_ALIAS ${name})
    list(APPEND fonts ${font})
  endforeach()
  qt_add_resources(${target} servoprog_fonts PREFIX /fonts FILES ${fonts})
  target_compile_definitions(${target} PRIVATE SERVOPROG_EMBEDDED_FONTS=1)
endfunction()

function(servoprog_windows_program target)
  qt_import_plugins(${target}
    INCLUDE Qt6::QWindowsIntegrationPlugin Qt6::QMinimalIntegrationPlugin Qt6::QWindowsVistaStylePlugin)

  set(SERVOPROG_RC_ICON ${SERVOPROG_WINDOWS_ICON})
  set(SERVOPROG_RC_NAME ${target})
  set(SERVOPROG_RC_DESCRIPTION "servoprog: programs digital hobby servos")
  set(rc ${servoprog_windows_out}/${target}.rc)
  configure_file(${servoprog_windows_dir}/program.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${SERVOPROG_WINDOWS_ICON})
  target_sources(${target} PRIVATE ${rc})
endfunction()

# Values the device and its files must agree on. They live here, once, as cache
# variables, and reach the code through the generated BuildSettings.h.

set(SERVOPROG_BOOT_VERSION_PAYLOAD "42 4F 4F 54" CACHE STRING
    "Fixed 4-byte payload the bootloader requires with its version request (hex bytes)")
set(SERVOPROG_BOOT_END_MARKER "45 4E 44" CACHE STRING
    "Fixed 3-byte marker that opens the bootloader's end request (hex bytes)")
set(SERVOPROG_FIRMWARE_KEY_BYTE "0x6B" CACHE STRING
    "Default firmware key: 16 bytes of this value (overridable at run time)")
set(SERVOPROG_AES_FILLER_BYTE "0x3D" CACHE STRING
    "Filler byte of the encrypted file header")
set(SERVOPROG_MAKER_URL "https://servoprog.example.org/" CACHE STRING
    "Web address opened by the maker hot spot of the bottom banner")
set(SERVOPROG_SUPPORT_URL "https://servoprog.example.org/support/" CACHE STRING
    "Web address opened by the support hot spot of the standard page")
set(SERVOPROG_APP_ID "org.example.servoprog" CACHE STRING
    "Reverse-DNS id of the desktop entry, the icon and the AppStream component")

# "42 4F 4F 54" -> "0x42, 0x4F, 0x4F, 0x54" for a C++ initialiser list.
function(servoprog_hex_list input output)
  string(REGEX REPLACE "[ \t]+" ";" bytes "${input}")
  set(items "")
  foreach(b IN LISTS bytes)
    if(NOT b STREQUAL "")
      list(APPEND items "0x${b}")
    endif()
  endforeach()
  list(JOIN items ", " joined)
  set(${output} "${joined}" PARENT_SCOPE)
endfunction()

servoprog_hex_list("${SERVOPROG_BOOT_VERSION_PAYLOAD}" SERVOPROG_BOOT_VERSION_PAYLOAD_LIST)
servoprog_hex_list("${SERVOPROG_BOOT_END_MARKER}" SERVOPROG_BOOT_END_MARKER_LIST)

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in
               ${CMAKE_BINARY_DIR}/generated/servoprog/BuildSettings.h @ONLY)

add_library(servoprog_build_settings INTERFACE)
target_include_directories(servoprog_build_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)

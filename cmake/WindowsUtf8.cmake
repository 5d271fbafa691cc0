# Windows: every program of the build (servoprog.exe, servoctl.exe and every
# test program) carries the manifest that makes UTF-8 its code page, so that
# what the program holds as a std::string path, an argument or a name from Qt
# means the same bytes as on Linux (packaging/windows/utf8.manifest).
enable_language(RC)
set(servoprog_utf8_manifest ${CMAKE_SOURCE_DIR}/packaging/windows/utf8.manifest)
set(servoprog_utf8_rc ${CMAKE_BINARY_DIR}/packaging/windows/utf8.rc)
# Resource 1 of type 24 (RT_MANIFEST): the manifest Windows reads when it starts the program.
file(CONFIGURE OUTPUT ${servoprog_utf8_rc} CONTENT "1 24 \"${servoprog_utf8_manifest}\"\n")
set_source_files_properties(${servoprog_utf8_rc} PROPERTIES OBJECT_DEPENDS ${servoprog_utf8_manifest})

function(servoprog_utf8_programs dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    if(type STREQUAL "EXECUTABLE" AND NOT imported)
      target_sources(${target} PRIVATE ${servoprog_utf8_rc})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    servoprog_utf8_programs(${subdirectory})
  endforeach()
endfunction()

servoprog_utf8_programs(${CMAKE_SOURCE_DIR})

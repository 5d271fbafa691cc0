# What a Debian package carries besides the programs: the copyright file, the
# changelog, the manual pages and servoctl's shell completion. The pages and
# the completion are made at build time from the programs themselves (their
# --help, and servoctl --completion-words), so they say what the programs do.
# Needs SERVOPROG_RELEASE_* (ReleaseDate.cmake).

set(package_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/servoprog)
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)

# /usr/share/doc/servoprog/copyright, in Debian's machine-readable form.
configure_file(${servoprog_packaging_dir}/debian/copyright.in ${packaging_out}/copyright @ONLY)
install(FILES ${packaging_out}/copyright DESTINATION ${package_doc_dir})

# The changelog: one entry for this version, dated with its release. The
# package has no Debian revision of its own, so Debian calls it native and
# wants the file as changelog.gz.
find_program(SERVOPROG_GZIP gzip)
if(SERVOPROG_GZIP)
  configure_file(${servoprog_packaging_dir}/debian/changelog.in ${packaging_out}/changelog @ONLY)
  execute_process(COMMAND ${SERVOPROG_GZIP} -9 -n -c ${packaging_out}/changelog
                  OUTPUT_FILE ${packaging_out}/changelog.gz RESULT_VARIABLE gzip_status)
  if(NOT gzip_status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${packaging_out}/changelog")
  endif()
  install(FILES ${packaging_out}/changelog.gz DESTINATION ${package_doc_dir})
else()
  message(WARNING "gzip not found: the package will have no changelog and no manual pages")
endif()

# The rest runs the programs just built, which a cross build cannot.
if(CMAKE_CROSSCOMPILING OR NOT SERVOPROG_GZIP)
  return()
endif()

# Manual pages, section 1, each naming the others.
set(man_programs servoctl)
foreach(program servosim servoprog)
  if(TARGET ${program})
    list(APPEND man_programs ${program})
  endif()
endforeach()
set(man_pages "")
foreach(program IN LISTS man_programs)
  set(see_also ${man_programs})
  list(REMOVE_ITEM see_also ${program})
  set(page ${packaging_out}/man/${program}.1.gz)
  add_custom_command(
    OUTPUT ${page}
    COMMAND sh ${servoprog_packaging_dir}/man/make-man-page.sh $<TARGET_FILE:${program}> ${program}
            ${SERVOPROG_RELEASE_DATE} ${page} ${see_also}
    DEPENDS ${program} ${servoprog_packaging_dir}/man/make-man-page.sh ${servoprog_packaging_dir}/man/help2roff.awk
    COMMENT "Writing the manual page of ${program} from its --help"
    VERBATIM)
  list(APPEND man_pages ${page})
endforeach()
file(MAKE_DIRECTORY ${packaging_out}/man)
add_custom_target(servoprog_man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# servoctl's completion for bash and zsh, where each shell looks for it.
set(bash_completion ${packaging_out}/completion/servoctl)
set(zsh_completion ${packaging_out}/completion/_servoctl)
foreach(shell bash zsh)
  if(shell STREQUAL bash)
    set(template ${servoprog_packaging_dir}/completion/servoctl.bash.in)
    set(script ${bash_completion})
  else()
    set(template ${servoprog_packaging_dir}/completion/_servoctl.zsh.in)
    set(script ${zsh_completion})
  endif()
  add_custom_command(
    OUTPUT ${script}
    COMMAND ${CMAKE_COMMAND} -DSERVOCTL=$<TARGET_FILE:servoctl> -DTEMPLATE=${template} -DOUTPUT=${script}
            -P ${CMAKE_CURRENT_LIST_DIR}/WriteCompletion.cmake
    DEPENDS servoctl ${template} ${CMAKE_CURRENT_LIST_DIR}/WriteCompletion.cmake
    COMMENT "Writing servoctl's ${shell} completion"
    VERBATIM)
endforeach()
add_custom_target(servoctl_completion ALL DEPENDS ${bash_completion} ${zsh_completion})
install(FILES ${bash_completion} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${zsh_completion} DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)

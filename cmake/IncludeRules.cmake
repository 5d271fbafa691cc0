# Fails when a source file includes across a line the layering does not allow:
#   cmake -DROOT=<src folder> -P IncludeRules.cmake
# Every file includes from src/ ("core/link/Report.h"), so a rule is a
# pattern over those paths. The core is plain C++ (no Qt, nothing of the
# window, the command line, the simulator or the device factory); link is the
# wire and the transports alone; the settings model knows nothing of the wire;
# files know the settings but not the wire; crypto and text stand alone; only
# the flows bring the parts together. The simulator shares only the wire
# constants with the core; the command line knows no Qt.
cmake_minimum_required(VERSION 3.25)

# Each rule, its fields split by "@": a folder (relative to ROOT), a folder
# below it that is exempt (may be empty), a regular expression of forbidden
# includes, and one of includes allowed all the same (may be empty).
set(rules
  "core@core/link/transports@#include *[<\"](Q[A-Za-z]|gui/|cli/|sim/|devices/|CLI/|hidapi)"
  "core/link/transports@@#include *[<\"](Q[A-Za-z]|gui/|cli/|sim/|devices/|CLI/)"
  "core/link@@#include *\"core/(params|files|firmware|flows|crypto|text)/"
  "core/params@@#include *\"core/(link|files|firmware|flows|crypto|view)/"
  "core/files@@#include *\"core/(link|firmware|flows|crypto|view)/"
  "core/firmware@@#include *\"core/(params|files|flows|view)/"
  "core/crypto@@#include *\"core/(link|params|files|firmware|flows|view|text)/"
  "core/text@@#include *\"core/(link|params|files|firmware|flows|view|crypto)/"
  "sim@@#include *[<\"](Q[A-Za-z]|core/(params|files|firmware|flows|crypto|text)/|gui/|cli/|devices/)@core/params/ParameterBlock\\.h"
  "cli@@#include *[<\"](Q[A-Za-z]|gui/)"
)

set(violations "")
foreach(rule IN LISTS rules)
  string(REPLACE "@" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 exempt)
  list(GET parts 2 forbidden)
  list(LENGTH parts fields)
  set(allowed "")
  if(fields GREATER 3)
    list(GET parts 3 allowed)
  endif()
  file(GLOB_RECURSE sources "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH relative "${ROOT}" "${source}")
    set(skip FALSE)
    foreach(e IN LISTS exempt)
      if(NOT e STREQUAL "" AND relative MATCHES "^${e}/")
        set(skip TRUE)
      endif()
    endforeach()
    if(skip)
      continue()
    endif()
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(line MATCHES "${forbidden}" AND (allowed STREQUAL "" OR NOT line MATCHES "${allowed}"))
        string(APPEND violations "  ${relative}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes that cross a layer's line:\n${violations}")
endif()
message(STATUS "include rules hold")

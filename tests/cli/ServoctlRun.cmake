# Runs servoctl once and checks its exit status and output:
#   cmake -DSERVOCTL=<path> [-DEMULATOR=<runner>] -DARGS=<list> -DSTATUS=<n>
#         -DSTDOUT=<regex> -DSTDERR=<regex> -DWORK=<scratch folder> -P ServoctlRun.cmake
# @WORK@ in ARGS stands for the scratch folder. When an argument after -o names
# a file, that file must hold exactly 95 bytes afterwards; the script first puts
# a longer file there, so replacing an existing file is what is checked.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
string(REPLACE "@WORK@" "${WORK}" ARGS "${ARGS}")

set(saved "")
set(next_is_output OFF)
foreach(arg IN LISTS ARGS)
  if(next_is_output)
    set(saved "${arg}")
    set(next_is_output OFF)
  elseif(arg STREQUAL "-o")
    set(next_is_output ON)
  endif()
endforeach()
if(saved)
  string(REPEAT "x" 300 old)
  file(WRITE "${saved}" "${old}")
endif()

execute_process(COMMAND ${EMULATOR} "${SERVOCTL}" ${ARGS}
                WORKING_DIRECTORY "${WORK}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REPLACE "\r\n" "\n" out "${out}")
string(REPLACE "\r\n" "\n" err "${err}")
message(STATUS "servoctl ${ARGS}: exit ${rc}\n--- stdout\n${out}--- stderr\n${err}---")

if(NOT rc STREQUAL "${STATUS}")
  message(FATAL_ERROR "expected exit status ${STATUS}, got ${rc}")
endif()
if(NOT out MATCHES "${STDOUT}")
  message(FATAL_ERROR "standard output does not match '${STDOUT}'")
endif()
if(NOT err MATCHES "${STDERR}")
  message(FATAL_ERROR "standard error does not match '${STDERR}'")
endif()
if(saved)
  file(SIZE "${saved}" size)
  if(NOT size EQUAL 95)
    message(FATAL_ERROR "${saved} holds ${size} bytes, expected the 95-byte block")
  endif()
  file(GLOB leftovers "${WORK}/.*tmp*" "${WORK}/*tmp*")
  if(leftovers)
    message(FATAL_ERROR "temporary files left behind: ${leftovers}")
  endif()
endif()
file(REMOVE_RECURSE "${WORK}")

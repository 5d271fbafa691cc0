# servoctl pack and unpack as a user runs them:
#   cmake -DSERVOCTL=<path> -DWORK=<scratch folder> [-DEMULATOR=<runner>] -P PackRoundTrip.cmake
# EMULATOR runs a cross-built servoctl (wine for the Windows build).
cmake_minimum_required(VERSION 3.25)

function(fail message)
  file(REMOVE_RECURSE "${WORK}")
  message(FATAL_ERROR "${message}")
endfunction()

# Runs servoctl with the given arguments; sets rc and err in the caller.
function(servoctl)
  execute_process(COMMAND ${EMULATOR} "${SERVOCTL}" ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE error)
  set(rc "${code}" PARENT_SCOPE)
  set(err "${error}" PARENT_SCOPE)
endfunction()

function(expect_same a b)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${a}" "${b}" RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    fail("${a} and ${b} differ")
  endif()
endfunction()

function(expect_failure status pattern)
  if(NOT rc EQUAL ${status})
    fail("expected exit status ${status}, got ${rc}: ${err}")
  endif()
  if(NOT err MATCHES "^Error: .*${pattern}")
    fail("expected an error message matching '${pattern}', got: ${err}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(text "${WORK}/firmware.txt")
file(WRITE "${text}" "@1A2BSERVO   \n$0102\n:10000000000102030405060708090A0B0C0D0E0F78\n:00000001FF\n")
file(SIZE "${text}" plain_size)

# Round trip with the built-in firmware key.
servoctl(pack "${text}" "${WORK}/firmware.sfw")
if(NOT rc EQUAL 0)
  fail("pack failed (${rc}): ${err}")
endif()
file(SIZE "${WORK}/firmware.sfw" packed_size)
math(EXPR expected "16 + 16 * ((${plain_size} + 15) / 16)")
if(NOT packed_size EQUAL expected)
  fail("packed size ${packed_size}, expected ${expected}")
endif()
servoctl(unpack "${WORK}/firmware.sfw" "${WORK}/back.txt")
if(NOT rc EQUAL 0)
  fail("unpack failed (${rc}): ${err}")
endif()
expect_same("${text}" "${WORK}/back.txt")

# Another key: the default key cannot read it, and the failed unpack leaves
# the existing output alone.
set(other_key "00112233445566778899aabbccddeeff")
servoctl(pack "${text}" "${WORK}/other.sfw" --key ${other_key})
if(NOT rc EQUAL 0)
  fail("pack --key failed (${rc}): ${err}")
endif()
servoctl(unpack "${WORK}/other.sfw" "${WORK}/back.txt")
expect_failure(2 "not a firmware file, or the key is wrong")
expect_same("${text}" "${WORK}/back.txt")
servoctl(unpack "${WORK}/other.sfw" "${WORK}/other.txt" --key ${other_key})
if(NOT rc EQUAL 0)
  fail("unpack --key failed (${rc}): ${err}")
endif()
expect_same("${text}" "${WORK}/other.txt")

# "-" writes to standard output, byte for byte (no line-end translation).
foreach(step "unpack;firmware.sfw;stdout.txt;${text}" "pack;firmware.txt;stdout.sfw;${WORK}/firmware.sfw")
  list(GET step 0 command)
  list(GET step 1 input)
  list(GET step 2 captured)
  list(GET step 3 expected_file)
  execute_process(COMMAND ${EMULATOR} "${SERVOCTL}" ${command} "${WORK}/${input}" -
                  RESULT_VARIABLE rc OUTPUT_FILE "${WORK}/${captured}" ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    fail("${command} to standard output failed (${rc}): ${err}")
  endif()
  expect_same("${expected_file}" "${WORK}/${captured}")
endforeach()
if(EXISTS "${WORK}/-")
  fail("- was taken for a file name")
endif()

# A plain text file is not a firmware file.
servoctl(unpack "${text}" "${WORK}/back.txt")
expect_failure(2 "not a firmware file")
expect_same("${text}" "${WORK}/back.txt")

# Bad keys and missing inputs are usage errors.
servoctl(unpack "${WORK}/firmware.sfw" "${WORK}/x.txt" --key 1234)
expect_failure(2 "32 hexadecimal digits")
servoctl(unpack "${WORK}/missing.sfw" "${WORK}/x.txt")
expect_failure(2 "missing.sfw")
if(EXISTS "${WORK}/x.txt")
  fail("a failed unpack created its output")
endif()

file(GLOB leftovers "${WORK}/*.tmp-*" "${WORK}/.*.tmp")
if(leftovers)
  fail("temporary files left behind: ${leftovers}")
endif()
file(REMOVE_RECURSE "${WORK}")

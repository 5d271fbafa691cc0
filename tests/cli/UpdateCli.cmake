# servoctl update as a user runs it, on the simulated adapter:
#   cmake -DSERVOCTL=<path> -DWORK=<scratch folder> [-DEMULATOR=<runner>] -P UpdateCli.cmake
# EMULATOR runs a cross-built servoctl (wine for the Windows build).
cmake_minimum_required(VERSION 3.25)

function(fail message)
  file(REMOVE_RECURSE "${WORK}")
  message(FATAL_ERROR "${message}")
endfunction()

# Runs servoctl with the given arguments; sets rc and err in the caller.
function(servoctl)
  execute_process(COMMAND ${EMULATOR} "${SERVOCTL}" ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE error
                  INPUT_FILE "${WORK}/empty")
  set(rc "${code}" PARENT_SCOPE)
  set(err "${error}" PARENT_SCOPE)
endfunction()

function(expect status pattern what)
  if(NOT rc EQUAL ${status})
    fail("${what}: expected exit status ${status}, got ${rc}: ${err}")
  endif()
  if(NOT err MATCHES "${pattern}")
    fail("${what}: expected output matching '${pattern}', got: ${err}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/empty" "")
file(WRITE "${WORK}/fw.txt"
     "@0102SRV850  \r\n$0010\r\n:10100000000102030405060708090A0B0C0D0E0F68\r\n:00000001FF\r\n")
servoctl(pack "${WORK}/fw.txt" "${WORK}/fw.sfw")
expect(0 "" "pack")

servoctl(--device sim update "${WORK}/fw.sfw")
expect(0 "Boot Version:V1.0\nUpdate....Don't Remove device!\n0%\n25%\n50%\n75%\nSuccess Update!\n" "update")

# A servo the poll does not know: the module question, No without a terminal.
servoctl(--device sim:fw=010502 update "${WORK}/fw.sfw")
expect(1 "Error 1032:Firmware upgrade is terminated." "no answer")
servoctl(--device sim:fw=010502 update "${WORK}/fw.sfw" --no)
expect(1 "Error 1032:Firmware upgrade is terminated." "--no")
servoctl(--device sim:fw=010502 update "${WORK}/fw.sfw" --yes)
expect(0 "Success Update!" "--yes")

# Another module's firmware.
servoctl(--device sim:module=0103 update "${WORK}/fw.sfw")
expect(1 "Error 1030:Firmware is incorrect." "module id")

servoctl(--device sim update "${WORK}/missing.sfw")
expect(2 "^Error: .*missing.sfw" "missing file")
servoctl(--device sim update "${WORK}/fw.sfw" --key 0011)
expect(2 "^Error: --key needs exactly 32 hexadecimal digits" "short key")
servoctl(--device sim update "${WORK}/fw.sfw" --key 000102030405060708090A0B0C0D0E0G)
expect(2 "^Error: --key" "key not hex")

# A file of another key: refused with the given key, taken with it from --key or the environment.
servoctl(pack "${WORK}/fw.txt" "${WORK}/other.sfw" --key 000102030405060708090A0B0C0D0E0F)
expect(0 "" "pack with key")
servoctl(--device sim update "${WORK}/other.sfw")
expect(1 "Error Update-03 Firmware file holds no firmware" "wrong key")
servoctl(--device sim update "${WORK}/other.sfw" --key 000102030405060708090a0b0c0d0e0f)
expect(0 "Success Update!" "--key")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env SERVOPROG_FIRMWARE_KEY=000102030405060708090A0B0C0D0E0F
                        ${EMULATOR} "${SERVOCTL}" --device sim update "${WORK}/other.sfw"
                RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET INPUT_FILE "${WORK}/empty")
expect(0 "Success Update!" "environment key")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env SERVOPROG_FIRMWARE_KEY=nothex
                        ${EMULATOR} "${SERVOCTL}" --device sim update "${WORK}/fw.sfw"
                RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET INPUT_FILE "${WORK}/empty")
expect(2 "^Error: SERVOPROG_FIRMWARE_KEY" "bad environment key")

file(REMOVE_RECURSE "${WORK}")

# Writes a shell completion script for servoctl from its template and the words
# that `servoctl --completion-words` prints (cmake -P, at build time):
#   cmake -DSERVOCTL=<servoctl> -DTEMPLATE=<file.in> -DOUTPUT=<file> -P WriteCompletion.cmake
# The words land inside single quotes in the script.
execute_process(COMMAND ${SERVOCTL} --completion-words
                OUTPUT_VARIABLE words ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR words STREQUAL "")
  message(FATAL_ERROR "servoctl --completion-words failed (${status}): ${errors}")
endif()
string(REPLACE "'" "'\\''" SERVOCTL_COMPLETION_WORDS "${words}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)

# For the scripts that check built files with the target's binary tools (`cmake -P`):
# run_tool(OUTPUT COMMAND...) runs the command and gives its standard output, or stops the script
# with the command's error when it fails.
function(run_tool output)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE text ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${result}): ${error}")
  endif()
  set(${output} "${text}" PARENT_SCOPE)
endfunction()

# Runs a data script into OUTPUT (with ARGS before the output path) and fails unless the
# result equals the committed EXPECTED file, and a second file the script writes beside it,
# ALSO_OUTPUT, equals ALSO_EXPECTED when those are given.
file(REMOVE "${OUTPUT}" "${ALSO_OUTPUT}")
execute_process(COMMAND "${PYTHON}" "${SCRIPT}" ${ARGS} "${OUTPUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} failed: ${result}")
endif()
function(must_match made committed)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${made}" "${committed}"
    RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${made} differs from the committed ${committed}")
  endif()
endfunction()
must_match("${OUTPUT}" "${EXPECTED}")
if(ALSO_OUTPUT)
  must_match("${ALSO_OUTPUT}" "${ALSO_EXPECTED}")
endif()

# Runs a data script into OUTPUT (with ARGS before the output path) and fails unless the
# result equals the committed EXPECTED file.
file(REMOVE "${OUTPUT}")
execute_process(COMMAND "${PYTHON}" "${SCRIPT}" ${ARGS} "${OUTPUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} failed: ${result}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT}" "${EXPECTED}"
  RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${OUTPUT} differs from the committed ${EXPECTED}")
endif()

# CPack's last step: mend-packages.sh on the packages it has just written.
execute_process(COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/mend-packages.sh ${CPACK_PACKAGE_FILES}
  COMMAND_ERROR_IS_FATAL ANY)

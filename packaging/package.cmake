# The Debian package, in Debian's layout: the commands on the PATH in /usr/bin, the program and
# its modules in /usr/lib/talvoren (where the program and talvoren-qrb load them from), the
# shipped data in /usr/share/talvoren. The installer stays in the distribution folder only:
# the talvoren command does its work, and no command named install may be on the PATH.
# `cpack --config BUILD/CPackConfig.cmake` writes the packages into BUILD/package.

find_program(SCDOC scdoc REQUIRED)
find_program(GZIP gzip REQUIRED)
set(TALVOREN_APP_ID invalid.talvoren.talvoren)
set(TALVOREN_MAN_PAGES talvoren talvoren-qrb talvoren-map talvoren-install)
set(TALVOREN_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(TALVOREN_DOC_DIR ${CMAKE_BINARY_DIR}/doc)
set(man_outputs)
foreach(page IN LISTS TALVOREN_MAN_PAGES)
  set(source ${PROJECT_SOURCE_DIR}/packaging/man/${page}.1.scd)
  set(output ${TALVOREN_MAN_DIR}/${page}.1.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TALVOREN_MAN_DIR}
    COMMAND sh -c "'${SCDOC}' < '${source}' | '${GZIP}' -9n > '${output}'"
    DEPENDS ${source} VERBATIM)
  list(APPEND man_outputs ${output})
endforeach()
set(changelog ${TALVOREN_DOC_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TALVOREN_DOC_DIR}
  COMMAND sh -c "'${GZIP}' -9n < '${PROJECT_SOURCE_DIR}/packaging/changelog' > '${changelog}'"
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
set(user_guide ${TALVOREN_DOC_DIR}/user-guide.md.gz)
add_custom_command(OUTPUT ${user_guide}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TALVOREN_DOC_DIR}
  COMMAND sh -c "'${GZIP}' -9n < '${PROJECT_SOURCE_DIR}/docs/user-guide.md' > '${user_guide}'"
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/user-guide.md VERBATIM)
add_custom_target(package_docs ALL DEPENDS ${man_outputs} ${changelog} ${user_guide})

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS talvoren RUNTIME DESTINATION lib/talvoren)
install(TARGETS talvoren-qrb talvoren-map RUNTIME DESTINATION bin)
install(TARGETS talvoren_rotator talvoren-window LIBRARY DESTINATION lib/talvoren)
install(PROGRAMS packaging/talvoren-launcher.sh DESTINATION bin RENAME talvoren)
install(FILES data/location.dat data/worldmap.dat data/sources/cty.dat
  DESTINATION share/talvoren)
install(FILES ${man_outputs} DESTINATION share/man/man1)
install(FILES packaging/copyright ${changelog} ${user_guide} DESTINATION share/doc/talvoren)
install(FILES packaging/${TALVOREN_APP_ID}.desktop DESTINATION share/applications)
install(FILES packaging/${TALVOREN_APP_ID}.metainfo.xml DESTINATION share/metainfo)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES data/icons/hicolor/${size}x${size}/apps/talvoren.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talvoren)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Great-circle bearing and distance map for radio amateurs")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/packaging/description.txt)
set(CPACK_PACKAGE_CONTACT "Talvoren developers <dev@talvoren.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The wall map's labels are set in DejaVu Sans through fontconfig.
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/mend-packages.cmake)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)

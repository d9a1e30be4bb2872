# Installing the program as a desktop program (freedesktop.org layout) and
# the Debian package built from that installation.
include(GNUInstallDirs)

set(QM_APP_ID example.fromvelmont.QuillmarkTimeSheet)
set(QM_DIST ${CMAKE_CURRENT_SOURCE_DIR}/dist)

install(TARGETS quillmark-timesheet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QM_DIST}/quillmark-timesheet.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(TARGET quillmark-cli)
  install(TARGETS quillmark-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${QM_DIST}/quillmark-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(FILES ${QM_DIST}/${QM_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QM_DIST}/${QM_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${QM_DIST}/${QM_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${QM_APP_ID}.xml)
install(DIRECTORY ${QM_DIST}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${QM_DIST}/icons/${QM_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Debian wants its copyright file and a compressed change log in the
# package's documentation folder.
set(QM_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quillmark-timesheet)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  COMMAND gzip -9n -c ${QM_DIST}/changelog > ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  DEPENDS ${QM_DIST}/changelog
  VERBATIM)
add_custom_target(qm_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES ${QM_DIST}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${QM_DOC_DIR})

# cpack -G DEB
set(CPACK_PACKAGE_NAME quillmark-timesheet)
set(CPACK_PACKAGE_VENDOR "from Velmont")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "from Velmont <support@quillmark.fromvelmont.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "time sheet keeper for a small office")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "time sheet keeper for a small office\n\
Quillmark keeps the daily work hours of a small office's employees for\n\
each job: time in, lunch, time out, itemized items and comments. It works\n\
out each day's paid hours and overtime against the job's rules and the\n\
holiday calendar, totals the month, prints monthly time sheets, exports\n\
CSV files, and backs up, exports and imports the database as zip archives.\n\
The package holds the desktop program and its command-line companion.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quillmark.fromvelmont.example/")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
# Directories the package shares with the system stay root's with the usual modes.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)

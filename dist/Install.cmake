# Installing the program as a desktop program (freedesktop.org layout) and
# the Debian package built from that installation.
include(GNUInstallDirs)

set(QM_APP_ID example.fromvelmont.QuillmarkTimeSheet)
set(QM_DIST ${CMAKE_CURRENT_SOURCE_DIR}/dist)

# Manual pages and the change log are installed compressed, as Debian wants.
function(qm_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9n -c ${source} > ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()
set(QM_GZ ${CMAKE_CURRENT_BINARY_DIR}/dist)
file(MAKE_DIRECTORY ${QM_GZ})
qm_gzip(${QM_DIST}/quillmark-timesheet.1 ${QM_GZ}/quillmark-timesheet.1.gz)
qm_gzip(${QM_DIST}/quillmark-cli.1 ${QM_GZ}/quillmark-cli.1.gz)
qm_gzip(${QM_DIST}/changelog ${QM_GZ}/changelog.gz)
add_custom_target(qm_dist_files ALL
  DEPENDS ${QM_GZ}/quillmark-timesheet.1.gz ${QM_GZ}/quillmark-cli.1.gz ${QM_GZ}/changelog.gz)

install(TARGETS quillmark-timesheet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QM_GZ}/quillmark-timesheet.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(TARGET quillmark-cli)
  install(TARGETS quillmark-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${QM_GZ}/quillmark-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(FILES ${QM_DIST}/${QM_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QM_DIST}/${QM_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${QM_DIST}/${QM_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${QM_APP_ID}.xml)
install(DIRECTORY ${QM_DIST}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${QM_DIST}/icons/${QM_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Debian wants its copyright file and the change log in the package's
# documentation folder.
install(FILES ${QM_DIST}/copyright ${QM_GZ}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillmark-timesheet)

# cpack -G DEB
set(CPACK_PACKAGE_NAME quillmark-timesheet)
set(CPACK_PACKAGE_VENDOR "from Velmont")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "from Velmont <support@quillmark.fromvelmont.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "time sheet keeper for a small office")
# CPack puts the summary above this as the first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Quillmark keeps the daily work hours of a small office's employees for\n\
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

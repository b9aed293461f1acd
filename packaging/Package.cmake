# The Debian package, made by CPack from the system install
# (KB_SYSTEM_INSTALL): scripts/package.sh builds it. Its version is the
# project's; its dependencies are found by dpkg-shlibdeps from the libraries
# the programs link (Qt 6 and ICU).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvane-birthdays)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Orrel J. Vantis")
set(CPACK_PACKAGE_CONTACT "Orrel J. Vantis <orrel@vantis.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "birthday list and log-on reminder")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Korvane Birthdays keeps the birthdays of the people one knows in a small\n\
file of one's own and reminds of them on the day. Natdesk is the editor,\n\
one entry at a time: names, date of birth, telephone numbers and e-mail\n\
address. Natwatch, started at log-on, shows today's birthdays one at a time\n\
and ends by itself on a day without any. natport, on the command line,\n\
lists the coming birthdays, exports them to calendars, address books and\n\
spreadsheets, imports vCard, CSV and LDIF, and keeps them in step with a\n\
CalDAV or CardDAV server.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_FILE_NAME korvane-birthdays_${PROJECT_VERSION})
include(CPack)

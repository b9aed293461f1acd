# The install into the system's folders (KB_SYSTEM_INSTALL), as the Debian
# package has it. The programs go to ${CMAKE_INSTALL_BINDIR} (kb_install_rules);
# each user's data file is then in that user's own data folder
# (datafile/DataFileLocation.h), so nothing here is written per user.
#
#   bin/Natdesk, bin/Natwatch, bin/natport
#   share/applications/korvane-birthdays-natdesk.desktop     the menu entry
#   share/icons/hicolor/<size>x<size>/apps/korvane-birthdays.png
#   share/korvane-birthdays/korvane-birthdays-natwatch.desktop
#                            the log-on entry, for a user to copy to ~/.config/autostart/
#   share/metainfo/example.vantis.korvane_birthdays.metainfo.xml
#   share/man/man1/Natdesk.1.gz, Natwatch.1.gz, natport.1.gz
#   share/bash-completion/completions/natport, share/zsh/vendor-completions/_natport,
#   share/fish/vendor_completions.d/natport.fish
#   share/doc/korvane-birthdays/copyright, changelog.gz
#   lib/systemd/user/*.service, *.timer     whatever units packaging/ holds
include(GNUInstallDirs)
set(kb_share ${CMAKE_INSTALL_DATAROOTDIR})
set(kb_system ${CMAKE_CURRENT_BINARY_DIR}/system)

# Desktop entries that name the programs by their bare names, found in PATH.
foreach(entry natdesk natwatch)
  if(entry STREQUAL natdesk)
    set(KB_EXEC Natdesk)
  else()
    set(KB_EXEC Natwatch)
  endif()
  set(KB_TRYEXEC ${KB_EXEC})
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/korvane-birthdays-${entry}.desktop.in
    ${kb_system}/korvane-birthdays-${entry}.desktop @ONLY)
endforeach()
install(FILES ${kb_system}/korvane-birthdays-natdesk.desktop DESTINATION ${kb_share}/applications)
# Not in /etc/xdg/autostart: starting at log-on stays each user's choice.
install(FILES ${kb_system}/korvane-birthdays-natwatch.desktop
  DESTINATION ${kb_share}/korvane-birthdays)
install(DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/icons/hicolor DESTINATION ${kb_share}/icons)

set(KB_PROJECT_URL "https://korvane.example/birthdays" CACHE STRING
  "Where the project's pages are, with docs/screenshots/ below it")
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/korvane-birthdays.metainfo.xml.in
  ${kb_system}/example.vantis.korvane_birthdays.metainfo.xml @ONLY)
install(FILES ${kb_system}/example.vantis.korvane_birthdays.metainfo.xml
  DESTINATION ${kb_share}/metainfo)

# Manual pages and the changelog, compressed as Debian keeps them (no name
# or time in the gzip header, so the same sources give the same package).
set(KB_AUTOSTART_ENTRY
  ${CMAKE_INSTALL_FULL_DATAROOTDIR}/korvane-birthdays/korvane-birthdays-natwatch.desktop)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/Natdesk.1.in ${kb_system}/Natdesk.1 @ONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/Natwatch.1.in ${kb_system}/Natwatch.1 @ONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/changelog.in ${kb_system}/changelog @ONLY)
set(kb_compressed)
foreach(source ${kb_system}/Natdesk.1 ${kb_system}/Natwatch.1 ${KB_NATPORT_DOCS_DIR}/natport.1
    ${kb_system}/changelog)
  get_filename_component(name ${source} NAME)
  set(target ${kb_system}/gz/${name}.gz)
  add_custom_command(OUTPUT ${target}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${kb_system}/gz
    COMMAND gzip -9n -c ${source} > ${target}
    DEPENDS ${source}
    COMMENT "Compressing ${name}")
  list(APPEND kb_compressed ${target})
endforeach()
add_custom_target(kb_system_files ALL DEPENDS ${kb_compressed})
install(FILES ${kb_system}/gz/Natdesk.1.gz ${kb_system}/gz/Natwatch.1.gz
  ${kb_system}/gz/natport.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${kb_system}/gz/changelog.gz ${CMAKE_CURRENT_SOURCE_DIR}/copyright
  DESTINATION ${kb_share}/doc/korvane-birthdays)

install(FILES ${KB_NATPORT_DOCS_DIR}/natport.bash DESTINATION ${kb_share}/bash-completion/completions
  RENAME natport)
install(FILES ${KB_NATPORT_DOCS_DIR}/_natport DESTINATION ${kb_share}/zsh/vendor-completions)
install(FILES ${KB_NATPORT_DOCS_DIR}/natport.fish DESTINATION ${kb_share}/fish/vendor_completions.d)

# The systemd user units of the timed sync, whichever packaging/ has: a
# template (NAME.service.in, NAME.timer.in) gets natport's path in
# @KB_UNIT_EXEC@. Installed for every user, enabled by none:
#   systemctl --user enable --now korvane-birthdays-sync.timer
file(GLOB kb_user_units CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.service
  ${CMAKE_CURRENT_SOURCE_DIR}/*.timer ${CMAKE_CURRENT_SOURCE_DIR}/*.service.in
  ${CMAKE_CURRENT_SOURCE_DIR}/*.timer.in)
set(KB_UNIT_EXEC ${CMAKE_INSTALL_FULL_BINDIR}/natport)
foreach(unit ${kb_user_units})
  get_filename_component(name ${unit} NAME)
  if(name MATCHES "\\.in$")
    string(REGEX REPLACE "\\.in$" "" name ${name})
    configure_file(${unit} ${kb_system}/units/${name} @ONLY)
    set(unit ${kb_system}/units/${name})
  endif()
  install(FILES ${unit} DESTINATION lib/systemd/user)
endforeach()

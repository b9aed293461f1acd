# Runs at install time, when the program folder (CMAKE_INSTALL_PREFIX) is
# known: writes the desktop entries with the programs' absolute paths and
# installs them and the icon.

# The Exec value that runs the program at `path`: in double quotes when the
# path holds a character that the desktop's command line reserves, with the
# escapes of a desktop entry's string on top.
function(kb_exec_value path out)
  set(quote FALSE)
  # blank " ' \ > < ~ | & ; $ * ? # ( ) `
  foreach(code 32 34 39 92 62 60 126 124 38 59 36 42 63 35 40 41 96)
    string(ASCII ${code} reserved)
    string(FIND "${path}" "${reserved}" at)
    if(at GREATER -1)
      set(quote TRUE)
    endif()
  endforeach()
  set(value "${path}")
  if(quote)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(REPLACE "`" "\\`" value "${value}")
    string(REPLACE "$" "\\$" value "${value}")
    set(value "\"${value}\"")
  endif()
  string(REPLACE "\\" "\\\\" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# The value of a string key (TryExec) naming `path`.
function(kb_string_value path out)
  string(REPLACE "\\" "\\\\" value "${path}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# The command line of a systemd unit that runs the program at `path`: in
# double quotes with backslash escapes where the path holds a blank or a
# quote, with systemd's % specifiers and $ variables escaped.
function(kb_unit_exec_value path out)
  set(value "${path}")
  string(REPLACE "%" "%%" value "${value}")
  string(REPLACE "$" "$$" value "${value}")
  if(value MATCHES "[ \t\"'\\;]")
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    set(value "\"${value}\"")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(kb_install_entry name program destination)
  set(path "${CMAKE_INSTALL_PREFIX}/${program}")
  kb_exec_value("${path}" KB_EXEC)
  kb_string_value("${path}" KB_TRYEXEC)
  set(entry "${KB_PACKAGING_BINARY_DIR}/entries/${name}")
  configure_file("${KB_PACKAGING_SOURCE_DIR}/${name}.in" "${entry}" @ONLY)
  file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${entry}")
endfunction()

# The user's own menu entries and icons.
if(IS_ABSOLUTE "$ENV{XDG_DATA_HOME}")
  set(kb_data_home "$ENV{XDG_DATA_HOME}")
elseif(IS_ABSOLUTE "$ENV{HOME}")
  set(kb_data_home "$ENV{HOME}/.local/share")
else()
  message(FATAL_ERROR "Neither XDG_DATA_HOME nor HOME names a folder for the menu entry.")
endif()

file(INSTALL DESTINATION "${kb_data_home}/icons" TYPE DIRECTORY
     FILES "${KB_PACKAGING_BINARY_DIR}/icons/hicolor")

if(KB_HAVE_NATDESK)
  kb_install_entry(korvane-birthdays-natdesk.desktop Natdesk "${kb_data_home}/applications")
endif()

if(KB_HAVE_NATWATCH)
  # Only beside the programs: starting at log-on is the user's choice.
  kb_install_entry(korvane-birthdays-natwatch.desktop Natwatch "${CMAKE_INSTALL_PREFIX}")
  message(STATUS "To start Natwatch at log-on: cp \"${CMAKE_INSTALL_PREFIX}/korvane-birthdays-natwatch.desktop\" ~/.config/autostart/")
endif()

if(KB_HAVE_NATPORT)
  # The sync timer for the user, switched on by the user:
  #   systemctl --user enable --now korvane-birthdays-sync.timer
  kb_unit_exec_value("${CMAKE_INSTALL_PREFIX}/natport" KB_UNIT_EXEC)
  foreach(unit korvane-birthdays-sync.service korvane-birthdays-sync.timer)
    configure_file("${KB_PACKAGING_SOURCE_DIR}/${unit}.in" "${KB_PACKAGING_BINARY_DIR}/units/${unit}"
                   @ONLY)
    file(INSTALL DESTINATION "${kb_data_home}/systemd/user" TYPE FILE
         FILES "${KB_PACKAGING_BINARY_DIR}/units/${unit}")
  endforeach()
  message(STATUS "To sync every hour: systemctl --user daemon-reload && systemctl --user enable --now korvane-birthdays-sync.timer")
endif()

# The manual pages, and natport's completion where bash-completion looks for
# a user's own.
set(kb_man "${kb_data_home}/man/man1")
if(KB_HAVE_NATDESK)
  configure_file("${KB_PACKAGING_SOURCE_DIR}/Natdesk.1.in" "${KB_PACKAGING_BINARY_DIR}/entries/Natdesk.1" @ONLY)
  file(INSTALL DESTINATION "${kb_man}" TYPE FILE FILES "${KB_PACKAGING_BINARY_DIR}/entries/Natdesk.1")
endif()
if(KB_HAVE_NATWATCH)
  string(REPLACE "\\" "\\e" KB_AUTOSTART_ENTRY "${CMAKE_INSTALL_PREFIX}/korvane-birthdays-natwatch.desktop")
  configure_file("${KB_PACKAGING_SOURCE_DIR}/Natwatch.1.in" "${KB_PACKAGING_BINARY_DIR}/entries/Natwatch.1" @ONLY)
  file(INSTALL DESTINATION "${kb_man}" TYPE FILE FILES "${KB_PACKAGING_BINARY_DIR}/entries/Natwatch.1")
endif()
if(KB_HAVE_NATPORT)
  file(INSTALL DESTINATION "${kb_man}" TYPE FILE FILES "${KB_NATPORT_DOCS_DIR}/natport.1")
  file(INSTALL DESTINATION "${kb_data_home}/bash-completion/completions" TYPE FILE
       FILES "${KB_NATPORT_DOCS_DIR}/natport.bash" RENAME natport)
endif()

# Runs first at install time: the program folder must suit the desktop entries
# that point into it, or nothing is installed.
get_filename_component(kb_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(CMAKE_INSTALL_PREFIX "${kb_prefix}")
# A per cent sign is written %% in an Exec line, and some desktops look for
# the program under that name and leave the entry out: refuse such a folder
# rather than install an entry that does not start the program.
if(CMAKE_INSTALL_PREFIX MATCHES "[\r\n\t%]")
  message(FATAL_ERROR "Please choose a program folder whose name holds no per cent sign, tab or line break: ${CMAKE_INSTALL_PREFIX}")
endif()

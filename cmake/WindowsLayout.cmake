# The Windows programs' folder as it is unpacked or installed: the programs, their DLLs and the
# Qt plugins side by side, the double-click help in "help", the unit's files (and the help the
# "Help" button opens) in "unit-files", the window's font in "fonts".
set(CMAKE_INSTALL_BINDIR .)
set(CMAKE_INSTALL_DATADIR .)
set(UPDATER_HELP_FOLDER help)
set(UPDATER_UNIT_FILES_DESTINATION unit-files)

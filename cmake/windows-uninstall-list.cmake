# Writes the uninstaller's list of what the installer puts down: a Delete for every file of
# FOLDER, then an RMDir for every folder inside it, the deepest first, into OUTPUT.
#   cmake -DFOLDER=<package folder> -DOUTPUT=<file.nsh> -P windows-uninstall-list.cmake
file(GLOB_RECURSE files RELATIVE "${FOLDER}" LIST_DIRECTORIES false "${FOLDER}/*")
file(GLOB_RECURSE folders RELATIVE "${FOLDER}" LIST_DIRECTORIES true "${FOLDER}/*")
list(REMOVE_ITEM folders ${files})
list(SORT files)
list(SORT folders ORDER DESCENDING)  # a folder sorts after the folder it is in
set(text "; Made by cmake/windows-uninstall-list.cmake from the package folder.\n")
foreach(file IN LISTS files)
  string(REPLACE "/" "\\" file "${file}")
  string(APPEND text "Delete \"$INSTDIR\\${file}\"\n")
endforeach()
foreach(folder IN LISTS folders)
  string(REPLACE "/" "\\" folder "${folder}")
  string(APPEND text "RMDir \"$INSTDIR\\${folder}\"\n")
endforeach()
file(WRITE "${OUTPUT}" "${text}")

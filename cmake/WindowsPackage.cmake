# What a Windows user downloads, from the Windows build (packaging/CMakeLists.txt includes this):
# beside the programs the DLLs they import (Qt, SQLite, libpq, the compiler's runtime), the Qt
# plugins of the window system and its style, the window's font, the unit's files, both help
# files, the licence texts and a short read-me. The target windows-package installs all that
# into a folder, zips it (build-win/vxi11-updater-<version>-win64.zip) and makes an installer of
# it with Debian's nsis (build-win/vxi11-updater-<version>-win64-setup.exe).
set(libraries "${UPDATER_WINDOWS_LIBRARIES}")
install(FILES ${libraries}/bin/Qt6Core.dll ${libraries}/bin/Qt6Gui.dll ${libraries}/bin/Qt6Widgets.dll
              ${libraries}/bin/sqlite3.dll ${libraries}/bin/libpq.dll ${UPDATER_WINDOWS_RUNTIME_DLLS}
              /usr/x86_64-w64-mingw32/lib/zlib1.dll  # Qt's zlib (libz-mingw-w64)
        DESTINATION .)
install(FILES ${libraries}/plugins/platforms/qwindows.dll DESTINATION platforms)
install(FILES ${libraries}/plugins/styles/qwindowsvistastyle.dll DESTINATION styles)
# The pictures of the window are PNG, built into the program: no image format plugin.

# The window is laid out for Liberation Sans (Debian package fonts-liberation); the program
# loads the fonts of this folder at start.
set(UPDATER_FONT_FOLDER /usr/share/fonts/truetype/liberation CACHE PATH
    "Folder of the Liberation Sans font files shipped with the Windows programs")
foreach(face Regular Bold Italic BoldItalic)
  install(FILES ${UPDATER_FONT_FOLDER}/LiberationSans-${face}.ttf DESTINATION fonts)
endforeach()
install(FILES /usr/share/doc/fonts-liberation/copyright DESTINATION licences
        RENAME Liberation-fonts.txt)

install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/copyright DESTINATION licences RENAME vxi11-updater.txt)
install(FILES ${libraries}/qt-licence-LGPL-3.0.txt DESTINATION licences RENAME Qt-LGPL-3.0.txt)
install(FILES ${libraries}/sqlite-licence.md DESTINATION licences RENAME SQLite.txt)
install(FILES ${libraries}/libpq-licence.txt DESTINATION licences RENAME libpq.txt)
# The compiler's runtime DLLs (GCC's runtime library exception) and winpthreads.
install(FILES /usr/share/doc/mingw-w64-common/copyright DESTINATION licences
        RENAME mingw-w64.txt)
install(FILES /usr/share/doc/libz-mingw-w64/copyright DESTINATION licences RENAME zlib.txt)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/windows/README.txt.in
               ${CMAKE_CURRENT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION .)

set(UPDATER_WINDOWS_PACKAGE_NAME vxi11-updater-${PROJECT_VERSION}-win64 CACHE INTERNAL "")
set(package_folder ${CMAKE_BINARY_DIR}/package/${UPDATER_WINDOWS_PACKAGE_NAME})
set(UPDATER_WINDOWS_ZIP ${CMAKE_BINARY_DIR}/${UPDATER_WINDOWS_PACKAGE_NAME}.zip CACHE INTERNAL "")
set(UPDATER_WINDOWS_INSTALLER ${CMAKE_BINARY_DIR}/${UPDATER_WINDOWS_PACKAGE_NAME}-setup.exe
    CACHE INTERNAL "")
find_program(MAKENSIS makensis DOC "The installer compiler (Debian package nsis)")
add_custom_target(windows-package
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/package
  COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${package_folder} --strip
  COMMAND ${CMAKE_COMMAND} -DFOLDER=${package_folder}
          -DOUTPUT=${CMAKE_BINARY_DIR}/package/uninstall-list.nsh
          -P ${PROJECT_SOURCE_DIR}/cmake/windows-uninstall-list.cmake
  COMMAND ${CMAKE_COMMAND} -E rm -f ${UPDATER_WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/package
          ${CMAKE_COMMAND} -E tar cf ${UPDATER_WINDOWS_ZIP} --format=zip ${UPDATER_WINDOWS_PACKAGE_NAME}
  COMMAND ${MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DSOURCE=${package_folder}
          -DOUTFILE=${UPDATER_WINDOWS_INSTALLER} ${CMAKE_CURRENT_SOURCE_DIR}/windows/installer.nsi
  DEPENDS update6210 update6210-cli vxi11-tool unit6210-sim mkimage help_files unit_files
  COMMENT "The Windows zip and installer"
  VERBATIM)

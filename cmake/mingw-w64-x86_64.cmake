# Cross build for 64-bit Windows with Debian's mingw-w64 (POSIX thread model, for std::thread).
# The tests run through wine (cmake/wine-run.sh) with a wine prefix of their own in the build
# folder.
#
# With the libraries for Windows built (scripts/windows-libraries.sh: Qt, SQLite and libpq from
# Debian's sources, in a folder of the user's cache), every program is built, against those
# DLLs; the mingw runtime is a DLL too (libstdc++-6.dll beside Qt's), and wine finds the DLLs
# through the build's wine-dll-path file. Without them only the Qt-free parts can be built
# (UPDATER_BUILD_GUI=OFF), each program linked statically.
#
#   cmake --preset windows     (CMakePresets.json; the same as:)
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# UPDATER_WINDOWS_LIBRARIES names another folder of those libraries.
set(UPDATER_WINDOWS_LIBRARIES "$ENV{UPDATER_WINDOWS_LIBRARIES}")
if(NOT UPDATER_WINDOWS_LIBRARIES)
  execute_process(COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/../scripts/windows-libraries.sh" --folder
                  OUTPUT_VARIABLE UPDATER_WINDOWS_LIBRARIES OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
# Inside try_compile() too.
set(ENV{UPDATER_WINDOWS_LIBRARIES} "${UPDATER_WINDOWS_LIBRARIES}")

set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;${CMAKE_BINARY_DIR}/wine-prefix")
# zlib (libz-mingw-w64-dev) as a static library, not its DLL's import library.
set(ZLIB_USE_STATIC_LIBS ON)

if(EXISTS "${UPDATER_WINDOWS_LIBRARIES}/complete")
  # Qt's own toolchain file loads the one Qt was built with (the same compilers) and finds the
  # host's Qt tools.
  include("${UPDATER_WINDOWS_LIBRARIES}/lib/cmake/Qt6/qt.toolchain.cmake")
  # The DLLs beside the programs: the libraries' and the compiler's runtime.
  set(UPDATER_WINDOWS_RUNTIME_DLLS "")
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND x86_64-w64-mingw32-g++-posix -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(path "${path}" REALPATH)
    list(APPEND UPDATER_WINDOWS_RUNTIME_DLLS "${path}")
  endforeach()
  set(UPDATER_WINDOWS_DLL_FOLDERS "${UPDATER_WINDOWS_LIBRARIES}/bin")
  foreach(path IN LISTS UPDATER_WINDOWS_RUNTIME_DLLS)
    get_filename_component(folder "${path}" DIRECTORY)
    list(APPEND UPDATER_WINDOWS_DLL_FOLDERS "${folder}")
  endforeach()
  list(REMOVE_DUPLICATES UPDATER_WINDOWS_DLL_FOLDERS)
  # Wine's search path for the build's programs (wine-run.sh reads it): Windows paths, ';'.
  list(TRANSFORM UPDATER_WINDOWS_DLL_FOLDERS PREPEND "Z:" OUTPUT_VARIABLE wine_path)
  string(REPLACE "/" "\\" wine_path "${wine_path}")
  file(WRITE "${CMAKE_BINARY_DIR}/wine-dll-path" "${wine_path}\n")
  return()
endif()
if(NOT DEFINED UPDATER_BUILD_GUI OR UPDATER_BUILD_GUI)
  message(FATAL_ERROR "The libraries for Windows are not built yet in ${UPDATER_WINDOWS_LIBRARIES}: "
                      "run scripts/windows-libraries.sh once (about 7 minutes on 8 cores, 22 on 2), "
                      "or configure with -DUPDATER_BUILD_GUI=OFF for the Qt-free parts alone.")
endif()

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

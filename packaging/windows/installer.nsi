; The Windows installer of the 6210 updater, made with makensis from the folder the zip holds:
;   makensis -DVERSION=1.0 -DSOURCE=<folder> -DOUTFILE=<setup.exe> installer.nsi
; Installs for the current user (no administrator rights) into
; %LOCALAPPDATA%\Programs\vxi11-updater, with a Start-menu entry that starts the window in
; the unit files' folder, and an uninstaller that removes every file it installed.
; Silent: setup.exe /S [/D=<folder>], uninstall.exe /S.
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define APP "vxi11-updater"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"

Name "6210 firmware updater ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP}"
InstallDirRegKey HKCU "Software\${APP}" "InstallDir"
ShowInstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Install"
  SetOutPath "$INSTDIR"
  File /r "${SOURCE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKCU "Software\${APP}" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "6210 firmware updater"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; The shortcut's working folder is the output folder when it is made.
  SetOutPath "$INSTDIR\unit-files"
  CreateDirectory "$SMPROGRAMS\6210 firmware updater"
  CreateShortCut "$SMPROGRAMS\6210 firmware updater\6210 firmware updater.lnk" \
    "$INSTDIR\update6210.exe" "" "$INSTDIR\update6210.exe" 0
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\6210 firmware updater\6210 firmware updater.lnk"
  RMDir "$SMPROGRAMS\6210 firmware updater"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\${APP}"
  ; Only what was installed: the folder goes once it is empty.
  !include "${SOURCE}\..\uninstall-list.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd

; The Windows installer (NSIS 3, 64-bit): the application with tarn-ctl beside it in
; Program Files\Tarn\Tarn2260ZAR, a Start-menu shortcut, and an uninstaller registered under
; Add/Remove Programs. /S installs and uninstalls silently. The uninstaller removes the program files
; only: the user's settings and label files (%APPDATA%\Tarn\Tarn2260ZARapp) stay.
; Built by scripts/package-windows, which defines VERSION, BIN (the built programs), ICON and OUTFILE.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!define PRODUCT "Tarn 2260 ZAR"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarn2260ZAR"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$PROGRAMFILES64\Tarn\Tarn2260ZAR"
RequestExecutionLevel admin
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "Tarn"
VIAddVersionKey "FileDescription" "${PRODUCT} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Tarn"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${BIN}\Tarn2260ZAR.exe"
  File "${BIN}\tarn-ctl.exe"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  CreateDirectory "$SMPROGRAMS\Tarn"
  CreateShortcut "$SMPROGRAMS\Tarn\${PRODUCT}.lnk" "$INSTDIR\Tarn2260ZAR.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Tarn"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Tarn2260ZAR.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$INSTDIR\Tarn2260ZAR.exe"
  Delete "$INSTDIR\tarn-ctl.exe"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$INSTDIR\.."   ; Program Files\Tarn, when nothing else of the maker's is there

  Delete "$SMPROGRAMS\Tarn\${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\Tarn"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

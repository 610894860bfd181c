; The draw3d installer: per user (no administrator rights), into the user's
; own programs folder; optionally on the user's PATH. Silent with /S, which
; takes /PATH to add the command to PATH and /D=FOLDER (last) to choose the
; folder. Defined by the build: VERSION, OUTFILE, LICENSE, FILES and UNFILES
; (the lines that install and remove each file), SHELL_DLL when the Explorer
; thumbnail handler is built.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include StrFunc.nsh
!include WinMessages.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\draw3d"
!define OWN_KEY "Software\draw3d"
; Longer PATH values than this are left alone rather than cut short.
!define LONGEST_PATH 1000

${StrStr}
${UnStrRep}

Name "draw3d ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\draw3d"
InstallDirRegKey HKCU "${OWN_KEY}" "InstallDir"

!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "draw3d" SectionMain
    SectionIn RO
    !include "${FILES}"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    WriteRegStr HKCU "${OWN_KEY}" "InstallDir" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "draw3d ${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section /o "Add draw3d to PATH" SectionPath
    ReadRegStr $0 HKCU "Environment" "Path"
    StrLen $1 $0
    ${If} $1 > ${LONGEST_PATH}
        DetailPrint "PATH is too long to change here; add $INSTDIR\bin to it by hand"
        Return
    ${EndIf}
    ${StrStr} $2 ";$0;" ";$INSTDIR\bin;"
    ${If} $2 != ""
        Return
    ${EndIf}
    ${If} $0 == ""
        WriteRegExpandStr HKCU "Environment" "Path" "$INSTDIR\bin"
    ${Else}
        WriteRegExpandStr HKCU "Environment" "Path" "$0;$INSTDIR\bin"
    ${EndIf}
    WriteRegDWORD HKCU "${OWN_KEY}" "AddedToPath" 1
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
SectionEnd

!ifdef SHELL_DLL
Section "Thumbnails of designs in Explorer" SectionShell
    SetOutPath "$INSTDIR\bin"
    File "${SHELL_DLL}"
    ExecWait '"$SYSDIR\regsvr32.exe" /s "$INSTDIR\bin\draw3d-shell.dll"' $0
    ${If} $0 == 0
        WriteRegDWORD HKCU "${OWN_KEY}" "ShellRegistered" 1
    ${Else}
        DetailPrint "The thumbnail handler could not be registered"
    ${EndIf}
SectionEnd
!endif

Function .onInit
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/PATH" $1
    ${IfNot} ${Errors}
        SectionSetFlags ${SectionPath} ${SF_SELECTED}
    ${EndIf}
FunctionEnd

Section "Uninstall"
    ReadRegDWORD $0 HKCU "${OWN_KEY}" "ShellRegistered"
    ${If} $0 == 1
        ExecWait '"$SYSDIR\regsvr32.exe" /s /u "$INSTDIR\bin\draw3d-shell.dll"'
    ${EndIf}
    Delete /REBOOTOK "$INSTDIR\bin\draw3d-shell.dll"

    ReadRegDWORD $0 HKCU "${OWN_KEY}" "AddedToPath"
    ReadRegStr $1 HKCU "Environment" "Path"
    StrLen $2 $1
    ${If} $0 == 1
    ${AndIf} $2 <= ${LONGEST_PATH}
        ${UnStrRep} $1 ";$1;" ";$INSTDIR\bin;" ";"
        ; Without the semicolons put around it.
        StrCpy $1 $1 "" 1
        StrCpy $1 $1 -1
        ${If} $1 == ""
            DeleteRegValue HKCU "Environment" "Path"
        ${Else}
            WriteRegExpandStr HKCU "Environment" "Path" "$1"
        ${EndIf}
        SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
    ${EndIf}

    !include "${UNFILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    DeleteRegKey HKCU "${OWN_KEY}"
SectionEnd

; The Windows installer of servoprog (make windows-installer): servoprog.exe
; and servoctl.exe under Program Files, a Start-menu folder, an uninstaller in
; Windows' list of programs, and on request servoctl on the system PATH.
;
;   makensis -DVERSION=0.1.0 -DPUBLISHER=... -DHOMEPAGE=... -DSTAGE=<folder with the files>
;            -DICON=servoprog.ico -DOUTFILE=servoprog-0.1.0-setup.exe servoprog.nsi
;
; Silent use:  servoprog-<version>-setup.exe /S [/PATH] [/D=C:\folder]
;   /PATH puts the install folder on the system PATH (the check box on the
;   components page); /D must come last and takes no quotes.
; Uninstall:   uninstall.exe in the install folder, also silently with /S.

; A 64-bit installer, like the programs: it needs no 32-bit subsystem (which
; wine, for one, may lack) and sees the 64-bit registry and Program Files.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "WinMessages.nsh"

!define PRODUCT "servoprog"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define PRODUCT_KEY "Software\${PRODUCT}"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${PRODUCT_KEY}" "InstallDir"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright ${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\servoprog.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start servoprog"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "servoprog and servoctl" SecPrograms
    SectionIn RO
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File "${STAGE}/servoprog.exe"
    File "${STAGE}/servoctl.exe"
    File "${STAGE}/LICENSE-fonts.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateDirectory "$SMPROGRAMS\${PRODUCT}"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\servoprog.lnk" "$INSTDIR\servoprog.exe"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\Uninstall servoprog.lnk" "$INSTDIR\uninstall.exe"

    WriteRegStr HKLM "${PRODUCT_KEY}" "InstallDir" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\servoprog.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "Put servoctl on the PATH" SecPath
    ; PATH is read and written whole; NSIS strings hold 1023 characters, so a
    ; longer PATH is left alone rather than cut short.
    ClearErrors
    ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
    ${If} ${Errors}
    ${OrIf} $0 == ""
        DetailPrint "The system PATH could not be read; it was not changed."
        Return
    ${EndIf}
    Push $0
    Push "$INSTDIR"
    Call PathWithout
    Pop $1
    ${If} $1 != $0
        DetailPrint "$INSTDIR is on the PATH already."  ; put there by someone else: left to them
        Return
    ${EndIf}
    ; A string at the limit may have been cut: count the parts.
    StrLen $2 $0
    StrLen $3 "$INSTDIR"
    IntOp $2 $2 + $3
    IntOp $2 $2 + 1  ; the ;
    ${If} $2 >= ${NSIS_MAX_STRLEN}
        DetailPrint "The system PATH is too long to be changed safely; add $INSTDIR to it by hand."
        Return
    ${EndIf}
    WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$0;$INSTDIR"
    WriteRegDWORD HKLM "${PRODUCT_KEY}" "OnPath" 1
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
SectionEnd

LangString DESC_Programs ${LANG_ENGLISH} "The window (servoprog), the command line (servoctl), Start-menu entries and the uninstaller."
LangString DESC_Path ${LANG_ENGLISH} "Lets a command prompt run servoctl from any folder."
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecPrograms} $(DESC_Programs)
    !insertmacro MUI_DESCRIPTION_TEXT ${SecPath} $(DESC_Path)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/PATH" $1
    ${IfNot} ${Errors}
        SectionSetFlags ${SecPath} ${SF_SELECTED}
    ${EndIf}
FunctionEnd

; PATH WITHOUT DIR: the ;-separated list without its entries equal to DIR
; (in any letter case, with or without a trailing \). Stack in: PATH, DIR
; (DIR on top); out: the list.
!macro PATH_WITHOUT un
Function ${un}PathWithout
    Exch $1      ; DIR
    Exch
    Exch $0      ; PATH
    Push $2      ; the list being built
    Push $3      ; the entry being read
    Push $4      ; one character
    Push $5      ; index
    StrCpy $2 ""
    StrCpy $3 ""
    StrCpy $5 0
    ${Do}
        StrCpy $4 $0 1 $5
        ${If} $4 == ";"
        ${OrIf} $4 == ""
            ${If} $3 != ""
            ${AndIf} $3 != $1
            ${AndIf} $3 != "$1\"
                ${If} $2 == ""
                    StrCpy $2 $3
                ${Else}
                    StrCpy $2 "$2;$3"
                ${EndIf}
            ${EndIf}
            StrCpy $3 ""
            ${IfThen} $4 == "" ${|} ${ExitDo} ${|}
        ${Else}
            StrCpy $3 "$3$4"
        ${EndIf}
        IntOp $5 $5 + 1
    ${Loop}
    StrCpy $1 $2     ; the result
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Pop $0
    Exch $1          ; $1 as it was; the result on the stack
FunctionEnd
!macroend
!insertmacro PATH_WITHOUT ""
!insertmacro PATH_WITHOUT "un."

Section "Uninstall"
    SetShellVarContext all
    ReadRegDWORD $0 HKLM "${PRODUCT_KEY}" "OnPath"
    ${If} $0 == 1
        ClearErrors
        ReadRegStr $1 HKLM "${ENVIRONMENT_KEY}" "Path"
        ${IfNot} ${Errors}
        ${AndIf} $1 != ""
            Push $1
            Push "$INSTDIR"
            Call un.PathWithout
            Pop $2
            ${If} $2 != $1
                WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" $2
                SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
            ${EndIf}
        ${EndIf}
    ${EndIf}

    Delete "$INSTDIR\servoprog.exe"
    Delete "$INSTDIR\servoctl.exe"
    Delete "$INSTDIR\LICENSE-fonts.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${PRODUCT}\servoprog.lnk"
    Delete "$SMPROGRAMS\${PRODUCT}\Uninstall servoprog.lnk"
    RMDir "$SMPROGRAMS\${PRODUCT}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegKey HKLM "${PRODUCT_KEY}"
SectionEnd

; Quillmere's installer for 64-bit Windows, made with NSIS from a staged install folder:
;
;   makensis -DVERSION=0.1.0 -DSTAGE=/path/to/stage -DOUTFILE=/path/to/setup.exe \
;            -DICON=/path/to/quillmere.ico -DFILES=/path/to/files.nsh \
;            -DREMOVALS=/path/to/removals.nsh -DSUPPORT=/path/to/quillmere-setup-support.exe \
;            installer.nsi
;
; FILES and REMOVALS (written by scripts/windows/build.sh from the staged folder) install
; and remove exactly the staged files, so the uninstaller removes what was installed and
; nothing else. Quillmere is installed for the current user, without administrator rights,
; in %LOCALAPPDATA%\Programs\Quillmere, with a Start-menu entry for the window. The
; programs' folder goes on the user's PATH only when asked ("Command line on PATH", or
; /AddToPath in a silent install: setup.exe /S /AddToPath).
;
; SUPPORT (src/setup_support/) does what NSIS's own instructions cannot do safely: NSIS's
; strings hold 1,024 characters, and a longer PATH was cut or lost when they edited it. The
; installer and the uninstaller each carry it and run it from their plug-ins folder, which
; is removed when they end; it is not installed, so it is neither on the PATH nor left in
; the programs' folder, and each uninstaller runs the very one it was made with.
;
; Neither changes anything while a program of the installation runs (quillmere.exe,
; quillmere-convert.exe or quillmere-reader.exe from its bin folder): they ask to close it,
; or, silent, stop with exit code 2. The uninstaller removes the files, the Start-menu entry,
; the PATH entry it added, its registration and the folders the installer created (each
; only if empty), and keeps its registration while any installed file is left (exit code 3):
; it can then be run again. It runs from its own folder when started as registered, with
; _?=, so that the caller gets its exit code; its own file and its folders are removed once
; it has ended. Exit codes: 0 done; 2 nothing done, a program runs; 3 installed or removed,
; but not wholly (the PATH left as it was, or files in use), said on the standard error
; stream of a silent run and in a message otherwise.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true
ManifestSupportedOS Win10

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include TextFunc.nsh
!include WordFunc.nsh

!define PRODUCT "Quillmere"
!define UNINSTALL_LIST "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define UNINSTALL_KEY "${UNINSTALL_LIST}\Quillmere"
!define SUPPORT_PROGRAM "$PLUGINSDIR\quillmere-setup-support.exe"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey "LegalCopyright" "GPL-3.0-or-later"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\bin\quillmere.exe"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The first installed file that could not be removed, if any.
Var remaining

; ---- What the installer and the uninstaller share ---------------------------------------

!macro SHARED_FUNCTIONS un
; Tells the user of what could not be done (the text on the stack): in the details and a
; message when the window shows; on the standard error stream, if there is one, in a silent
; run, where no message can be answered.
Function ${un}Tell
    Exch $0
    Push $1
    Push $2
    Push $3
    Push $4
    DetailPrint "$0"
    ${If} ${Silent}
        System::Call 'kernel32::GetStdHandle(i -12) p .r1'
        ${If} $1 != 0
        ${AndIf} $1 != -1
            StrCpy $0 "$0$\r$\n"
            ; In UTF-8, which the file or pipe it goes to is read in.
            System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w r0, i -1, p 0, i 0, p 0, p 0) i .r2'
            System::Alloc $2
            Pop $3
            System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w r0, i -1, p r3, i r2, p 0, p 0)'
            IntOp $2 $2 - 1
            System::Call 'kernel32::WriteFile(p r1, p r3, i r2, *i .r4, p 0)'
            System::Free $3
        ${EndIf}
    ${Else}
        MessageBox MB_OK|MB_ICONEXCLAMATION "$0"
    ${EndIf}
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

; Runs the support program with the arguments on the stack; leaves its exit code in $0 and
; what it printed, without the line's end, in $1. A start that fails is tried again, twice,
; 100 and 200 ms later, as Windows (and Wine on a busy machine) now and then fails one.
Function ${un}RunSupport
    Exch $2
    Push $3
    StrCpy $3 100
    ${Do}
        nsExec::ExecToStack '"${SUPPORT_PROGRAM}" $2'
        Pop $0
        Pop $1
        ${If} $0 != "error"
        ${OrIf} $3 > 200
            ${Break}
        ${EndIf}
        Sleep $3
        IntOp $3 $3 * 2
    ${Loop}
    ${If} $0 == "error"
        StrCpy $1 "quillmere-setup-support.exe, which does it, cannot be started"
    ${EndIf}
    ${TrimNewLines} "$1" $1
    Pop $3
    Pop $2
FunctionEnd

; Goes on once no program of the installation in $INSTDIR runs. Asks to close them when the
; window shows (Retry, or Cancel to stop); stops at once, with exit code 2, in a silent run.
Function ${un}WaitForClosedPrograms
    check:
    Push 'running "$INSTDIR\bin\quillmere.exe" "$INSTDIR\bin\quillmere-convert.exe" "$INSTDIR\bin\quillmere-reader.exe"'
    Call ${un}RunSupport
    StrCmp $0 0 done
    ${If} $0 != 1
        Push "It cannot be told whether ${PRODUCT} runs: $1"
        Call ${un}Tell
        SetErrorLevel 2
        Abort
    ${EndIf}
    ; One program a line.
    ${WordReplace} "$1" "$\r$\n" ", " "+" $1
    ${If} ${Silent}
        Push "${PRODUCT} runs from $INSTDIR ($1): close it, then run this again. Nothing was changed."
        Call ${un}Tell
        SetErrorLevel 2
        Abort
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} runs from $INSTDIR ($1).$\r$\n$\r$\nClose it, then choose Retry; or Cancel to change nothing." IDRETRY check
    SetErrorLevel 2
    Abort
    done:
FunctionEnd
!macroend

!insertmacro SHARED_FUNCTIONS ""
!insertmacro SHARED_FUNCTIONS "un."

; ---- Installing -------------------------------------------------------------------------

; $0: the highest folder of $INSTDIR that does not exist yet, which the installation creates
; with everything below it; empty when $INSTDIR exists.
Function FirstMissingFolder
    Push $1
    StrCpy $0 ""
    StrCpy $1 "$INSTDIR"
    ${DoUntil} $1 == ""
        ${If} ${FileExists} "$1\*.*"
            ${Break}
        ${EndIf}
        StrCpy $0 "$1"
        ${GetParent} "$1" $1
    ${Loop}
    Pop $1
FunctionEnd

Section "Quillmere" section_program
    SectionIn RO
    SetShellVarContext current
    InitPluginsDir
    File "/oname=${SUPPORT_PROGRAM}" "${SUPPORT}"
    Call WaitForClosedPrograms

    ; What the uninstaller may remove besides the files: the folders this installation
    ; creates, and the list of installed programs' key when there is none yet. An
    ; installation over another in the same folder keeps what the first one recorded.
    ClearErrors
    ReadRegStr $2 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} ${Errors}
        StrCpy $3 0
        ClearErrors
        EnumRegKey $4 HKCU "${UNINSTALL_LIST}" 0
        ${If} ${Errors}
            StrCpy $3 1
        ${EndIf}
        WriteRegDWORD HKCU "${UNINSTALL_KEY}" "CreatedUninstallList" $3
    ${EndIf}
    ${If} $2 != "$INSTDIR"
        Call FirstMissingFolder
        ${If} $0 == ""
            DeleteRegValue HKCU "${UNINSTALL_KEY}" "CreatedFolder"
        ${Else}
            WriteRegStr HKCU "${UNINSTALL_KEY}" "CreatedFolder" "$0"
        ${EndIf}
    ${EndIf}

    SetOutPath "$INSTDIR"
    !include "${FILES}"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\bin\quillmere.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bin\quillmere.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" _?=$INSTDIR'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "Command line on PATH" section_path
    Push 'add-to-path "$INSTDIR\bin"'
    Call RunSupport
    ${Switch} $0
        ${Case} 0
            DetailPrint "Added $INSTDIR\bin to the PATH"
            WriteRegDWORD HKCU "${UNINSTALL_KEY}" "AddedToPath" 1
            ${Break}
        ${Case} 2
            DetailPrint "Added $INSTDIR\bin to the PATH, which was empty"
            WriteRegDWORD HKCU "${UNINSTALL_KEY}" "AddedToPath" 1
            WriteRegDWORD HKCU "${UNINSTALL_KEY}" "CreatedPath" 1
            ${Break}
        ${Case} 1
            ; There before, put by the user or by an installation this one replaces: only
            ; what the latter recorded has the uninstaller take it out.
            DetailPrint "$INSTDIR\bin is on the PATH already"
            ${Break}
        ${Default}
            Push "${PRODUCT} is installed, but $INSTDIR\bin was not put on the PATH, which is as it was: $1."
            Call Tell
            SetErrorLevel 3
    ${EndSwitch}
SectionEnd

LangString description_program ${LANG_ENGLISH} "The window, the command-line converter quillmere-convert and the reader program they start."
LangString description_path ${LANG_ENGLISH} "Lets a command prompt run quillmere-convert by its name."
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${section_program} $(description_program)
    !insertmacro MUI_DESCRIPTION_TEXT ${section_path} $(description_path)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/AddToPath" $1
    ${IfNot} ${Errors}
        SectionSetFlags ${section_path} ${SF_SELECTED}
    ${EndIf}
FunctionEnd

; ---- Uninstalling -----------------------------------------------------------------------

; Deletes an installed file (build.sh writes one line of REMOVALS a file); one that stays,
; held by a program, keeps the registration.
!macro RemoveInstalledFile file
    Delete "${file}"
    IfFileExists "${file}" 0 +3
    StrCmp $remaining "" 0 +2
    StrCpy $remaining "${file}"
!macroend

Section "Uninstall"
    SetShellVarContext current
    InitPluginsDir
    File "/oname=${SUPPORT_PROGRAM}" "${SUPPORT}"
    Call un.WaitForClosedPrograms

    StrCpy $remaining ""
    !include "${REMOVALS}"
    ${If} $remaining != ""
        Push "${PRODUCT} is not wholly removed: $remaining and perhaps other files are in use. Close what uses them, then run the uninstaller again."
        Call un.Tell
        SetErrorLevel 3
        Abort
    ${EndIf}

    ; What cannot be removed while the uninstaller runs (its own file, the folder it runs
    ; from, and the folders above that) is removed once it has ended; the removal is set up
    ; before the registration goes, so that a failure keeps it.
    System::Call 'kernel32::GetCurrentProcessId() i .r5'
    StrCpy $6 '--file "$INSTDIR\uninstall.exe"'
    ReadRegStr $7 HKCU "${UNINSTALL_KEY}" "CreatedFolder"
    ${If} $7 != ""
        StrCpy $6 '$6 --folder-and-parents "$INSTDIR" "$7"'
    ${EndIf}
    ; Started without _?=, the uninstaller runs from NSIS's copy in %TEMP%\~nsu*.tmp, which
    ; NSIS leaves there (it asks Windows to delete it at the next start, which a user
    ; without administrator rights may not ask).
    ${GetParent} "$EXEDIR" $8
    ${GetFileName} "$EXEDIR" $9
    StrCpy $9 $9 4
    ${If} $EXEDIR != $INSTDIR
    ${AndIf} $8 == $TEMP
    ${AndIf} $9 == "~nsu"
        StrCpy $6 '$6 --file "$EXEPATH" --folder "$EXEDIR"'
    ${EndIf}
    Push "remove-after-exit $5 $6"
    Call un.RunSupport
    ${If} $0 != 0
        Push "${PRODUCT} is not wholly removed: $INSTDIR\uninstall.exe cannot be removed once the uninstaller ends: $1"
        Call un.Tell
        SetErrorLevel 3
        Abort
    ${EndIf}

    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "AddedToPath"
    ${If} $0 == 1
        ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "CreatedPath"
        StrCpy $2 ""
        ${If} $0 == 1
            StrCpy $2 " --delete-if-empty"
        ${EndIf}
        Push 'remove-from-path "$INSTDIR\bin"$2'
        Call un.RunSupport
        ${If} $0 != 0
        ${AndIf} $0 != 1
        ${AndIf} $0 != 2
            Push "$INSTDIR\bin was left on the PATH, which is as it was: $1."
            Call un.Tell
            SetErrorLevel 3
        ${EndIf}
    ${EndIf}
    ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "CreatedUninstallList"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ${If} $0 == 1
        DeleteRegKey /ifempty HKCU "${UNINSTALL_LIST}"
    ${EndIf}
SectionEnd

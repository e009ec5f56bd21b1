; The Windows installer of 知行题苑, built by scripts/make-windows-installer.sh
; (makensis -INPUTCHARSET UTF8 with the defines below).
;
; A learner installs without administrator rights into
; %LOCALAPPDATA%\Programs\Lorvane; started as administrator it installs for
; every user into Program Files (/CURRENTUSER keeps it per user). Either way
; it adds the shortcuts 知行题苑 to the Start menu and the desktop and an
; entry in "Apps & features". The uninstaller removes exactly the files the
; installer put there and keeps the learner's own data (%APPDATA%\Lorvane)
; unless the learner ticks it, or gives /REMOVEDATA to a silent uninstall.
;
; Silent use: setup.exe /S [/CURRENTUSER] [/D=C:\some folder]   (/D= last, unquoted)
;             uninstall.exe /S [/REMOVEDATA]
;
; Defines: VERSION (x.y.z), DIST (the folder with lorvane.exe, Menu\ and
; Data\), OUTFILE, ICON (the program's .ico), FILES_NSH (made by the script:
; the macros RemoveShippedFiles, which deletes what DIST holds at its top
; level, and nothing else).

!ifndef VERSION | DIST | OUTFILE | ICON | FILES_NSH
  !error "VERSION, DIST, OUTFILE, ICON and FILES_NSH must be defined"
!endif

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
ManifestSupportedOS all
RequestExecutionLevel user

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include ${FILES_NSH}

!define PRODUCT "知行题苑"
!define PUBLISHER "知行题苑开发组"
!define EXE "lorvane.exe"
!define UNINSTALLER "uninstall.exe"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lorvane"
; The learner's data folder, below the roaming application data of the user.
!define DATA_FOLDER "Lorvane"

Name "${PRODUCT}"
Caption "${PRODUCT} ${VERSION} 安装"
UninstallCaption "卸载 ${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
; No InstallDir: .onInit picks the folder for the kind of install, unless /D= gave one.

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"

; 1 when installed for every user (HKLM, Program Files, the common shortcuts).
Var AllUsers

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_UNABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!define MUI_FINISHPAGE_RUN_TEXT "现在启动 ${PRODUCT}"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_PAGE_HEADER_TEXT "选择卸载内容"
!define MUI_PAGE_HEADER_SUBTEXT "程序文件总会删除；学习记录只有勾选时才删除。"
!define MUI_COMPONENTSPAGE_TEXT_TOP "你的做题记录、收藏、笔记和设置保存在 %APPDATA%\Lorvane。不勾选时它们会保留，重新安装后可以继续使用。"
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"

VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "© ${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"

; A running program keeps its files: installing over it or removing it
; waits until the learner has ended it (silent: gives up at once).
!macro DefineEnsureNotRunning UN
Function ${UN}EnsureNotRunning
  ${IfNot} ${FileExists} "$INSTDIR\${EXE}"
    Return
  ${EndIf}
  ${Do}
    ClearErrors
    ; Windows refuses to open a running program file for writing.
    FileOpen $R0 "$INSTDIR\${EXE}" a
    ${IfNot} ${Errors}
      FileClose $R0
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} 正在运行。请先点主界面上的“退出”关闭它，再点“重试”。" /SD IDCANCEL IDRETRY +2
    Abort
  ${Loop}
FunctionEnd
!macroend
!insertmacro DefineEnsureNotRunning ""
!insertmacro DefineEnsureNotRunning "un."

; ---------------------------------------------------------------- installer

Function .onInit
  StrCpy $AllUsers 0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/CURRENTUSER" $1
  ${If} ${Errors}
    UserInfo::GetAccountType
    Pop $1
    ${If} $1 == "Admin"
      StrCpy $AllUsers 1
    ${EndIf}
  ${EndIf}
  ${If} $AllUsers == 1
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
  ; /D= has already set $INSTDIR; otherwise the folder of an earlier
  ; install of the same kind, else the usual one.
  ${If} $INSTDIR == ""
    ${If} $AllUsers == 1
      ReadRegStr $INSTDIR HKLM "${UNINST_KEY}" "InstallLocation"
    ${Else}
      ReadRegStr $INSTDIR HKCU "${UNINST_KEY}" "InstallLocation"
    ${EndIf}
  ${EndIf}
  ${If} $INSTDIR == ""
    ${If} $AllUsers == 1
      StrCpy $INSTDIR "$PROGRAMFILES64\Lorvane"
    ${Else}
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\Lorvane"
    ${EndIf}
  ${EndIf}
FunctionEnd

!macro WriteUninstallEntry ROOT
  WriteRegStr ${ROOT} "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr ${ROOT} "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr ${ROOT} "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr ${ROOT} "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr ${ROOT} "${UNINST_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr ${ROOT} "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegStr ${ROOT} "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD ${ROOT} "${UNINST_KEY}" "EstimatedSize" $0
  WriteRegDWORD ${ROOT} "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD ${ROOT} "${UNINST_KEY}" "NoRepair" 1
!macroend

Section "${PRODUCT}" SecProgram
  SectionIn RO
  Call EnsureNotRunning
  SetOutPath "$INSTDIR"
  ; Files of an earlier version that this one no longer has must not stay;
  ; a folder without the program is not an earlier install, and keeps all.
  ${If} ${FileExists} "$INSTDIR\${EXE}"
    !insertmacro RemoveShippedFiles
  ${EndIf}
  SetOverwrite on
  File /r "${DIST}/*"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  ; Shortcuts start in the program's folder and show the program's own icon.
  SetOutPath "$INSTDIR"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0 SW_SHOWNORMAL "" "按章节练习、模拟考试、查看做题记录"
  CreateShortCut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0 SW_SHOWNORMAL "" "按章节练习、模拟考试、查看做题记录"

  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  ${If} $AllUsers == 1
    !insertmacro WriteUninstallEntry HKLM
  ${Else}
    !insertmacro WriteUninstallEntry HKCU
  ${EndIf}
SectionEnd

; -------------------------------------------------------------- uninstaller

Section "-un.${PRODUCT}" UnSecProgram
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$DESKTOP\${PRODUCT}.lnk"
  !insertmacro RemoveShippedFiles
  Delete "$INSTDIR\${UNINSTALLER}"
  ; Only an empty folder goes: whatever else the learner put there stays.
  RMDir "$INSTDIR"
  ${If} $AllUsers == 1
    DeleteRegKey HKLM "${UNINST_KEY}"
  ${Else}
    DeleteRegKey HKCU "${UNINST_KEY}"
  ${EndIf}
SectionEnd

Section /o "un.同时删除我的学习记录（%APPDATA%\Lorvane）" UnSecData
  ; The data of the user who uninstalls, also after an install for every user.
  SetShellVarContext current
  RMDir /r "$APPDATA\${DATA_FOLDER}"
  ${If} $AllUsers == 1
    SetShellVarContext all
  ${EndIf}
SectionEnd

Function un.onInit
  ; An install for every user is the one HKLM names with this folder.
  StrCpy $AllUsers 0
  ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} $0 == $INSTDIR
    StrCpy $AllUsers 1
  ${EndIf}
  ${If} $AllUsers == 1
    UserInfo::GetAccountType
    Pop $1
    ${If} $1 != "Admin"
      MessageBox MB_ICONSTOP "${PRODUCT} 是为所有用户安装的，请以管理员身份运行卸载程序。" /SD IDOK
      Abort
    ${EndIf}
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
  Call un.EnsureNotRunning
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVEDATA" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${UnSecData} ${SF_SELECTED}
  ${EndIf}
FunctionEnd

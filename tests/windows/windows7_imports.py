"""Every function that the Windows packages import from a Windows DLL, each checked once
against Windows 7 SP1, with where that fact comes from. tests/windows/windows7_loading_test.py
fails on an import that is not here, by name or by ordinal (an ordinal would be listed as
"#N"), so a new import stays red until someone has checked it and added it with its source.

Where the facts come from (a DLL's entries are grouped by source; the constants below):
- symbols: the function is among the public symbols of that DLL of Windows 7 SP1 (build 7601),
  as the repository tklengyel/vmi-honeymon lists them (commit 31234c9, src/win7_sp1_x86/ and,
  for kernel32, ntdll, msvcrt and uxtheme, of which it has no 32-bit list, src/win7_sp1_x64/).
  A few exports carry another symbol's name: the system call behind a user32 export
  (NtUser<name>), the stub behind a kernel32 export (<name>Stub), or ntdll's Rtl<name>, to
  which kernel32 forwards the export.
- docs: the "Minimum supported client" line of the function's page in Microsoft's
  documentation (learn.microsoft.com), for what the symbol lists do not show.
- nt52: gdi32, of which neither list was to be had: the export table of Windows Server 2003
  (NT 5.2, from which Windows 7's gdi32 descends), as ReactOS reproduces it.
- unverified: not established from any of these; the constant says why.
Wine cannot serve as a source: it exports every function whatever version it reports.
"""

SYMBOLS_X86 = "symbols: Windows 7 SP1 x86, src/win7_sp1_x86/<dll>.h"
SYMBOLS_X86_SYSTEM_CALL = "symbols: Windows 7 SP1 x86, as NtUser<name>, the system call user32 exports under this name"
SYMBOLS_X64 = "symbols: Windows 7 SP1 x64, src/win7_sp1_x64/<dll>.h"
SYMBOLS_X64_STUB = "symbols: Windows 7 SP1 x64, as <name>Stub, the stub kernel32 exports under this name"
SYMBOLS_X64_NTDLL = "symbols: Windows 7 SP1 x64 ntdll, as Rtl<name>, to which kernel32 forwards this export"
DOCS_2000 = 'docs: minimum supported client "Windows 2000 Professional"'
DOCS_XP = 'docs: minimum supported client "Windows XP"'
DOCS_7 = 'docs: minimum supported client "Windows 7"'
# Winsock's pages name two: Vista for desktop programs, 8.1 for Store apps.
DOCS_WINSOCK = 'docs: minimum supported client "Windows 8.1, Windows Vista"'
UNVERIFIED_MSVCRT = ("unverified: in 32-bit msvcrt.dll only, so not in the 64-bit dump, and Microsoft documents "
                     "no minimum client for msvcrt.dll's functions")
NT52_EXPORTS = ("nt52: in the export table of Windows Server 2003's gdi32.dll (NT 5.2), as ReactOS's "
                "win32ss/gdi/gdi32/gdi32.spec reproduces it with its ordinals (the part without -version); "
                "no Windows 7 SP1 dump of gdi32.dll was to be had")
DOCS_ODBC = ('docs: an ODBC function of version 3.0 or earlier ("Version Introduced" on its page); the driver '
             'manager of Windows 7 is version 3.80 ("Upgrading a 3.5 Driver to a 3.8 Driver")')

WINDOWS7_IMPORTS = {
    "advapi32.dll": {
        **dict.fromkeys([
            "AccessCheck", "AllocateAndInitializeSid", "BuildTrusteeWithSidW", "CopySid",
            "DuplicateToken", "FreeSid", "GetEffectiveRightsFromAclW", "GetLengthSid",
            "GetNamedSecurityInfoW", "GetTokenInformation", "LookupAccountSidW", "MapGenericMask",
            "OpenProcessToken", "RegCloseKey", "RegCreateKeyExW", "RegDeleteKeyW",
            "RegDeleteValueW", "RegEnumKeyExW", "RegEnumValueW", "RegFlushKey", "RegOpenKeyExA",
            "RegOpenKeyExW", "RegQueryInfoKeyW", "RegQueryValueExA", "RegQueryValueExW",
            "RegSetValueExW", "SystemFunction036",
        ], SYMBOLS_X86),
    },
    "d3d11.dll": {
        **dict.fromkeys([
            "D3D11CreateDevice",
        ], DOCS_7),
    },
    "dwmapi.dll": {
        **dict.fromkeys([
            "DwmDefWindowProc", "DwmEnableBlurBehindWindow", "DwmExtendFrameIntoClientArea",
            "DwmGetWindowAttribute", "DwmIsCompositionEnabled", "DwmSetWindowAttribute",
        ], SYMBOLS_X86),
    },
    "dxgi.dll": {
        **dict.fromkeys([
            "CreateDXGIFactory1",
        ], DOCS_7),
    },
    "gdi32.dll": {
        **dict.fromkeys([
            "AddFontMemResourceEx", "AddFontResourceExW", "BitBlt", "CombineRgn", "CreateBitmap",
            "CreateCompatibleBitmap", "CreateCompatibleDC", "CreateDCW", "CreateDIBSection",
            "CreateFontIndirectW", "CreateRectRgn", "DeleteDC", "DeleteObject",
            "EnumFontFamiliesExW", "ExtTextOutW", "GdiFlush", "GetBitmapBits",
            "GetCharABCWidthsFloatW", "GetCharABCWidthsW", "GetDIBits", "GetDeviceCaps",
            "GetFontData", "GetGlyphOutlineW", "GetObjectW", "GetOutlineTextMetricsW",
            "GetRegionData", "GetStockObject", "GetTextExtentPoint32W", "GetTextFaceW",
            "GetTextMetricsW", "OffsetRgn", "RemoveFontMemResourceEx", "RemoveFontResourceExW",
            "SelectClipRgn", "SelectObject", "SetBkMode", "SetGraphicsMode", "SetLayout",
            "SetTextAlign", "SetTextColor", "SetWorldTransform",
        ], NT52_EXPORTS),
    },
    "imm32.dll": {
        **dict.fromkeys([
            "ImmAssociateContext", "ImmAssociateContextEx", "ImmGetCompositionStringW",
            "ImmGetContext", "ImmGetDefaultIMEWnd", "ImmGetOpenStatus", "ImmGetVirtualKey",
            "ImmNotifyIME", "ImmReleaseContext", "ImmSetCandidateWindow", "ImmSetCompositionWindow",
        ], SYMBOLS_X86),
    },
    "kernel32.dll": {
        **dict.fromkeys([
            "AddVectoredExceptionHandler", "DeleteCriticalSection", "EnterCriticalSection",
            "InitializeCriticalSection", "LeaveCriticalSection", "RemoveVectoredExceptionHandler",
            "TryEnterCriticalSection",
        ], SYMBOLS_X64_NTDLL),
        **dict.fromkeys([
            "CancelIoEx", "CheckRemoteDebuggerPresent", "CloseHandle", "CompareStringEx",
            "CompareStringW", "ConnectNamedPipe", "CopyFileW", "CreateDirectoryW", "CreateEventA",
            "CreateEventW", "CreateFileMappingW", "CreateFileW", "CreateHardLinkW", "CreateMutexA",
            "CreateMutexW", "CreateNamedPipeW", "CreateProcessW", "CreateSemaphoreA",
            "CreateSemaphoreW", "DeleteFileW", "DeviceIoControl", "DuplicateHandle",
            "ExpandEnvironmentStringsW", "FileTimeToSystemTime", "FindClose",
            "FindCloseChangeNotification", "FindFirstChangeNotificationW", "FindFirstFileExW",
            "FindFirstFileW", "FindFirstVolumeW", "FindNextChangeNotification", "FindNextFileW",
            "FindNextVolumeW", "FindVolumeClose", "FlushFileBuffers", "FormatMessageA",
            "FormatMessageW", "FreeEnvironmentStringsW", "FreeLibrary", "GetCommandLineW",
            "GetComputerNameA", "GetConsoleWindow", "GetCurrencyFormatW", "GetCurrentDirectoryW",
            "GetCurrentProcess", "GetCurrentProcessId", "GetCurrentThread", "GetCurrentThreadId",
            "GetDateFormatEx", "GetDateFormatW", "GetDiskFreeSpaceExW", "GetDriveTypeW",
            "GetEnvironmentStringsW", "GetExitCodeProcess", "GetFileAttributesExW",
            "GetFileAttributesW", "GetFileInformationByHandle", "GetFileInformationByHandleEx",
            "GetFileSizeEx", "GetFileType", "GetFullPathNameW", "GetGeoInfoW",
            "GetHandleInformation", "GetLastError", "GetLocalTime", "GetLocaleInfoW",
            "GetLogicalDrives", "GetLongPathNameW", "GetModuleFileNameW", "GetModuleHandleA",
            "GetModuleHandleExW", "GetModuleHandleW", "GetNativeSystemInfo", "GetProcAddress",
            "GetProcessAffinityMask", "GetProcessId", "GetProcessTimes", "GetStartupInfoA",
            "GetStartupInfoW", "GetStdHandle", "GetSystemDirectoryW", "GetSystemInfo",
            "GetSystemTime", "GetSystemTimeAdjustment", "GetSystemTimeAsFileTime", "GetTempPathW",
            "GetThreadContext", "GetThreadPriority", "GetThreadTimes", "GetTickCount64",
            "GetTimeFormatW", "GetTimeZoneInformation", "GetUserDefaultLCID",
            "GetUserDefaultLangID", "GetUserGeoID", "GetUserPreferredUILanguages",
            "GetVolumeInformationW", "GetVolumeNameForVolumeMountPointW", "GetVolumePathNameW",
            "GetVolumePathNamesForVolumeNameW", "GlobalAlloc", "GlobalLock", "GlobalSize",
            "GlobalUnlock", "IsDBCSLeadByteEx", "IsDebuggerPresent", "LCMapStringW", "LoadLibraryA",
            "LoadLibraryW", "LocalAlloc", "LocalFree", "MapViewOfFile", "MoveFileExW", "MoveFileW",
            "MultiByteToWideChar", "OpenFileMappingW", "OpenProcess", "OutputDebugStringA",
            "OutputDebugStringW", "PeekNamedPipe", "QueryPerformanceCounter",
            "QueryPerformanceFrequency", "RaiseException", "RaiseFailFastException", "ReadFile",
            "ReadFileEx", "RegisterWaitForSingleObject", "ReleaseMutex", "ReleaseSemaphore",
            "RemoveDirectoryW", "ResetEvent", "ResumeThread", "SetCurrentDirectoryW",
            "SetDllDirectoryW", "SetEndOfFile", "SetErrorMode", "SetEvent", "SetFilePointer",
            "SetFilePointerEx", "SetFileTime", "SetLastError", "SetProcessAffinityMask",
            "SetSystemTime", "SetThreadContext", "SetThreadPriority", "SetUnhandledExceptionFilter",
            "Sleep", "SleepEx", "SuspendThread", "SwitchToThread", "SystemTimeToFileTime",
            "TerminateProcess", "TerminateThread", "TlsAlloc", "TlsFree", "TlsGetValue",
            "TlsSetValue", "TzSpecificLocalTimeToSystemTime", "UnmapViewOfFile", "UnregisterWaitEx",
            "VirtualAlloc", "VirtualFree", "VirtualProtect", "VirtualQuery",
            "WTSGetActiveConsoleSessionId", "WaitForMultipleObjects", "WaitForSingleObject",
            "WaitForSingleObjectEx", "WideCharToMultiByte", "WriteFile", "WriteFileEx", "lstrcmpW",
            "lstrlenW",
        ], SYMBOLS_X64),
        **dict.fromkeys([
            "CreateThread",
        ], SYMBOLS_X64_STUB),
        **dict.fromkeys([
            "ExitProcess",
        ], DOCS_XP),
    },
    "mpr.dll": {
        **dict.fromkeys([
            "WNetGetUniversalNameW",
        ], SYMBOLS_X86),
    },
    "msvcrt.dll": {
        **dict.fromkeys([
            "__argc", "__getmainargs", "__initenv", "__mb_cur_max", "__set_app_type",
            "__setusermatherr", "_aligned_free", "_aligned_malloc", "_amsg_exit", "_assert",
            "_beginthreadex", "_cexit", "_close", "_endthreadex", "_environ", "_errno", "_exit",
            "_fdopen", "_filelengthi64", "_fileno", "_findclose", "_fstat64", "_get_osfhandle",
            "_getdrive", "_hypot", "_initterm", "_iob", "_lock", "_lseek", "_lseeki64", "_onexit",
            "_open", "_open_osfhandle", "_putenv", "_read", "_snwprintf", "_strdup", "_telli64",
            "_timezone", "_tzname", "_tzset", "_ultoa", "_unlock", "_vsnprintf", "_waccess",
            "_wchdir", "_wchmod", "_wfindfirst", "_wfindnext", "_wfopen", "_wfullpath", "_wgetcwd",
            "_wgetdcwd", "_wgetenv_s", "_wmkdir", "_wopen", "_write", "_wstat64", "_wutime",
            "abort", "acos", "asin", "atan", "atof", "atoi", "bsearch", "calloc", "exit", "fclose",
            "feof", "ferror", "fflush", "fgetpos", "fgets", "fopen", "fprintf", "fputc", "fputs",
            "fread", "free", "fseek", "fsetpos", "ftell", "fwrite", "getc", "getenv", "getwc",
            "gmtime", "isalnum", "islower", "ispunct", "isspace", "isupper", "iswctype", "isxdigit",
            "localeconv", "localtime", "log10", "longjmp", "malloc", "memchr", "memcmp", "memcpy",
            "memmove", "memset", "mktime", "printf", "putc", "puts", "putwc", "qsort", "rand",
            "realloc", "remove", "setlocale", "setvbuf", "signal", "sprintf", "srand", "strcat",
            "strchr", "strcmp", "strcoll", "strcpy", "strerror", "strftime", "strlen", "strncmp",
            "strncpy", "strrchr", "strstr", "strtol", "strtoul", "strxfrm", "swprintf_s", "tolower",
            "toupper", "towlower", "towupper", "ungetc", "ungetwc", "vfprintf", "wcscat", "wcschr",
            "wcscmp", "wcscoll", "wcscpy", "wcsftime", "wcslen", "wcsncmp", "wcsrchr", "wcstombs",
            "wcsxfrm",
        ], SYMBOLS_X64),
        **dict.fromkeys([
            "__p___argv", "__p__acmdln", "__p__commode", "__p__fmode", "_setjmp3",
        ], UNVERIFIED_MSVCRT),
    },
    "netapi32.dll": {
        **dict.fromkeys([
            "NetApiBufferFree",
        ], SYMBOLS_X86),
        **dict.fromkeys([
            "NetShareEnum",
        ], DOCS_2000),
    },
    "odbc32.dll": {
        **dict.fromkeys([
            "SQLAllocHandle", "SQLCancel", "SQLDescribeColW", "SQLDisconnect", "SQLDriverConnectW",
            "SQLDriversW", "SQLEndTran", "SQLExecDirectW", "SQLFetch", "SQLFreeHandle",
            "SQLGetConnectAttrW", "SQLGetData", "SQLGetDiagRecW", "SQLGetInfoW", "SQLMoreResults",
            "SQLNumResultCols", "SQLRowCount", "SQLSetConnectAttrW", "SQLSetEnvAttr", "SQLSetStmtAttrW",
        ], DOCS_ODBC),
    },
    "ole32.dll": {
        **dict.fromkeys([
            "CoCreateGuid", "CoCreateInstance", "CoGetMalloc", "CoInitialize", "CoInitializeEx",
            "CoLockObjectExternal", "CoTaskMemFree", "CoUninitialize", "DoDragDrop",
            "OleFlushClipboard", "OleGetClipboard", "OleInitialize", "OleIsCurrentClipboard",
            "OleSetClipboard", "OleUninitialize", "RegisterDragDrop", "ReleaseStgMedium",
            "RevokeDragDrop", "StringFromGUID2",
        ], SYMBOLS_X86),
    },
    "oleaut32.dll": {
        **dict.fromkeys([
            "SafeArrayCreateVector", "SafeArrayPutElement", "SysAllocString", "SysFreeString",
            "VarDateFromStr", "VariantTimeToSystemTime",
        ], SYMBOLS_X86),
    },
    "shell32.dll": {
        **dict.fromkeys([
            "CommandLineToArgvW", "SHBrowseForFolderW", "SHCreateItemFromIDList",
            "SHCreateItemFromParsingName", "SHFileOperationW", "SHGetFileInfoW",
            "SHGetKnownFolderIDList", "SHGetKnownFolderPath", "SHGetMalloc", "SHGetPathFromIDListW",
            "SHGetStockIconInfo", "ShellExecuteW", "Shell_NotifyIconGetRect", "Shell_NotifyIconW",
        ], SYMBOLS_X86),
    },
    "user32.dll": {
        **dict.fromkeys([
            "AdjustWindowRectEx", "AppendMenuW", "CharNextExA", "ClientToScreen",
            "CloseTouchInputHandle", "CreateCursor", "CreateIconIndirect", "CreateMenu",
            "CreatePopupMenu", "CreateWindowExW", "DefWindowProcW", "DestroyCaret", "DestroyCursor",
            "DispatchMessageW", "DrawIconEx", "DrawMenuBar", "EnableMenuItem",
            "EnumDisplayDevicesW", "EnumWindows", "FindWindowA", "GetAsyncKeyState", "GetCapture",
            "GetClassInfoW", "GetClientRect", "GetClipboardFormatNameW", "GetCursor",
            "GetCursorPos", "GetFocus", "GetIconInfo", "GetKeyState", "GetKeyboardLayout",
            "GetMenu", "GetMenuItemInfoW", "GetMessageExtraInfo", "GetMonitorInfoW", "GetParent",
            "GetQueueStatus", "GetSysColor", "GetSysColorBrush", "GetSystemMetrics",
            "GetTouchInputInfo", "GetUpdateRect", "GetWindow", "GetWindowLongW", "GetWindowRect",
            "GetWindowTextW", "GetWindowThreadProcessId", "InsertMenuW", "IsChild",
            "IsHungAppWindow", "IsIconic", "IsWindow", "IsWindowEnabled", "IsWindowVisible",
            "IsZoomed", "LoadCursorW", "LoadIconW", "LoadImageW", "MapVirtualKeyW", "MessageBeep",
            "MessageBoxW", "ModifyMenuW", "MonitorFromPoint", "MonitorFromWindow",
            "MsgWaitForMultipleObjectsEx", "PeekMessageW", "PostMessageW", "PostThreadMessageW",
            "RealGetWindowClassW", "RegisterClassExW", "RegisterClassW",
            "RegisterDeviceNotificationW", "RegisterPowerSettingNotification",
            "RegisterTouchWindow", "RegisterWindowMessageW", "ReleaseCapture", "ReleaseDC",
            "ScreenToClient", "SendMessageW", "SetCaretPos", "SetCursorPos", "SetForegroundWindow",
            "SetMenu", "SetMenuItemInfoW", "SetWindowLongW", "SetWindowRgn", "SetWindowTextW",
            "SystemParametersInfoW", "ToAscii", "ToUnicode", "TrackPopupMenu", "TranslateMessage",
            "UnregisterClassW", "UnregisterDeviceNotification",
            "UnregisterPowerSettingNotification", "UnregisterTouchWindow", "UpdateLayeredWindow",
            "UpdateLayeredWindowIndirect",
        ], SYMBOLS_X86),
        **dict.fromkeys([
            "AttachThreadInput", "BeginPaint", "ChangeClipboardChain",
            "ChangeWindowMessageFilterEx", "ChildWindowFromPointEx", "CreateCaret", "DestroyMenu",
            "DestroyWindow", "EndPaint", "EnumDisplayMonitors", "FlashWindowEx", "GetAncestor",
            "GetCaretBlinkTime", "GetCursorInfo", "GetDC", "GetDoubleClickTime",
            "GetForegroundWindow", "GetKeyboardLayoutList", "GetKeyboardState", "GetSystemMenu",
            "GetWindowPlacement", "HideCaret", "InvalidateRect", "IsTouchWindow", "KillTimer",
            "MoveWindow", "RemoveMenu", "SetCapture", "SetClipboardViewer", "SetCursor", "SetFocus",
            "SetLayeredWindowAttributes", "SetParent", "SetTimer", "SetWindowPlacement",
            "SetWindowPos", "ShowCaret", "ShowWindow", "TrackMouseEvent", "TrackPopupMenuEx",
            "WindowFromPoint",
        ], SYMBOLS_X86_SYSTEM_CALL),
        **dict.fromkeys([
            "DestroyIcon", "GetDesktopWindow", "RegisterClipboardFormatW",
        ], DOCS_2000),
    },
    "userenv.dll": {
        **dict.fromkeys([
            "GetUserProfileDirectoryW",
        ], SYMBOLS_X86),
    },
    "uxtheme.dll": {
        **dict.fromkeys([
            "CloseThemeData", "DrawThemeBackground", "DrawThemeBackgroundEx", "DrawThemeTextEx",
            "GetCurrentThemeName", "GetThemeBackgroundRegion", "GetThemeBool", "GetThemeColor",
            "GetThemeEnumValue", "GetThemeInt", "GetThemeMargins", "GetThemePartSize",
            "GetThemePropertyOrigin", "GetThemeSysFont", "GetThemeTransitionDuration",
            "IsAppThemed", "IsThemeActive", "IsThemeBackgroundPartiallyTransparent",
            "OpenThemeData", "SetWindowTheme", "SetWindowThemeAttribute",
        ], SYMBOLS_X64),
    },
    "version.dll": {
        **dict.fromkeys([
            "GetFileVersionInfoSizeW", "GetFileVersionInfoW", "VerQueryValueW",
        ], SYMBOLS_X86),
    },
    "winmm.dll": {
        **dict.fromkeys([
            "PlaySoundW", "timeKillEvent", "timeSetEvent",
        ], SYMBOLS_X86),
    },
    "ws2_32.dll": {
        **dict.fromkeys([
            "WSAAsyncSelect",
        ], DOCS_2000),
        **dict.fromkeys([
            "WSACleanup", "WSAGetLastError", "WSAPoll", "WSAStartup", "closesocket", "connect",
            "freeaddrinfo", "getaddrinfo", "gethostname", "getsockopt", "ioctlsocket", "recv",
            "send", "socket",
        ], DOCS_WINSOCK),
    },
    "wtsapi32.dll": {
        **dict.fromkeys([
            "WTSFreeMemory", "WTSQuerySessionInformationW",
        ], SYMBOLS_X86),
    },
}

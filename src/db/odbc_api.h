#pragma once
// The ODBC C API. On Windows sql.h needs the Windows types declared first.
#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

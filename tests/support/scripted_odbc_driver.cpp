// A small ODBC driver for the tests, registered under Microsoft's driver names: it records
// every connection string it is given and answers SQLDriverConnectW with the diagnostic
// records the test chose, as Microsoft's drivers word their failures. It never connects.
//
// FAMENU_SCRIPTED_DRIVER_DIR names a folder: the driver appends each connection string to
// "given" (one a line) and answers with the records in "answer", one a line,
// SQLSTATE<TAB>native number<TAB>text; without an answer file it fails with 08001 and no text.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sql.h>
#include <sqlext.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Record {
    std::string sqlState;
    SQLINTEGER native = 0;
    std::string text;
};

struct Handle {
    std::vector<Record> records;
};

std::string folder()
{
    const char* dir = std::getenv("FAMENU_SCRIPTED_DRIVER_DIR");
    return dir ? dir : "";
}

std::string narrow(const SQLWCHAR* text, SQLSMALLINT length)
{
    std::string out;
    if (!text)
        return out;
    for (SQLSMALLINT i = 0; length == SQL_NTS ? text[i] != 0 : i < length; ++i) {
        // The tests' connection strings: ASCII, or UTF-16 passed on as UTF-8 for the record.
        const unsigned unit = text[i];
        if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else if (unit < 0x800) {
            out += static_cast<char>(0xC0 | (unit >> 6));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (unit >> 12));
            out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return out;
}

std::vector<Record> scriptedAnswer()
{
    std::vector<Record> records;
    std::ifstream in(folder() + "/answer");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Record record;
        std::string native;
        if (std::getline(fields, record.sqlState, '\t') && std::getline(fields, native, '\t')) {
            std::getline(fields, record.text);
            record.native = static_cast<SQLINTEGER>(std::strtol(native.c_str(), nullptr, 10));
            records.push_back(record);
        }
    }
    if (records.empty())
        records.push_back({"08001", 0, "[Scripted] no answer scripted"});
    return records;
}

}  // namespace

extern "C" {

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT, SQLHANDLE, SQLHANDLE* output)
{
    *output = new Handle;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT, SQLHANDLE handle)
{
    delete static_cast<Handle*>(handle);
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC connection, SQLHWND, SQLWCHAR* in, SQLSMALLINT inLength,
                                    SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLUSMALLINT)
{
    std::ofstream(folder() + "/given", std::ios::app) << narrow(in, inLength) << '\n';
    static_cast<Handle*>(connection)->records = scriptedAnswer();
    return SQL_ERROR;
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC)
{
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT, SQLHANDLE handle, SQLSMALLINT number, SQLWCHAR* state,
                                 SQLINTEGER* native, SQLWCHAR* text, SQLSMALLINT capacity,
                                 SQLSMALLINT* length)
{
    const auto& records = static_cast<Handle*>(handle)->records;
    if (number < 1 || std::size_t(number) > records.size())
        return SQL_NO_DATA;
    const Record& record = records[std::size_t(number - 1)];
    if (state) {
        for (std::size_t i = 0; i < 5; ++i)
            state[i] = static_cast<unsigned char>(i < record.sqlState.size() ? record.sqlState[i] : '0');
        state[5] = 0;
    }
    if (native)
        *native = record.native;
    // The texts are UTF-8: decoded into UTF-16 units, which these tests' texts fit.
    std::vector<SQLWCHAR> wide;
    for (std::size_t i = 0; i < record.text.size();) {
        const auto byte = static_cast<unsigned char>(record.text[i]);
        unsigned unit = byte;
        std::size_t size = 1;
        if (byte >= 0xE0 && i + 2 < record.text.size()) {
            unit = ((byte & 0x0Fu) << 12) | ((static_cast<unsigned char>(record.text[i + 1]) & 0x3Fu) << 6) |
                   (static_cast<unsigned char>(record.text[i + 2]) & 0x3Fu);
            size = 3;
        } else if (byte >= 0xC0 && i + 1 < record.text.size()) {
            unit = ((byte & 0x1Fu) << 6) | (static_cast<unsigned char>(record.text[i + 1]) & 0x3Fu);
            size = 2;
        }
        wide.push_back(static_cast<SQLWCHAR>(unit));
        i += size;
    }
    if (length)
        *length = static_cast<SQLSMALLINT>(wide.size());
    if (text && capacity > 0) {
        const std::size_t copied = std::min(wide.size(), std::size_t(capacity - 1));
        std::copy(wide.begin(), wide.begin() + static_cast<std::ptrdiff_t>(copied), text);
        text[copied] = 0;
    }
    return SQL_SUCCESS;
}

}  // extern "C"

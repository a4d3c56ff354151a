#pragma once
// The reply tokens that the stand-in sends (result sets: result_encoder.h), in the layout
// of the TDS version its release speaks.
#include "engine/engine.h"
#include "tds/server_version.h"
#include "wire/byte_buffer.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace standin {

// Chinese_PRC_CI_AS: LCID 0x0804, code page 936. Every text column and the login use it.
constexpr std::array<std::uint8_t, 5> chinesePrcCollation = {0x04, 0x08, 0xd0, 0x00, 0x00};
// Shown by clients as the DBMS name; deliberately not the real product's, so that
// clients do not switch on behaviour meant for it.
constexpr std::string_view programName = "SQL Server stand-in";
// The server name inside every message (SQL_SERVER_NAME for ODBC).
constexpr std::string_view serverName = "SQLSTANDIN";

namespace done_status {
constexpr std::uint16_t final = 0x00;
constexpr std::uint16_t more = 0x01;
constexpr std::uint16_t error = 0x02;
constexpr std::uint16_t count = 0x10;
constexpr std::uint16_t attention = 0x20;
}  // namespace done_status

namespace env_change {
constexpr std::uint8_t database = 1;
constexpr std::uint8_t packetSize = 4;
constexpr std::uint8_t collation = 7;
}  // namespace env_change

// UTF-16LE of `utf8`, cut to at most `maxUnits` code units without splitting a pair.
Bytes utf16Clipped(std::string_view utf8, std::size_t maxUnits);

class TokenWriter {
public:
    explicit TokenWriter(const ServerVersion& version) : version_(version) {}

    void envChange(std::uint8_t type, std::string_view newValue, std::string_view oldValue);
    void envChangeCollation();
    // ERROR for severity above 10, INFO otherwise.
    void message(const ServerMessage& message);
    void loginAck();
    void done(std::uint16_t status, std::uint64_t rowCount = 0);

    void bVarChar(std::string_view utf8);  // u8 length in characters, UTF-16LE
    ByteWriter& out() { return out_; }
    const ServerVersion& version() const { return version_; }
    Bytes take() { return out_.take(); }

private:
    ServerVersion version_;
    ByteWriter out_;
};

}  // namespace standin

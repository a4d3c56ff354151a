#pragma once
// The one error type of the database layer.
#include <stdexcept>
#include <string>

namespace famenu {

// A failure reported by the driver or the server. what() is the driver's text as the
// user should see it; code branches on sqlState and nativeError.
class DbError : public std::runtime_error {
public:
    DbError(const std::string& description, std::string sqlState, int nativeError)
        : std::runtime_error(description), sqlState_(std::move(sqlState)), nativeError_(nativeError)
    {
    }
    const std::string& sqlState() const { return sqlState_; }
    int nativeError() const { return nativeError_; }

private:
    std::string sqlState_;
    int nativeError_;
};

}  // namespace famenu

#include "db/db_connection.h"

namespace famenu {
namespace {

std::unique_ptr<DbConnection>& processConnection()
{
    static std::unique_ptr<DbConnection> connection;
    return connection;
}

}  // namespace

DbConnection& dbConnection()
{
    auto& connection = processConnection();
    if (!connection)
        connection = std::make_unique<DbConnection>();
    return *connection;
}

bool dbConnectionExists()
{
    return processConnection() != nullptr;
}

void releaseDbConnection()
{
    processConnection().reset();
}

}  // namespace famenu

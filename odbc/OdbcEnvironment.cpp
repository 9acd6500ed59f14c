/*
 * Creates the process's single ODBC environment on first use, asking for ODBC 3 behaviour before
 * anything else uses it. It also lists the data source names the driver manager reports, walking
 * from the first source to each next one until there is no more data.
 */
#include "odbc/OdbcEnvironment.h"

#include "odbc/OdbcHandle.h"

#include <sqlext.h>

namespace {

TEnvironmentHandle MakeEnvironment() {
    TEnvironmentHandle environment =
        AllocateHandle<SQL_HANDLE_ENV>(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    CheckOdbc(SQLSetEnvAttr(environment.Get(), SQL_ATTR_ODBC_VERSION,
                            reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
              SQL_HANDLE_ENV, environment.Get(), "SQLSetEnvAttr");
    return environment;
}

} // namespace

SQLHENV OdbcEnvironment() {
    // A function-local static is built on the first call. If MakeEnvironment throws, it stays
    // unbuilt and the next call tries again.
    static const TEnvironmentHandle environment = MakeEnvironment();
    return environment.Get();
}

std::vector<std::string> OdbcAliasNames() {
    const SQLHENV environment = OdbcEnvironment();
    std::vector<std::string> names;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLCHAR description[256] = {};
        SQLSMALLINT descriptionLength = 0;
        const SQLRETURN r = SQLDataSources(environment, direction, name, sizeof name, &nameLength,
                                           description, sizeof description, &descriptionLength);
        if (r == SQL_NO_DATA)
            break;
        CheckOdbc(r, SQL_HANDLE_ENV, environment, "SQLDataSources");
        names.emplace_back(reinterpret_cast<const char*>(name));
        direction = SQL_FETCH_NEXT;
    }
    return names;
}

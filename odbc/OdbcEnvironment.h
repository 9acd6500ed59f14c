#pragma once

#include <sql.h>

#include <string>
#include <vector>

// The process's one ODBC environment (ODBC 3 behaviour), created on first use.
SQLHENV OdbcEnvironment();

// The names of the data sources the driver manager reports, in its order.
std::vector<std::string> OdbcAliasNames();

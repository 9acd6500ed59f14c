#pragma once

#include <exception>
#include <string>
#include <vector>

// Where unixODBC's driver manager looks for data sources and drivers, by its
// own rules, which "odbcinst -j" shows: the user's odbc.ini is $ODBCINI, else
// .odbc.ini in the home folder that the password database gives the account
// (not $HOME); the system's is odbc.ini in $ODBCSYSINI, else /etc; the
// drivers are in $ODBCINSTINI (odbcinst.ini by default) in that same folder.
// ODBCSEARCH=ODBC_USER_DSN or ODBC_SYSTEM_DSN limits the search to one of the two.
struct TDataSourceFiles {
    // In the order they are searched.
    std::vector<std::string> DataSources;
    std::string Drivers;
};
TDataSourceFiles DataSourceFiles();

// Why the driver manager found no data source of this name (SQLSTATE IM002):
// either none of the files searched defines it, the files listed, each
// missing one so marked, or its entry names no driver that the drivers file
// defines.
std::string DataSourceNotFoundText(const std::string& dataSource);

// The reason a connection to the data source failed: the driver's text, and
// for a data source the driver manager did not find, DataSourceNotFoundText.
std::string ConnectFailureText(const std::exception& error, const std::string& dataSource);

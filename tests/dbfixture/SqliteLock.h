#pragma once

#include "tests/testkit/TempFolder.h"

#include <sys/types.h>

#include <string>

// Another process holding a SQLite database in an exclusive transaction, as
// a program writing to it would: from the constructor until Release (or the
// destructor), which commits the one statement sql run inside it, or rolls
// back without.
class SqliteLock {
  public:
    explicit SqliteLock(const std::string& database, const std::string& sql = {});
    SqliteLock(const SqliteLock&) = delete;
    SqliteLock& operator=(const SqliteLock&) = delete;
    ~SqliteLock();

    void Release();

  private:
    TempFolder folder_;
    pid_t pid_ = -1;
};

#include "tests/dbfixture/SqliteLock.h"

#include "tests/dbfixture/Process.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace {

// Takes the lock, says so by a file, and ends the transaction once another
// file appears.
constexpr const char* HolderScript = "import os, sqlite3, sys, time\n"
                                     "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                     "c.execute('BEGIN EXCLUSIVE')\n"
                                     "if sys.argv[4]:\n"
                                     "    c.execute(sys.argv[4])\n"
                                     "open(sys.argv[2], 'w').close()\n"
                                     "while not os.path.exists(sys.argv[3]):\n"
                                     "    time.sleep(0.05)\n"
                                     "c.execute('COMMIT' if sys.argv[4] else 'ROLLBACK')\n";

} // namespace

SqliteLock::SqliteLock(const std::string& database, const std::string& sql) {
    const std::string locked = folder_.File("locked");
    pid_ = StartProcess(
        {"python3", "-c", HolderScript, database, locked, folder_.File("release"), sql},
        {.output = folder_.File("holder.log"), .endWithParent = true});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(locked)) {
        int exitCode = 0;
        if (ProcessEnded(pid_, exitCode) || std::chrono::steady_clock::now() > until)
            throw std::runtime_error("the database was not locked: " +
                                     ReadFileText(folder_.File("holder.log")));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

SqliteLock::~SqliteLock() {
    if (pid_ < 0)
        return;
    try {
        Release();
    } catch (const std::exception&) {
        // The holder ends with the test program at the latest.
    }
}

void SqliteLock::Release() {
    if (pid_ < 0)
        return;
    WriteFileText(folder_.File("release"), "");
    const pid_t pid = pid_;
    pid_ = -1;
    if (WaitProcess(pid, 20) != 0)
        throw std::runtime_error("the database lock ended badly: " +
                                 ReadFileText(folder_.File("holder.log")));
}

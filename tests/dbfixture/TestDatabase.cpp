#include "tests/dbfixture/TestDatabase.h"

#include "tests/dbfixture/Process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

constexpr const char* PostgresUser = "zurarezi";
// Characters that must be quoted in an ODBC connection string, on purpose.
constexpr const char* PostgresPassword = "Nv;pw}{=1";
constexpr const char* PostgresDatabase = "nerovale";
constexpr int StartAttempts = 3;
constexpr int ReadySeconds = 60;

// A file in folder holding text, for a client's standard input.
std::string SqlFile(const TempFolder& folder, const std::string& text) {
    std::string path = folder.File("statements.sql");
    WriteFileText(path, text);
    return path;
}

std::string ServerAccount() {
    return geteuid() == 0 ? "postgres" : "";
}

} // namespace

int FreeLocalPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::runtime_error("Cannot open a socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        throw std::runtime_error("Cannot find a free port");
    }
    close(fd);
    return ntohs(address.sin_port);
}

SqliteDatabase::SqliteDatabase(std::string file) : file_(std::move(file)) {
    RunChecked({FixturePaths::SqliteProgram(), "-bail", file_},
               {.input = FixturePaths::SchemaFile()});
}

DsnEntry SqliteDatabase::Dsn(const std::string& name) const {
    return {name, {{"Driver", SqliteDriverName}, {"Database", file_}, {"Timeout", "5000"}}};
}

void SqliteDatabase::Execute(const std::string& sql) {
    const std::string input = file_ + ".sql";
    WriteFileText(input, sql);
    RunChecked({FixturePaths::SqliteProgram(), "-bail", file_}, {.input = input});
}

std::string SqliteDatabase::QueryText(const std::string& sql) {
    return RunChecked({FixturePaths::SqliteProgram(), file_, sql});
}

PostgresServer::PostgresServer() {
    const std::string account = ServerAccount();
    if (!account.empty())
        folder_.GiveTo(account);
    const std::string bin = FixturePaths::PostgresBinDir();
    WriteFileText(folder_.File("pwfile"), std::string(PostgresPassword) + "\n");
    RunChecked({bin + "/initdb", "-D", folder_.File("data"), "-U", PostgresUser,
                "--pwfile=" + folder_.File("pwfile"), "--auth-local=trust",
                "--auth-host=scram-sha-256", "-E", "UTF8", "--locale=C", "--no-sync"},
               {.user = account, .workingDir = folder_.Path()});
    std::string log;
    for (int attempt = 0; attempt < StartAttempts; ++attempt)
        if (TryStart(log))
            break;
    if (pid_ < 0)
        throw std::runtime_error("The PostgreSQL test server did not start. Its log:\n" + log);
    try {
        RunChecked(Psql("postgres"), {.input = SqlFile(folder_, std::string("CREATE DATABASE ") +
                                                                    PostgresDatabase + ";\n")});
        RunChecked(Psql(PostgresDatabase), {.input = FixturePaths::SchemaFile()});
    } catch (...) {
        StopServer();
        throw;
    }
}

bool PostgresServer::TryStart(std::string& log) {
    const std::string bin = FixturePaths::PostgresBinDir();
    port_ = FreeLocalPort();
    const std::string logFile = folder_.File("server.log");
    const pid_t pid = StartProcess({bin + "/postgres", "-D", folder_.File("data"), "-p",
                                    std::to_string(port_), "-c", "listen_addresses=127.0.0.1", "-c",
                                    "unix_socket_directories=" + folder_.Path(), "-c", "fsync=off",
                                    "-c", "full_page_writes=off", "-c", "synchronous_commit=off"},
                                   {.output = logFile,
                                    .user = ServerAccount(),
                                    .workingDir = folder_.Path(),
                                    .endWithParent = true});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(ReadySeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        int exitCode = 0;
        if (ProcessEnded(pid, exitCode)) {
            log += ReadFileText(logFile);
            return false;
        }
        const ProcessResult ready = RunProcess({bin + "/pg_isready", "-q", "-h", folder_.Path(),
                                                "-p", std::to_string(port_), "-U", PostgresUser});
        if (ready.exitCode == 0) {
            pid_ = pid;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    WaitProcess(pid, 10);
    log += ReadFileText(logFile) + "\n(not ready within " + std::to_string(ReadySeconds) + " s)";
    return false;
}

PostgresServer::~PostgresServer() {
    StopServer();
}

void PostgresServer::StopServer() {
    if (pid_ < 0)
        return;
    // A fast shutdown: open sessions are ended.
    kill(pid_, SIGINT);
    try {
        WaitProcess(pid_, 30);
    } catch (const std::exception&) {
        // WaitProcess has killed it.
    }
    pid_ = -1;
}

std::vector<std::string> PostgresServer::Psql(const std::string& database) const {
    return {FixturePaths::PostgresBinDir() + "/psql",
            "-X",
            "-q",
            "-v",
            "ON_ERROR_STOP=1",
            "-h",
            folder_.Path(),
            "-p",
            std::to_string(port_),
            "-U",
            PostgresUser,
            "-d",
            database};
}

void PostgresServer::Reset() {
    Execute("TRUNCATE NV_SITES, NV_SITESENSORS, NV_DATA1, NV_PPDATA1;\n");
}

DsnEntry PostgresServer::Dsn(const std::string& name) const {
    return {name,
            {{"Driver", PostgresDriverName},
             {"Servername", "127.0.0.1"},
             {"Port", std::to_string(port_)},
             {"Database", PostgresDatabase}}};
}

std::string PostgresServer::UserName() const {
    return PostgresUser;
}

std::string PostgresServer::Password() const {
    return PostgresPassword;
}

void PostgresServer::Execute(const std::string& sql) {
    RunChecked(Psql(PostgresDatabase), {.input = SqlFile(folder_, sql)});
}

std::string PostgresServer::QueryText(const std::string& sql) {
    std::vector<std::string> args = Psql(PostgresDatabase);
    args.insert(args.end(), {"-A", "-t", "-c", sql});
    return RunChecked(args);
}

PostgresServer& SharedPostgresServer() {
    static std::unique_ptr<PostgresServer> server;
    static std::string failure;
    if (server)
        return *server;
    if (!failure.empty())
        throw std::runtime_error(failure);
    try {
        server = std::make_unique<PostgresServer>();
    } catch (const std::exception& error) {
        failure = error.what();
        throw;
    }
    return *server;
}

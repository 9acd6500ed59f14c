/*
 * Runs helper programs for the database fixtures. StartProcess forks and execs with standard input
 * from a file or /dev/null and standard output and error into one file, optionally under another
 * account; WaitProcess polls it until it ends or a deadline passes. RunProcess joins the two and
 * captures output in a temporary file when none is given, and RunChecked throws on any non-zero
 * exit. Exit codes follow the shell's convention: a signal gives 128 plus its number, and 126 or
 * 127 mark a child that failed before or at exec. Plain file read and write helpers complete it.
 */
#include "tests/dbfixture/Process.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

std::string CommandLine(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args)
        text += (text.empty() ? "" : " ") + arg;
    return text;
}

// A child killed by SIGKILL, signal 9, gives 137.
int StatusCode(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

} // namespace

pid_t StartProcess(const std::vector<std::string>& args, const ProcessOptions& options) {
    if (args.empty())
        throw std::runtime_error("StartProcess: no program");
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    // Everything the child needs is looked up before fork: only system calls
    // may run between fork and exec.
    const bool switchUser = !options.user.empty() && geteuid() == 0;
    uid_t uid = 0;
    gid_t gid = 0;
    if (switchUser) {
        const passwd* account = getpwnam(options.user.c_str());
        if (account == nullptr)
            throw std::runtime_error("No account \"" + options.user + "\" to run " + args[0]);
        uid = account->pw_uid;
        gid = account->pw_gid;
    }
    const std::string input = options.input.empty() ? "/dev/null" : options.input;
    // O_CLOEXEC keeps these descriptors from leaking into the program; the copies dup2 makes on 0,
    // 1 and 2 lack the flag and so survive exec.
    const int inputFd = open(input.c_str(), O_RDONLY | O_CLOEXEC);
    if (inputFd < 0)
        throw std::runtime_error("Cannot read " + input + ": " + std::strerror(errno));
    // Output is truncated first; an empty path fails here, which is why RunProcess fills one in.
    const int outputFd =
        open(options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (outputFd < 0) {
        close(inputFd);
        throw std::runtime_error("Cannot write " + options.output + ": " + std::strerror(errno));
    }
    // Taken before fork so the child can tell whether its parent ended before PR_SET_PDEATHSIG was
    // in place.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(inputFd);
        close(outputFd);
        throw std::runtime_error(std::string("fork failed: ") + std::strerror(errno));
    }
    if (pid == 0) {
        dup2(inputFd, 0);
        dup2(outputFd, 1);
        dup2(outputFd, 2);
        if (!options.workingDir.empty() && chdir(options.workingDir.c_str()) != 0)
            _exit(126);
        // Groups and group id are set before the user id, since once the user id drops the process
        // can no longer change them.
        if (switchUser && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
            _exit(126);
        // After the change of account, which clears the setting.
        if (options.endWithParent) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // A different parent means the original one has already gone, so the death signal
            // would never come.
            if (getppid() != parent)
                _exit(127);
        }
        execvp(argv[0], argv.data());
        // execvp returns only on failure.
        _exit(127);
    }
    // The parent's copies are closed; the child holds its own.
    close(inputFd);
    close(outputFd);
    return pid;
}

bool ProcessEnded(pid_t pid, int& exitCode) {
    int status = 0;
    // WNOHANG returns 0 while the child runs; a negative result, such as for a pid already reaped,
    // counts as ended and leaves exitCode as it was.
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
        exitCode = StatusCode(status);
        return true;
    }
    return r < 0;
}

int WaitProcess(pid_t pid, int timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    // The pause doubles from 1 ms up to a cap of 50 ms: 1, 2, 4, 8, 16, 32, then 50.
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        int exitCode = -1;
        if (ProcessEnded(pid, exitCode))
            return exitCode;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // The killed child is reaped so it leaves no zombie.
            waitpid(pid, nullptr, 0);
            throw std::runtime_error("Process " + std::to_string(pid) + " did not end within " +
                                     std::to_string(timeoutSeconds) + " s");
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

ProcessResult RunProcess(const std::vector<std::string>& args, const ProcessOptions& options,
                         int timeoutSeconds) {
    ProcessOptions actual = options;
    std::string capture;
    if (actual.output.empty()) {
        char name[] = "/tmp/zurarezi-output-XXXXXX";
        // mkstemp replaces the XXXXXX; only the name is kept, and StartProcess reopens and
        // truncates it.
        const int fd = mkstemp(name);
        if (fd < 0)
            throw std::runtime_error("Cannot make a temporary file");
        close(fd);
        capture = name;
        actual.output = capture;
    }
    ProcessResult result;
    try {
        result.exitCode = WaitProcess(StartProcess(args, actual), timeoutSeconds);
    } catch (...) {
        // The temporary file is removed on any failure before the exception is passed on.
        if (!capture.empty())
            unlink(capture.c_str());
        throw;
    }
    result.output = ReadFileText(actual.output);
    if (!capture.empty())
        unlink(capture.c_str());
    // Exit codes 126 and 127 get a note on the account used, though a program could also end with
    // these codes itself.
    if (result.exitCode == 126 || result.exitCode == 127)
        result.output += "\n(" + args[0] + " could not be started as " +
                         (options.user.empty() ? "this user" : options.user) + ")";
    return result;
}

std::string RunChecked(const std::vector<std::string>& args, const ProcessOptions& options,
                       int timeoutSeconds) {
    ProcessResult result = RunProcess(args, options, timeoutSeconds);
    if (result.exitCode != 0)
        throw std::runtime_error(CommandLine(args) + " failed with exit code " +
                                 std::to_string(result.exitCode) + ":\n" + result.output);
    return result.output;
}

std::string ReadFileText(const std::string& path) {
    // Binary mode keeps CRLF endings as they are; a missing file gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFileText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // A write that cannot be flushed, as into a missing folder, throws instead of leaving a short
    // file.
    if (!out.flush())
        throw std::runtime_error("Cannot write " + path);
}

TFiles FilesIn(const std::string& folder) {
    TFiles files;
    // Keyed by file name alone, each with its whole content.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = ReadFileText(entry.path().string());
    return files;
}

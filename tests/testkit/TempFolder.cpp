/*
 * Makes a uniquely named folder under the system temporary folder for a test, and removes it with
 * its contents when the object goes away; small helpers write, read and inspect whole files.
 */
#include "tests/testkit/TempFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zurarezi-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable, NUL-terminated copy
    // of the pattern.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr)
        throw std::runtime_error(std::string("Cannot make a temporary folder: ") +
                                 std::strerror(errno));
    path_ = name.data();
}

TempFolder::~TempFolder() {
    // The error_code overloads keep failures from escaping the destructor. Giving the owner full
    // rights on the folder first lets remove_all enter it after a test took those rights away.
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::File(std::string_view name) const {
    return path_ + "/" + std::string(name);
}

void TempFolder::GiveTo(const std::string& user) const {
    const passwd* account = getpwnam(user.c_str());
    if (account == nullptr)
        throw std::runtime_error("No account \"" + user + "\"");
    // chown normally succeeds only for a privileged caller; a failure is reported with the errno
    // text.
    if (chown(path_.c_str(), account->pw_uid, account->pw_gid) != 0)
        throw std::runtime_error("Cannot hand " + path_ + " to " + user + ": " +
                                 std::strerror(errno));
}

void WriteBytes(const std::string& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Unlike WriteBytes, this raises no error; the stream is simply read to its end.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

unsigned FileMode(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        throw std::runtime_error("cannot stat " + path);
    // Keeps the permission bits and the setuid, setgid and sticky bits but drops the file-type
    // bits, so a folder with mode 0755 yields 0755.
    return info.st_mode & 07777;
}

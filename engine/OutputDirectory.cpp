/*
 * Splits an output file name into its folder part, places a relative output path under a home
 * folder, and checks that the output file's folder exists. When the folder is missing, it asks
 * through the supplied yes/no callback before creating it.
 */
#include "engine/OutputDirectory.h"

#include <filesystem>
#include <stdexcept>

std::string_view OutputDirectoryPart(std::string_view fileName) {
    const size_t slash = fileName.rfind('/');
    // For example, "a/b/c.csv" gives "a/b", while both "c.csv" and "/c.csv" give an empty part.
    // That is why CheckOutputDirectory tests for a slash separately.
    return slash == std::string_view::npos ? std::string_view() : fileName.substr(0, slash);
}

std::string OutputPathIn(const std::string& homeFolder, const std::string& path) {
    if (path.empty() || path.front() == '/' || homeFolder.empty())
        return path;
    return (std::filesystem::path(homeFolder) / path).lexically_normal().string();
}

bool CheckOutputDirectory(const std::string& fileName, const TYesNoQuestion& askYesNo) {
    if (fileName.empty())
        return false;
    const std::string directory(OutputDirectoryPart(fileName));
    // A bare name lies in the current folder, and "/x" in the root folder.
    if (fileName.find('/') == std::string::npos)
        return true;
    std::error_code error;
    // An empty part here comes from "/x", so the root folder is tested. A check that fails counts
    // as "does not exist" instead of throwing.
    if (std::filesystem::is_directory(directory.empty() ? "/" : directory, error))
        return true;
    if (!askYesNo(directory + "\r\nDirectory does not exist.  Do you wish to create it?"))
        return false;
    // Only the last level is made; a missing parent sets the error, and the folder is reported as
    // not creatable.
    std::filesystem::create_directory(directory, error);
    if (error)
        throw std::runtime_error("Unable to create " + directory);
    return true;
}

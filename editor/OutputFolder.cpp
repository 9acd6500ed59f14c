#include "editor/OutputFolder.h"

#include "engine/OutputPath.h"

#include <filesystem>
#include <stdexcept>

bool CheckOutputDirectory(const std::string& fileName, const TYesNoQuestion& askYesNo) {
    if (fileName.empty())
        return false;
    const std::string directory(OutputDirectoryPart(fileName));
    // A bare name lies in the current folder, and "/x" in the root folder.
    if (fileName.find('/') == std::string::npos)
        return true;
    std::error_code error;
    if (std::filesystem::is_directory(directory.empty() ? "/" : directory, error))
        return true;
    if (!askYesNo(directory + "\r\nDirectory does not exist.  Do you wish to create it?"))
        return false;
    std::filesystem::create_directory(directory, error);
    if (error)
        throw std::runtime_error("Unable to create " + directory);
    return true;
}

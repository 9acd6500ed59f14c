/*
 * Derives an output file name's folder part and places a relative output path under the home
 * folder, normalized lexically. Absolute paths, empty paths and an empty home pass through
 * unchanged.
 */
#include "engine/OutputPath.h"

#include <filesystem>

std::string_view OutputDirectoryPart(std::string_view fileName) {
    const size_t slash = fileName.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : fileName.substr(0, slash);
}

std::string OutputPathIn(const std::string& homeFolder, const std::string& path) {
    if (path.empty() || path.front() == '/' || homeFolder.empty())
        return path;
    return (std::filesystem::path(homeFolder) / path).lexically_normal().string();
}

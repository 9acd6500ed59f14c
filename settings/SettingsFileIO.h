#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

enum class FileReadResult { Read, Missing, Failed };

// Missing means the path names nothing; any other failure, or a path that is
// not a regular file, is Failed.
FileReadResult ReadWholeFile(const std::string& path, std::string& content);

// Replaces the file so that a crash or a full disk never leaves it truncated:
// a temporary file in the same folder is written and synced, then renamed
// over the old one. An existing file keeps its permissions and owner; a new
// one gets newFileMode, by default readable and writable by its owner only.
// The mode is set on the temporary file before the rename, never by path
// after it, where a link put in its place would be followed. On failure the
// file on disk is as it was.
bool ReplaceFileContents(const std::string& path, std::string_view content,
                         mode_t newFileMode = S_IRUSR | S_IWUSR);

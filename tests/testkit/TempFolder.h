#pragma once

#include <string>
#include <string_view>

// A new folder under the system's temporary folder, removed with everything
// in it on destruction, also when a test took its permissions away.
class TempFolder {
  public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const std::string& Path() const { return path_; }
    std::string File(std::string_view name) const;
    // Hands the folder to another account, for a server that must not run as root.
    void GiveTo(const std::string& user) const;

  private:
    std::string path_;
};

// Whole files as bytes; WriteBytes and FileMode throw when they fail.
void WriteBytes(const std::string& path, std::string_view content);
std::string ReadBytes(const std::string& path);
unsigned FileMode(const std::string& path);

#pragma once

#include <string>

// A file descriptor closed on every way out.
class TFileDescriptor {
  public:
    explicit TFileDescriptor(int fd) : fd_(fd) {}
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    ~TFileDescriptor();

    int Get() const { return fd_; }
    // Hands the descriptor over; it is not closed here any more.
    int Release();
    // Closing reports the last deferred write error, so it is checked.
    bool Close();

  private:
    int fd_;
};

// The file a symbolic link names, so that replacing the file keeps the link;
// the path itself when it is no link or the link leads nowhere.
std::string LinkTarget(const std::string& path);

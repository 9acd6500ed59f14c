#pragma once

#include "support/Result.h"

#include <functional>
#include <string>

// The lock that serializes every program working on one settings file: an
// flock on "<settings file>.lock" in the same folder, so that a service and
// an operator under other accounts share it.
class TSettingsLock {
  public:
    TSettingsLock() = default;
    TSettingsLock(const TSettingsLock&) = delete;
    TSettingsLock& operator=(const TSettingsLock&) = delete;
    ~TSettingsLock() { Release(); }

    // The lock file of a settings file; a link to the settings file shares
    // the lock of the file it names.
    static std::string LockFileOf(const std::string& settingsFile);

    // Opens the lock file, creating it readable for all; a failure says why
    // it cannot be opened.
    TResult Open(const std::string& settingsFile);
    // Takes the lock without waiting; true when it is held afterwards.
    bool TryLock();
    // Opens the lock file and takes the lock, waiting while another program
    // holds it, after calling waiting once; a failure says why it cannot be opened.
    TResult OpenAndWait(const std::string& settingsFile, const std::function<void()>& waiting);
    bool Held() const { return held_; }
    // Gives the lock up and closes the lock file.
    void Release();

  private:
    int fd_ = -1;
    bool held_ = false;
};

// Empty when the settings file can be replaced the way a save replaces it (a
// new file in its folder, renamed over it) and the file itself can be
// written; otherwise the system's reason. Tried for real and undone.
std::string SettingsFileProblem(const std::string& settingsFile);

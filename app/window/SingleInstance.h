#pragma once

#include <QLocalServer>
#include <QLockFile>

#include <functional>
#include <memory>
#include <string>

// One running program per user: the first start holds a lock file and
// listens on a local socket of the same name, both in the user's runtime
// folder; a later start finds the lock held, tells the first one through the
// socket and ends.
class TSingleInstance {
  public:
    static constexpr const char* ProgramName = "HLFcrabaYifDdmgw";

    // name is the lock and socket name; folder holds both, the user's runtime
    // folder when empty.
    explicit TSingleInstance(const std::string& name = ProgramName, const std::string& folder = {});
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // True for the first start, which then hears of later ones through
    // onOtherStart; false when another start runs and has been told.
    bool Acquire(std::function<void()> onOtherStart);
    // After a refused Acquire: the running start could not be reached.
    bool RunningOneSilent() const { return silent_; }
    std::string LockFile() const { return lock_.fileName().toStdString(); }

  private:
    bool TellRunningInstance() const;

    std::string socketPath_;
    QLockFile lock_;
    bool silent_ = false;
    std::unique_ptr<QLocalServer> server_;
};

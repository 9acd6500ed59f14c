#pragma once

#include <QByteArray>
#include <QRect>
#include <QSettings>

#include <string>
#include <vector>

// What the desktop program keeps between its runs, for each user in the XDG
// config folder: the log and its file, the detail level, Errors only, the
// window's place and docks, and the settings files opened last. Each change
// is on disk at once, so that a program ended by a reboot keeps it too.
class TWindowSettings {
  public:
    static constexpr int RecentFileCount = 8;

    TWindowSettings();

    bool LoggingOn() const;
    std::string LogFile() const;
    void SetLogging(bool on, const std::string& file);
    // The detail level's number; the fallback when none is kept.
    int DetailLevel(int fallback) const;
    void SetDetailLevel(int level);
    bool ErrorsOnly() const;
    void SetErrorsOnly(bool on);
    QByteArray Geometry() const;
    QByteArray DockState() const;
    void SetWindow(const QByteArray& geometry, const QByteArray& dockState);
    // Newest first.
    std::vector<std::string> RecentFiles() const;
    void AddRecentFile(const std::string& file);

  private:
    void Set(const char* key, const QVariant& value);

    QSettings settings_;
};

// The frame moved, and shrunk where it is larger, to lie wholly inside the
// area: a window placed for a larger or another screen is still reachable.
QRect PlaceInside(const QRect& frame, const QRect& area);

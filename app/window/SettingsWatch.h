#pragma once

#include <QObject>

#include <functional>
#include <string>

class QFileSystemWatcher;
class QTimer;

// Tells when the settings file may have been changed on disk: a write, or
// another file renamed over it, as every program here saves it. A burst of
// changes is told once, a moment after it ends.
class TSettingsWatch : public QObject {
    Q_OBJECT

  public:
    TSettingsWatch(QObject* parent, std::function<void()> changed);

    // Watches this file from now on; empty watches nothing.
    void Watch(const std::string& path);
    // Tells again a moment from now, for a change that could not be taken yet.
    void Later();

  private:
    void Touched();

    QFileSystemWatcher* watcher_;
    QTimer* settle_;
    std::function<void()> changed_;
    QString path_;
};

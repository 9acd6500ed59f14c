#include "app/window/SettingsWatch.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <utility>

namespace {

// Long enough for a save and the start times written after it to pass as one.
constexpr int SettleMilliseconds = 300;

} // namespace

TSettingsWatch::TSettingsWatch(QObject* parent, std::function<void()> changed)
    : QObject(parent), watcher_(new QFileSystemWatcher(this)), settle_(new QTimer(this)),
      changed_(std::move(changed)) {
    settle_->setSingleShot(true);
    settle_->setInterval(SettleMilliseconds);
    connect(settle_, &QTimer::timeout, this, [this] { changed_(); });
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &TSettingsWatch::Touched);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &TSettingsWatch::Touched);
}

void TSettingsWatch::Watch(const std::string& path) {
    if (!watcher_->files().isEmpty())
        watcher_->removePaths(watcher_->files());
    if (!watcher_->directories().isEmpty())
        watcher_->removePaths(watcher_->directories());
    path_ = QString::fromStdString(path);
    if (path_.isEmpty())
        return;
    // The folder too: a file renamed over the watched one ends its watch.
    watcher_->addPath(QFileInfo(path_).absolutePath());
    if (QFileInfo::exists(path_))
        watcher_->addPath(path_);
}

void TSettingsWatch::Later() {
    settle_->start();
}

void TSettingsWatch::Touched() {
    if (!watcher_->files().contains(path_) && QFileInfo::exists(path_))
        watcher_->addPath(path_);
    settle_->start();
}

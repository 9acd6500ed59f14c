#include "app/window/WindowSettings.h"

#include <QStringList>

#include <algorithm>

namespace {

constexpr const char* LoggingKey = "Log/On";
constexpr const char* LogFileKey = "Log/File";
constexpr const char* DetailKey = "Status/Detail";
constexpr const char* ErrorsOnlyKey = "Status/ErrorsOnly";
constexpr const char* GeometryKey = "Window/Geometry";
constexpr const char* DockStateKey = "Window/Docks";
constexpr const char* RecentFilesKey = "Files/Recent";

} // namespace

TWindowSettings::TWindowSettings()
    : settings_(QSettings::UserScope, "Tamrik Corporation", "ZURarezi") {}

bool TWindowSettings::LoggingOn() const {
    return settings_.value(LoggingKey, false).toBool();
}

std::string TWindowSettings::LogFile() const {
    return settings_.value(LogFileKey).toString().toStdString();
}

void TWindowSettings::SetLogging(bool on, const std::string& file) {
    settings_.setValue(LogFileKey, QString::fromStdString(file));
    Set(LoggingKey, on);
}

int TWindowSettings::DetailLevel(int fallback) const {
    return settings_.value(DetailKey, fallback).toInt();
}

void TWindowSettings::SetDetailLevel(int level) {
    Set(DetailKey, level);
}

bool TWindowSettings::ErrorsOnly() const {
    return settings_.value(ErrorsOnlyKey, false).toBool();
}

void TWindowSettings::SetErrorsOnly(bool on) {
    Set(ErrorsOnlyKey, on);
}

QByteArray TWindowSettings::Geometry() const {
    return settings_.value(GeometryKey).toByteArray();
}

QByteArray TWindowSettings::DockState() const {
    return settings_.value(DockStateKey).toByteArray();
}

void TWindowSettings::SetWindow(const QByteArray& geometry, const QByteArray& dockState) {
    settings_.setValue(GeometryKey, geometry);
    Set(DockStateKey, dockState);
}

std::vector<std::string> TWindowSettings::RecentFiles() const {
    std::vector<std::string> files;
    for (const QString& file : settings_.value(RecentFilesKey).toStringList())
        files.push_back(file.toStdString());
    return files;
}

void TWindowSettings::AddRecentFile(const std::string& file) {
    QStringList files = settings_.value(RecentFilesKey).toStringList();
    files.removeAll(QString::fromStdString(file));
    files.prepend(QString::fromStdString(file));
    Set(RecentFilesKey, files.mid(0, RecentFileCount));
}

void TWindowSettings::Set(const char* key, const QVariant& value) {
    settings_.setValue(key, value);
    settings_.sync();
}

QRect PlaceInside(const QRect& frame, const QRect& area) {
    QRect placed(frame.topLeft(), frame.size().boundedTo(area.size()));
    placed.moveLeft(std::clamp(placed.left(), area.left(), area.right() - placed.width() + 1));
    placed.moveTop(std::clamp(placed.top(), area.top(), area.bottom() - placed.height() + 1));
    return placed;
}

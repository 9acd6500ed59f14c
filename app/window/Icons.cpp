#include "app/window/Icons.h"

#include <QApplication>
#include <QFileInfo>
#include <QResource>

namespace {

constexpr const char* BreezeResource = "/usr/share/icons/breeze/breeze-icons.rcc";

// Registers the Breeze resource file as the icon theme "breeze", once. The
// platform theme stays in charge when the file is missing.
void UseBreeze() {
    static const bool registered = [] {
        if (!QFileInfo::exists(BreezeResource) ||
            !QResource::registerResource(BreezeResource, "/icons/breeze"))
            return false;
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << ":/icons");
        QIcon::setThemeName("breeze");
        return true;
    }();
    (void)registered;
}

} // namespace

QIcon SetIcon(const char* name, QStyle::StandardPixmap fallback) {
    UseBreeze();
    QIcon themed = QIcon::fromTheme(name);
    if (!themed.isNull())
        return themed;
    return QApplication::style()->standardIcon(fallback);
}

QIcon SiteNodeIcon(TSiteNodeKind kind) {
    switch (kind) {
    case TSiteNodeKind::Station:
        return SetIcon("network-wireless-hotspot", QStyle::SP_DriveNetIcon);
    case TSiteNodeKind::Sensor:
        return SetIcon("measure", QStyle::SP_FileIcon);
    case TSiteNodeKind::Basin:
        return SetIcon("raindrop", QStyle::SP_DirIcon);
    case TSiteNodeKind::District:
        return SetIcon("map-flat", QStyle::SP_DirIcon);
    case TSiteNodeKind::City:
        return SetIcon("go-home", QStyle::SP_DirHomeIcon);
    case TSiteNodeKind::County:
        return SetIcon("edit-map", QStyle::SP_DirIcon);
    case TSiteNodeKind::State:
        return SetIcon("flag", QStyle::SP_DirIcon);
    case TSiteNodeKind::Country:
        return SetIcon("globe", QStyle::SP_DirIcon);
    case TSiteNodeKind::PrimaryChannel:
        return SetIcon("network-wired", QStyle::SP_DriveNetIcon);
    case TSiteNodeKind::RandomChannel:
        return SetIcon("media-playlist-shuffle", QStyle::SP_DriveNetIcon);
    }
    return {};
}

QIcon SiteViewIcon(TSiteView view) {
    return SiteNodeIcon(LevelKinds(view)[0]);
}

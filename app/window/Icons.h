#pragma once

#include "editor/SiteTree.h"
#include "editor/SiteView.h"

#include <QIcon>
#include <QStyle>

// An icon of the Breeze set when its resource file is installed, else of the
// platform theme, else the style's own standard icon.
QIcon SetIcon(const char* name, QStyle::StandardPixmap fallback);

// The icon of a tree node's kind, and of a view: the kind of its first level.
QIcon SiteNodeIcon(TSiteNodeKind kind);
QIcon SiteViewIcon(TSiteView view);

#pragma once

#include <QString>

// Gives a control its name and its hint, shown as tool tip and in a status bar.
template <class TWidget> TWidget* Named(TWidget* widget, const char* name, const char* hint = "") {
    widget->setObjectName(name);
    widget->setToolTip(hint);
    widget->setStatusTip(hint);
    return widget;
}

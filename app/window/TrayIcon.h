#pragma once

#include "support/TimeValue.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class QMenu;
class QSystemTrayIcon;
class TAppCore;

// The program in the desktop's tray, where the desktop has one: the next
// export and the last result as its tool tip, a message when an export
// fails, and the window brought back by a click.
class TTrayIcon : public QObject {
    Q_OBJECT

  public:
    TTrayIcon(TAppCore& core, std::function<void()> showWindow, QObject* parent = nullptr);
    ~TTrayIcon() override;

    // After an export or a change of the schedule.
    void Update();
    // The tool tip's text, tray or none.
    static std::string ToolTip(TAppCore& core);

  private:
    TAppCore& core_;
    QSystemTrayIcon* icon_ = nullptr;
    std::unique_ptr<QMenu> menu_;
    // The last failure told, by group and time, so that each is told once.
    std::optional<std::pair<std::string, TimeValue>> told_;
};

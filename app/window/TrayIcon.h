#pragma once

#include "support/TimeValue.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class QAction;
class QIcon;
class QMenu;
class QSystemTrayIcon;
class TAppCore;

// What the tray icon shows at a glance.
enum class TTrayState { Running, Paused, Stopped, Failed };

// The main window's commands that the tray's menu offers as well.
struct TTrayCommands {
    QAction* exportNow = nullptr;
    QAction* pause = nullptr;
    QAction* exit = nullptr;
};

// The program in the desktop's tray, where the desktop has one: the next
// export, the schedule's state and the last result as its tool tip, a mark
// on the icon from a failed export until the window is seen, a message when
// an export fails, and the window brought back by a click.
class TTrayIcon : public QObject {
    Q_OBJECT

  public:
    TTrayIcon(TAppCore& core, const std::function<void()>& showWindow,
              const TTrayCommands& commands, QObject* parent = nullptr);
    ~TTrayIcon() override;

    // After an export or a change of the schedule.
    void Update();
    // The window has been looked at: a failure no longer marks the icon.
    void FailureSeen();

    TTrayState State() const;
    std::string ToolTip() const;
    QMenu& Menu() { return *menu_; }
    // The program's icon marked with a state, as the tray shows it.
    static QIcon StateIcon(TTrayState state);

  private:
    TAppCore& core_;
    QSystemTrayIcon* icon_ = nullptr;
    std::unique_ptr<QMenu> menu_;
    QAction* pause_ = nullptr;
    QAction* schedulePause_ = nullptr;
    // The last failure told, by group and time, so that each is told once.
    std::optional<std::pair<std::string, TimeValue>> told_;
    // The group of a failure told since the window was last seen.
    std::string unseenFailure_;
};

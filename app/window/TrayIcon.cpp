#include "app/window/TrayIcon.h"

#include "app/core/AppCore.h"
#include "app/window/Icons.h"
#include "support/Format.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

#include <utility>

TTrayIcon::TTrayIcon(TAppCore& core, const std::function<void()>& showWindow,
                     const TTrayCommands& commands, QObject* parent)
    : QObject(parent), core_(core), menu_(std::make_unique<QMenu>()),
      schedulePause_(commands.pause) {
    menu_->setObjectName("trayMenu");
    connect(menu_->addAction("&Show ZU Rarezi"), &QAction::triggered, this, showWindow);
    menu_->addSeparator();
    menu_->addAction(commands.exportNow);
    // Its own entry: the window's check mark reads oddly in a menu of verbs.
    pause_ = menu_->addAction(QString());
    pause_->setObjectName("trayPause");
    connect(pause_, &QAction::triggered, commands.pause, &QAction::trigger);
    menu_->addSeparator();
    menu_->addAction(commands.exit);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        icon_ = new QSystemTrayIcon(this);
        icon_->setObjectName("trayIcon");
        icon_->setContextMenu(menu_.get());
        connect(icon_, &QSystemTrayIcon::activated, this,
                [showWindow](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::Trigger ||
                        reason == QSystemTrayIcon::DoubleClick)
                        showWindow();
                });
    }
    Update();
    if (icon_ != nullptr)
        icon_->show();
}

TTrayIcon::~TTrayIcon() = default;

TTrayState TTrayIcon::State() const {
    const TScheduler& scheduler = core_.Scheduler();
    // A failure first: it needs someone, a pause only explains the silence.
    if (!unseenFailure_.empty())
        return TTrayState::Failed;
    if (scheduler.Stopped())
        return TTrayState::Stopped;
    if (scheduler.Paused())
        return TTrayState::Paused;
    return TTrayState::Running;
}

std::string TTrayIcon::ToolTip() const {
    std::string text = core_.Caption();
    const TScheduler& scheduler = core_.Scheduler();
    if (scheduler.Stopped())
        text += "\nScheduled exports are stopped";
    else if (scheduler.Paused())
        text += "\nScheduled exports are paused";
    text += "\nNext: " + scheduler.PollGroupText();
    if (scheduler.PollTimeText() != TScheduler::DisabledText)
        text += " at " + scheduler.PollTimeText();
    const std::string& group = core_.LastExportedGroup();
    if (!group.empty()) {
        const TGroupActivity last = core_.Activity(group);
        text += "\nLast: " + group + ", " + last.ResultText() + " at " +
                FormatText("%j", {*last.LastAttempt});
    }
    if (!unseenFailure_.empty())
        text += "\nFailed since the window was last seen: " + unseenFailure_;
    return text;
}

QIcon TTrayIcon::StateIcon(TTrayState state) {
    QIcon program = QApplication::windowIcon();
    if (state == TTrayState::Running)
        return program;
    const QIcon mark =
        state == TTrayState::Failed    ? SetIcon("dialog-error", QStyle::SP_MessageBoxCritical)
        : state == TTrayState::Stopped ? SetIcon("media-playback-stop", QStyle::SP_MediaStop)
                                       : SetIcon("media-playback-pause", QStyle::SP_MediaPause);
    QIcon marked;
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap = program.pixmap(size, size);
        QPainter painter(&pixmap);
        const int markSize = size * 5 / 8;
        painter.drawPixmap(size - markSize, size - markSize, mark.pixmap(markSize, markSize));
        painter.end();
        marked.addPixmap(pixmap);
    }
    return marked;
}

void TTrayIcon::Update() {
    const std::string& group = core_.LastExportedGroup();
    const TGroupActivity last = group.empty() ? TGroupActivity{} : core_.Activity(group);
    std::optional<std::pair<std::string, TimeValue>> failure;
    if (!group.empty() && !last.LastError.empty())
        failure = std::make_pair(group, *last.LastAttempt);
    const bool news = failure && told_ != failure;
    if (news) {
        told_ = failure;
        unseenFailure_ = group;
    }
    pause_->setText(core_.Scheduler().Paused() ? "&Resume Exports" : "&Pause Exports");
    pause_->setEnabled(schedulePause_->isEnabled());
    if (icon_ == nullptr)
        return;
    icon_->setIcon(StateIcon(State()));
    icon_->setToolTip(QString::fromStdString(ToolTip()));
    if (news)
        icon_->showMessage("Export failed", QString::fromStdString(last.LastError),
                           QSystemTrayIcon::Critical);
}

void TTrayIcon::FailureSeen() {
    if (unseenFailure_.empty())
        return;
    unseenFailure_.clear();
    Update();
}

#include "app/window/TrayIcon.h"

#include "app/core/AppCore.h"
#include "support/Format.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

#include <utility>

TTrayIcon::TTrayIcon(TAppCore& core, std::function<void()> showWindow, QObject* parent)
    : QObject(parent), core_(core) {
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    icon_ = new QSystemTrayIcon(QApplication::windowIcon(), this);
    icon_->setObjectName("trayIcon");
    menu_ = std::make_unique<QMenu>();
    connect(menu_->addAction("&Show ZU Rarezi"), &QAction::triggered, this, showWindow);
    icon_->setContextMenu(menu_.get());
    connect(icon_, &QSystemTrayIcon::activated, this,
            [showWindow](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    showWindow();
            });
    Update();
    icon_->show();
}

TTrayIcon::~TTrayIcon() = default;

std::string TTrayIcon::ToolTip(TAppCore& core) {
    std::string text = core.Caption();
    const TScheduler& scheduler = core.Scheduler();
    text += "\nNext: " + scheduler.PollGroupText();
    if (scheduler.PollTimeText() != TScheduler::DisabledText)
        text += " at " + scheduler.PollTimeText();
    const std::string& group = core.LastExportedGroup();
    if (!group.empty()) {
        const TGroupActivity last = core.Activity(group);
        text += "\nLast: " + group + ", " + last.ResultText() + " at " +
                FormatText("%j", {*last.LastAttempt});
    }
    return text;
}

void TTrayIcon::Update() {
    if (icon_ == nullptr)
        return;
    icon_->setToolTip(QString::fromStdString(ToolTip(core_)));
    const std::string& group = core_.LastExportedGroup();
    if (group.empty())
        return;
    const TGroupActivity last = core_.Activity(group);
    const auto failure = std::make_pair(group, *last.LastAttempt);
    if (last.LastError.empty() || told_ == failure)
        return;
    told_ = failure;
    icon_->showMessage("Export failed", QString::fromStdString(last.LastError),
                       QSystemTrayIcon::Critical);
}

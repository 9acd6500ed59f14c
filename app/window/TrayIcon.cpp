#include "app/window/TrayIcon.h"

#include "app/core/AppCore.h"
#include "support/Format.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

#include <utility>

namespace {

// The group exported last, with its record; none before the first export.
const std::pair<const std::string, TGroupActivity>* Latest(const TAppCore& core) {
    const std::pair<const std::string, TGroupActivity>* latest = nullptr;
    for (const auto& entry : core.Activities()) {
        if (entry.second.LastAttempt &&
            (latest == nullptr || *entry.second.LastAttempt > *latest->second.LastAttempt))
            latest = &entry;
    }
    return latest;
}

} // namespace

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
    if (const auto* latest = Latest(core)) {
        text += "\nLast: " + latest->first + ", " + latest->second.ResultText() + " at " +
                FormatText("%j", {*latest->second.LastAttempt});
    }
    return text;
}

void TTrayIcon::Update() {
    if (icon_ == nullptr)
        return;
    icon_->setToolTip(QString::fromStdString(ToolTip(core_)));
    const auto* latest = Latest(core_);
    if (latest == nullptr || latest->second.LastError.empty() ||
        told_ == latest->second.LastAttempt)
        return;
    told_ = latest->second.LastAttempt;
    icon_->showMessage("Export failed", QString::fromStdString(latest->second.LastError),
                       QSystemTrayIcon::Critical);
}

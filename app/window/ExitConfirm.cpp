#include "app/window/ExitConfirm.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

TfrmExitConfirm::TfrmExitConfirm(int timeoutMilliseconds)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowStaysOnTopHint) {
    setObjectName("TfrmExitConfirm");
    setWindowTitle("Exit...");
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* icon = new QLabel;
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    auto* text = new QLabel("Are you sure you want to close this application?");
    auto* ok = new QPushButton("&OK");
    ok->setObjectName("btnOK");
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton("&Cancel");
    cancel->setObjectName("btnCancel");
    // A stray Enter must not end every scheduled export.
    cancel->setDefault(true);
    cancel->setFocus();

    auto* message = new QHBoxLayout;
    message->addWidget(icon);
    message->addSpacing(8);
    message->addWidget(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(message);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // Not resizable: window managers then offer no maximise button either.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, [this] { done(Ok); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(Cancel); });
    timeout_.setSingleShot(true);
    timeout_.setInterval(timeoutMilliseconds);
    connect(&timeout_, &QTimer::timeout, this, [this] { done(TimedOut); });
    timeout_.start();
}

void TfrmExitConfirm::reject() {
    done(Cancel);
}

TfrmExitConfirm::TResult TfrmExitConfirm::Run() {
    setResult(Pending);
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    adjustSize();
    move(screen()->availableGeometry().center() - rect().center());
    show();
    // The timers, the scheduler and the other commands stay live meanwhile.
    loop.exec();
    return static_cast<TResult>(result());
}

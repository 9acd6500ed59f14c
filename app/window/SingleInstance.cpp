#include "app/window/SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

#include <utility>

namespace {

constexpr int TellTimeout = 2000;
constexpr char Request = 'r';

// The runtime folder is private to the user and not swept by age as the
// temporary folder may be during months of running.
std::string Folder(const std::string& folder) {
    if (!folder.empty())
        return folder;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return (runtime.isEmpty() ? QDir::tempPath() : runtime).toStdString();
}

} // namespace

TSingleInstance::TSingleInstance(const std::string& name, const std::string& folder)
    : socketPath_(Folder(folder) + "/" + name),
      lock_(QString::fromStdString(socketPath_) + ".lock") {
    // A lock left by a crashed start is taken over, never waited for.
    lock_.setStaleLockTime(0);
}

bool TSingleInstance::Acquire(std::function<void()> onOtherStart) {
    if (!lock_.tryLock()) {
        silent_ = !TellRunningInstance();
        return false;
    }
    const QString socketName = QString::fromStdString(socketPath_);
    // A socket file left by a crashed start would block listening.
    QLocalServer::removeServer(socketName);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(server_.get(), &QLocalServer::newConnection,
                     [server = server_.get(), onOtherStart = std::move(onOtherStart)] {
                         while (QLocalSocket* socket = server->nextPendingConnection()) {
                             QObject::connect(socket, &QLocalSocket::disconnected, socket,
                                              &QObject::deleteLater);
                             QObject::connect(socket, &QLocalSocket::readyRead, socket,
                                              [socket, onOtherStart] {
                                                  if (socket->readAll().contains(Request))
                                                      onOtherStart();
                                              });
                         }
                     });
    server_->listen(socketName);
    return true;
}

bool TSingleInstance::TellRunningInstance() const {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath_));
    if (!socket.waitForConnected(TellTimeout))
        return false;
    socket.write(&Request, 1);
    const bool sent = socket.waitForBytesWritten(TellTimeout);
    socket.disconnectFromServer();
    return sent;
}

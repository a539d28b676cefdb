#include "app/entry/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include <unistd.h>

namespace lumetry {
namespace {

constexpr const char* showRequest = "show\n";

}  // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder))
{
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                while (socket->canReadLine()) {
                    if (socket->readLine() == showRequest) emit showRequested();
                }
            });
        }
    });
}

SingleInstance::~SingleInstance() { server_.close(); }

QString SingleInstance::defaultFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir()) return runtime;
    // Without a runtime folder: a folder of our own, readable by us only.
    const QString own = QDir::tempPath() + "/lumetry-" + QString::number(getuid());
    QDir().mkpath(own);
    QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return own;
}

bool SingleInstance::claimIfFree()
{
    const QString socketPath = folder_ + "/lumetry.socket";
    lock_ = std::make_unique<QLockFile>(folder_ + "/lumetry.lock");
    // A lock left by a process that has died is taken over.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        QLocalServer::removeServer(socketPath);
        server_.setSocketOptions(QLocalServer::UserAccessOption);
        server_.listen(socketPath);
        return true;
    }
    lock_.reset();
    return false;
}

SingleInstance::Outcome SingleInstance::claim(int answerTimeoutMs)
{
    if (claimIfFree()) return Outcome::primary;
    const QString socketPath = folder_ + "/lumetry.socket";
    // The holder may still be starting: keep trying until it listens.
    QDeadlineTimer deadline(answerTimeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(200)) {
            socket.write(showRequest);
            socket.flush();
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return Outcome::handedOver;
        }
        QThread::msleep(100);
    }
    return Outcome::unreachable;
}

}  // namespace lumetry

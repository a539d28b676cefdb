#include "app/entry/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "probe/AppDataFolder.h"
#include "probe/DataFolderError.h"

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

SingleInstance::~SingleInstance()
{
    server_.close();
    if (folderFd_ >= 0) ::close(folderFd_);
}

QString SingleInstance::socketPath()
{
    const QString plain = folder_ + "/lumetry.socket";
    // Qt binds the socket first under a temporary name beside it (a folder
    // "<name>-XXXXXX" holding "s") to set its access rights, so that name
    // must fit too.
    constexpr qsizetype temporaryNameExtra = 16;
    if (QFile::encodeName(plain).size() + temporaryNameExtra < qsizetype(sizeof(sockaddr_un::sun_path))) return plain;
    if (folderFd_ < 0) folderFd_ = ::open(QFile::encodeName(folder_).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0) return plain;
    return QString("/proc/self/fd/%1/lumetry.socket").arg(folderFd_);
}

QString SingleInstance::defaultFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && unsafeReason(runtime).isEmpty()) return runtime;
    // Not the temporary folder: any user may make a folder there first. The
    // data folder lies in our home and is made readable by us only.
    const std::string base = AppDataFolder::applicationSupport();
    try {
        return QString::fromStdString(AppDataFolder::create(base));
    } catch (const DataFolderError&) {
        // The claim says what is wrong with it.
        return base.empty() ? QString() : QString::fromStdString(AppDataFolder::url(base));
    }
}

QString SingleInstance::unsafeReason(const QString& folder)
{
    if (folder.isEmpty()) return "there is no home folder";
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0) return QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISLNK(st.st_mode)) return "it is a link";
    if (!S_ISDIR(st.st_mode)) return "it is not a folder";
    if (st.st_uid != geteuid()) return "it belongs to another user";
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "other users may change it";
    return {};
}

bool SingleInstance::folderIsSafe()
{
    if (const QString why = unsafeReason(folder_); !why.isEmpty()) {
        problem_ = "Lumetry can't start: the folder for its lock, " + folder_ + ", isn't safe to use (" + why + ").";
        return false;
    }
    return true;
}

bool SingleInstance::claimIfFree()
{
    if (!folderIsSafe()) return false;
    const QString socketPath = this->socketPath();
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
    if (!folderIsSafe()) return Outcome::refused;
    if (claimIfFree()) return Outcome::primary;
    const QString socketPath = this->socketPath();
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

#include "moc_SingleInstance.cpp"

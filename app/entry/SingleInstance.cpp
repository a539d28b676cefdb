#include "app/entry/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QThread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "probe/AppDataFolder.h"
#include "probe/DataFolderError.h"
#include "probe/OwnerOnly.h"
#include "probe/linux/LockHolders.h"

namespace lumetry {
namespace {

constexpr const char* showRequest = "show\n";

// Only a socket of ours, left by a Lumetry that ended without closing it,
// gives way to a new one; the history's folder may hold anything of anyone's.
bool clearSocketPlace(const QByteArray& path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return errno == ENOENT;
    return S_ISSOCK(st.st_mode) && st.st_uid == geteuid() && ::unlink(path.constData()) == 0;
}

// Whether the other end of a connected socket runs as this user; not when
// that can't be told.
bool peerIsOurs(qintptr socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(socket), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

}  // namespace

SingleInstance::SingleInstance(QStringList folders, std::string historyFile, QObject* parent) : QObject(parent)
{
    // No folder at all is refused like a missing home.
    if (folders.isEmpty()) folders << QString();
    places_.reserve(std::size_t(folders.size()) + 1);
    for (QString& folder : folders) places_.push_back(Place{.folder = std::move(folder)});
    if (!historyFile.empty())
        places_.push_back(Place{.fileLock = std::make_unique<HistoryFileLock>(std::move(historyFile))});
}

SingleInstance::~SingleInstance()
{
    for (Place& place : places_) {
        if (place.server) place.server->close();
        if (place.folderFd >= 0) ::close(place.folderFd);
    }
}

QString SingleInstance::socketPath(Place& place)
{
    if (place.fileLock) return historySocketName(place.fileLock->identity());
    const QString name = "lumetry.socket";
    const QString plain = place.folder + "/" + name;
    // Qt binds the socket first under a temporary name beside it (a folder
    // "<name>-XXXXXX" holding "s") to set its access rights, so that name
    // must fit too.
    constexpr qsizetype temporaryNameExtra = 16;
    if (QFile::encodeName(plain).size() + temporaryNameExtra < qsizetype(sizeof(sockaddr_un::sun_path))) return plain;
    if (place.folderFd < 0)
        place.folderFd = ::open(QFile::encodeName(place.folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (place.folderFd < 0) return plain;
    return QString("/proc/self/fd/%1/").arg(place.folderFd) + name;
}

QString SingleInstance::historySocketName(const HistoryFileLock::Identity& file)
{
    return QString("lumetry-history-%1-%2").arg(quint64(file.device), 0, 16).arg(quint64(file.inode), 0, 16);
}

QStringList SingleInstance::defaultFolders()
{
    QStringList folders;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && unsafeReason(runtime).isEmpty()) folders << runtime;
    // The history's own folder, whatever runtime folder a launch was given.
    // Not the temporary folder: any user may make a folder there first. The
    // data folder lies in our home and is made readable by us only.
    const std::string base = AppDataFolder::applicationSupport();
    QString data;
    try {
        data = QString::fromStdString(AppDataFolder::create(base));
    } catch (const DataFolderError&) {
        // The claim says what is wrong with it.
        if (!base.empty()) data = QString::fromStdString(AppDataFolder::url(base));
    }
    // Without a home there is no history of ours to guard.
    if (!data.isEmpty()) folders << data;
    // One lock file taken twice would find itself held.
    folders.removeDuplicates();
    return folders;
}

QString SingleInstance::unsafeReason(const QString& folder)
{
    if (folder.isEmpty()) return "there is no home folder";
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0) return QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISLNK(st.st_mode)) return "it is a link";
    if (!S_ISDIR(st.st_mode)) return "it is not a folder";
    if (st.st_uid != geteuid()) return OwnerOnly::anotherUsers;
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "other users may change it";
    return {};
}

QString SingleInstance::described(const Place& place)
{
    if (place.fileLock)
        return "its history, " + QFile::decodeName(QByteArray::fromStdString(place.fileLock->path())) + ",";
    return "its lock in " + place.folder;
}

std::string SingleInstance::lockedFile(const Place& place)
{
    if (place.fileLock) return place.fileLock->path();
    return QFile::encodeName(place.folder + "/lumetry.lock").toStdString();
}

QString SingleInstance::unanswered(const Place& place)
{
    const std::string path = lockedFile(place);
    const QString file = QFile::decodeName(QByteArray::fromStdString(path));
    // The history's lock is one byte of it; any other lock is a lumetry.lock's flock.
    const LockHolders::Tried tried{place.fileLock ? std::optional<off_t>(HistoryFileLock::lockByte) : std::nullopt};
    const std::vector<LockHolders::Holder> holders = LockHolders::of(path, tried);
    // Nobody else may open the file now, so once they let go, or the
    // computer restarts, it is free.
    if (LockHolders::anotherUser(holders) || LockHolders::heldBySomeoneElse(holders))
        return "Lumetry can't start: " + file + " is locked by " +
               QString::fromStdString(LockHolders::described(holders)) +
               "; try again once they let go of it, or after restarting the computer.";
    // Where /proc hides other users' processes (hidepid), theirs are unseen
    // too: waiting for one never frees the file.
    if (const std::optional<LockHolders::Holder> holder = LockHolders::ours(holders); holder && holder->unseen)
        return "Lumetry can't start: " + file + " is locked by " +
               QString::fromStdString(LockHolders::described(holders) + LockHolders::unseenMayBeAnotherUsers()) + ".";
    const std::string ours = LockHolders::programOf(::getpid());
    const bool running = !holders.empty() && std::all_of(holders.begin(), holders.end(), [&](const auto& holder) {
        return holder.user == ::geteuid() && !ours.empty() && holder.program == ours;
    });
    if (running) return "Lumetry is already running but didn't answer; try again in a moment.";
    return "Lumetry can't start: " + file + " is locked by a program that didn't answer; try again in a moment.";
}

bool SingleInstance::foldersAreSafe()
{
    for (const Place& place : places_) {
        // The history file's folder is anyone's: its lock file is checked as it is taken.
        if (place.fileLock) continue;
        if (const QString why = unsafeReason(place.folder); !why.isEmpty()) {
            problem_ =
                "Lumetry can't start: the folder for its lock, " + place.folder + ", isn't safe to use (" + why + ")" +
                (why == OwnerOnly::anotherUsers
                     ? "; ask the computer's administrator to make it yours or remove it, then start Lumetry again."
                     : ".");
            return false;
        }
    }
    return true;
}

void SingleInstance::listen(Place& place)
{
    const QString path = socketPath(place);
    if (!place.fileLock && !clearSocketPlace(QFile::encodeName(path))) return;
    place.server = std::make_unique<QLocalServer>();
    connect(place.server.get(), &QLocalServer::newConnection, this, [this, server = place.server.get()] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            // Anyone may reach a name in the abstract namespace.
            if (!peerIsOurs(socket->socketDescriptor())) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                while (socket->canReadLine()) {
                    if (socket->readLine() == showRequest) emit showRequested();
                }
            });
        }
    });
    place.server->setSocketOptions(place.fileLock ? QLocalServer::AbstractNamespaceOption
                                                  : QLocalServer::UserAccessOption);
    place.server->listen(path);
}

bool SingleInstance::take(Place& place)
{
    if (!place.fileLock) {
        place.lock = std::make_unique<LockFile>(lockedFile(place));
        const LockFile::Result result = place.lock->tryLock();
        if (result == LockFile::Result::failed) {
            problem_ = "Lumetry can't start: its lock file, " +
                       QFile::decodeName(QByteArray::fromStdString(place.lock->path())) + ", can't be locked (" +
                       QString::fromStdString(place.lock->failure()) + ").";
            place.lock.reset();
            return false;
        }
        if (result == LockFile::Result::held) place.lock.reset();
        return result == LockFile::Result::taken;
    }
    const HistoryFileLock::Result result = place.fileLock->tryLock();
    if (result == HistoryFileLock::Result::failed) {
        problem_ = "Lumetry can't start: " + described(place) + " can't be locked (" +
                   QString::fromStdString(place.fileLock->failure()) + ").";
        return false;
    }
    return result == HistoryFileLock::Result::taken;
}

void SingleInstance::release(Place& place)
{
    place.lock.reset();
    if (place.fileLock) place.fileLock->unlock();
}

bool SingleInstance::claimIfFree()
{
    taken_ = nullptr;
    problem_.clear();
    if (!foldersAreSafe()) return false;
    for (Place& place : places_) {
        if (!take(place)) {
            // Another Lumetry runs here, or the lock can't be used: none of ours is kept.
            for (Place& ours : places_) release(ours);
            if (problem_.isEmpty()) taken_ = &place;
            return false;
        }
    }
    for (Place& place : places_) listen(place);
    return true;
}

SingleInstance::Outcome SingleInstance::claim(int answerTimeoutMs)
{
    if (!foldersAreSafe()) return Outcome::refused;
    if (claimIfFree()) return Outcome::primary;
    if (!taken_) return Outcome::refused;
    const QString socketPath = SingleInstance::socketPath(*taken_);
    // The holder may still be starting: keep trying until it listens.
    QDeadlineTimer deadline(answerTimeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        if (taken_->fileLock) socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(200)) {
            if (!peerIsOurs(socket.socketDescriptor())) {
                problem_ = "Lumetry can't start: the socket for " + described(*taken_) + " belongs to another user.";
                return Outcome::refused;
            }
            socket.write(showRequest);
            socket.flush();
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return Outcome::handedOver;
        }
        QThread::msleep(100);
    }
    problem_ = unanswered(*taken_);
    return Outcome::unreachable;
}

}  // namespace lumetry

#include "moc_SingleInstance.cpp"

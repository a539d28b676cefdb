#pragma once

// One running Lumetry per user records the history. The first plain launch
// takes a lock file and listens on a local socket beside it; a later plain
// launch finds the lock taken, asks the running one to show its window and
// ends. The folder is $XDG_RUNTIME_DIR, else the private data folder: places
// no other user can make first. Whatever the folder, it is used only while it
// is a real folder (not a link) of this user that nobody else may write in.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace lumetry {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        primary,      // this process runs the application
        handedOver,   // the running one was asked to show its window
        unreachable,  // another holds the lock but did not answer
        refused,      // the folder is not safe to use: see problem()
    };

    explicit SingleInstance(QString folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The folder for this user's lock and socket.
    static QString defaultFolder();
    // Why `folder` may not hold the lock, in words; empty when it may.
    static QString unsafeReason(const QString& folder);

    // Takes the lock and listens, or hands over to the holder.
    Outcome claim(int answerTimeoutMs = 3000);
    // Takes the lock and listens when no other Lumetry holds it; asks nothing
    // of a holder. False too when the folder is not safe: see problem().
    bool claimIfFree();
    // After a refused claim: the sentence to show.
    const QString& problem() const { return problem_; }

signals:
    // A later launch asked for the main window.
    void showRequested();

private:
    bool folderIsSafe();
    // The socket's path as bind and connect take it: a local socket's path
    // holds at most 107 bytes, so in a deeper folder it is reached through
    // a descriptor of the folder that this object keeps open.
    QString socketPath();

    QString folder_;
    int folderFd_ = -1;
    QString problem_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
};

}  // namespace lumetry

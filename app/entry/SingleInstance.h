#pragma once

// One running Lumetry per user records the history. The first plain launch
// takes a lock file in each of its folders and listens on a local socket
// beside each; a later plain launch that finds one of them taken asks the
// running one, through that folder's socket, to show its window and ends.
// The folders are $XDG_RUNTIME_DIR, where it is safe, and the private data
// folder that holds the history: launches given different runtime folders (a
// desktop session's, an ssh login's) still meet at the history. Such a folder
// is used only while it is a real folder (not a link) of this user that nobody
// else may write in. Last, the history file this launch records into is
// locked itself (see HistoryFileLock), and its socket is named after the
// file's identity, not a path: launches with other homes given one file, by
// whatever name, meet there. A socket that answers for another user is never
// handed over to.

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "probe/LockFile.h"
#include "store/HistoryFileLock.h"

namespace lumetry {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        primary,      // this process runs the application
        handedOver,   // the running one was asked to show its window
        unreachable,  // another holds the lock but did not answer: see problem()
        refused,      // a folder or a lock can't be used, or another user answers: see problem()
    };

    // The locks are taken in the order of `folders`, then on
    // `historyFile` when one is given; this process runs the application
    // only while it holds all of them.
    explicit SingleInstance(QStringList folders, std::string historyFile = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // This user's folders for the locks and sockets: the runtime folder when
    // it is safe, then the data folder.
    static QStringList defaultFolders();
    // Why `folder` may not hold the lock, in words; empty when it may.
    static QString unsafeReason(const QString& folder);
    // The history file's socket: a name in the abstract namespace, after
    // the file's identity, so that every name of the file leads to it.
    static QString historySocketName(const HistoryFileLock::Identity& file);

    // Takes the locks and listens, or hands over to the holder.
    Outcome claim(int answerTimeoutMs = 3000);
    // Takes the locks and listens when no other Lumetry holds any of them;
    // asks nothing of a holder. False too when a folder is not safe: see problem().
    bool claimIfFree();
    // After a refused or unreachable claim: the sentence to show. For one
    // unreachable, it names the file locked and, where the system can tell,
    // another user holding it, or a holder /proc doesn't show, which may be
    // another user's; it says Lumetry is running only when a Lumetry of this
    // user holds it.
    const QString& problem() const { return problem_; }

signals:
    // A later launch asked for the main window.
    void showRequested();

private:
    struct Place {
        QString folder;
        // "lumetry.lock" and "lumetry.socket" in the folder.
        int folderFd = -1;
        std::unique_ptr<LockFile> lock;
        // The history file's place only, in place of `lock` and the folder;
        // its socket is in the abstract namespace.
        std::unique_ptr<HistoryFileLock> fileLock;
        std::unique_ptr<QLocalServer> server;
    };

    bool foldersAreSafe();
    // Takes the place's lock: false when another holds it or, with problem()
    // set, when it can't be used.
    bool take(Place& place);
    void release(Place& place);
    void listen(Place& place);
    // The socket's path as bind and connect take it: a local socket's path
    // holds at most 107 bytes, so in a deeper folder it is reached through
    // a descriptor of the folder that this object keeps open.
    static QString socketPath(Place& place);
    // What the place is, in a sentence: "its history, PATH," or "its lock in FOLDER".
    static QString described(const Place& place);
    // The file locked at the place.
    static std::string lockedFile(const Place& place);
    // Why a claim found the place's lock held and its holder didn't answer.
    static QString unanswered(const Place& place);

    std::vector<Place> places_;
    // The place whose lock another Lumetry held at the last claim.
    Place* taken_ = nullptr;
    QString problem_;
};

}  // namespace lumetry

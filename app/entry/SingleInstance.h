#pragma once

// One running Lumetry per user records the history. The first plain launch
// takes a lock file and listens on a local socket beside it; a later plain
// launch finds the lock taken, asks the running one to show its window and
// ends. The folder is $XDG_RUNTIME_DIR, else a private folder in the
// temporary folder.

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
    };

    explicit SingleInstance(QString folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The folder for this user's lock and socket.
    static QString defaultFolder();

    // Takes the lock and listens, or hands over to the holder.
    Outcome claim(int answerTimeoutMs = 3000);
    // Takes the lock and listens when no other Lumetry holds it; asks nothing of a holder.
    bool claimIfFree();

signals:
    // A later launch asked for the main window.
    void showRequested();

private:
    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
};

}  // namespace lumetry

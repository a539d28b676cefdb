// What the start-up and History benchmarks share: a scratch home for the
// application's files and a wait for the first paint.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace lumetry::bench {

// HOME, the XDG folders and the runtime folder point into a folder of its own
// for as long as this lives, so a run never touches the account's files.
class ScratchHome {
public:
    ScratchHome()
    {
        for (const char* dir : {"/home", "/run"}) QDir().mkpath(dir_.path() + dir);
        QFile::setPermissions(dir_.path() + "/run",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("HOME", (dir_.path() + "/home").toUtf8());
        qputenv("XDG_CONFIG_HOME", (dir_.path() + "/home/config").toUtf8());
        qputenv("XDG_DATA_HOME", (dir_.path() + "/home/data").toUtf8());
        qputenv("XDG_RUNTIME_DIR", (dir_.path() + "/run").toUtf8());
    }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

// Notes that anything was painted; installed on the application, it sees the first paint.
class FirstPaint : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) painted = true;
        return false;
    }
};

// Runs the event loop until `done` or `ms` have passed; whether it is done.
inline bool waitUntil(const std::function<bool()>& done, int ms = 20'000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

}  // namespace lumetry::bench

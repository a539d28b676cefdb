// A notification server for tests: owns org.freedesktop.Notifications on the
// session bus, appends "summary<TAB>body" of each notification to the file
// named by its argument, and prints "ready" once it owns the name.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>

// Qt exports the slots under the interface name given in the class info, and their names and
// parameter types form the D-Bus signatures that clients call. Renaming a slot or changing a type
// breaks those calls.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit NotificationService(QString log) : log_(std::move(log)) {}

public slots:
    QStringList GetCapabilities() { return {"body"}; }

    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body, const QStringList&,
                const QVariantMap&, int)
    {
        QFile f(log_);
        // The file is opened and closed for each notification, so a line is on disk before the
        // caller gets its reply.
        if (f.open(QIODevice::Append)) f.write((summary + "\t" + body + "\n").toUtf8());
        // Counts up before returning, so the first id is 1; the notification standard does not
        // allow 0.
        return ++count_;
    }

    // Qt sends the return value first and then the reference parameters, which gives the order the
    // standard asks for: name, vendor, version, protocol version.
    QString GetServerInformation(QString& vendor, QString& version, QString& protocolVersion)
    {
        vendor = "Lumetry tests";
        version = "1";
        protocolVersion = "1.2";
        return "test-notifications";
    }

private:
    QString log_;
    uint count_ = 0;
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s LOGFILE\n", argv[0]);
        return 2;
    }
    NotificationService service(QString::fromLocal8Bit(argv[1]));
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is registered before the name, so a client that sees the name already finds the
    // object.
    if (!bus.registerObject("/org/freedesktop/Notifications", &service, QDBusConnection::ExportAllSlots) ||
        !bus.registerService("org.freedesktop.Notifications")) {
        std::fprintf(stderr, "can't own org.freedesktop.Notifications on the session bus\n");
        return 1;
    }
    std::printf("ready\n");
    // Output to a pipe is buffered and exec keeps running, so without the flush a waiting script
    // would not see the line.
    std::fflush(stdout);
    return app.exec();
}

#include "NotificationService.moc"

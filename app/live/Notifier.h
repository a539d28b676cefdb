#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "app/live/NotificationResult.h"

namespace lumetry {

// Shows user notifications through org.freedesktop.Notifications on the
// session bus. Only the installed application posts. Main thread only.
class Notifier : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(const NotificationResult&)>;

    static Notifier& shared();

    Notifier(const QDBusConnection& bus, bool installed, QObject* parent = nullptr);

    // Returns at once. The completion runs later on the main thread, or at once
    // when this process can't post at all (not installed, no session bus).
    // Every post is a new notification.
    void post(const QString& title, const QString& body, Completion completion = nullptr);
    // Only the installed application posts; any other copy never does.
    bool installed() const { return installed_; }

private:
    void send(const QString& title, const QString& body, Completion completion);

    QDBusConnection bus_;
    bool installed_;
    std::optional<bool> serverReadsMarkup_;
};

}  // namespace lumetry

#pragma once

// "--status FILE" makes the running application describe its launch in FILE
// about 5 seconds after start: login item, notifications, visible titled
// windows and, with "--test-notification", whether a test notification got
// through. The file is replaced atomically; a late test outcome rewrites it.

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/live/LoginItem.h"
#include "app/live/NotificationResult.h"

namespace lumetry::LaunchChecks {

struct Services {
    std::function<LoginItemStatus()> loginItemStatus;
    // Asks for the notification word; the answer comes later on the main thread.
    std::function<void(std::function<void(QString)>)> notificationWord;
    std::function<int()> visibleWindows;
    // Posts a notification; the completion runs on the main thread (or at once).
    std::function<void(const QString& title, const QString& body, std::function<void(const NotificationResult&)>)> post;
    int delayMs = 5000;
};

inline constexpr const char* testTitle = "Lumetry notifications work";
inline constexpr const char* testBody = "This is the test from the launch check.";

QString loginItemWord(LoginItemStatus status);
// The file's text: three lines, a fourth with a test word; each ends in a line feed.
QString statusText(const QString& loginItem, const QString& notifications, int windowsVisible,
                   const std::optional<QString>& test);
// Replaces the file atomically; a failure is dropped.
void write(const QString& path, const QString& text);

// Does nothing without "--status" followed by a path.
void runIfRequested(const std::vector<std::string>& arguments, Services services);

// The application's own services: the autostart entry, the session bus's
// notification server, the visible titled windows and the notifier.
Services systemServices();

}  // namespace lumetry::LaunchChecks

#pragma once

#include <QString>

namespace lumetry {

// The outcome of one notification post.
struct NotificationResult {
    enum class Kind { failed, delivered, denied };

    Kind kind = Kind::failed;
    QString text;  // why it failed; empty otherwise

    static NotificationResult failed(const QString& text) { return {Kind::failed, text}; }
    static NotificationResult delivered() { return {Kind::delivered, {}}; }
    static NotificationResult denied() { return {Kind::denied, {}}; }

    bool operator==(const NotificationResult&) const = default;
};

}  // namespace lumetry

#pragma once

// Whether the desktop prefers dark: the freedesktop portal's
// org.freedesktop.appearance color-scheme (1 = dark), read without blocking
// and followed while the application runs; without a portal, the lightness
// of the platform's own window colour at start.

#include <QDBusVariant>
#include <QObject>

#include <optional>

namespace lumetry {

class SystemAppearance : public QObject {
    Q_OBJECT
public:
    // `platformPrefersDark`: what the platform palette said before ours replaced it.
    explicit SystemAppearance(bool platformPrefersDark, QObject* parent = nullptr);

    bool prefersDark() const { return portal_.value_or(platformPrefersDark_); }
    // The portal's value 1 is dark; 0 (no preference) and 2 (light) are not.
    static bool isDarkValue(unsigned value) { return value == 1; }

signals:
    void changed();

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void apply(std::optional<bool> portal);

    bool platformPrefersDark_;
    std::optional<bool> portal_;
};

}  // namespace lumetry

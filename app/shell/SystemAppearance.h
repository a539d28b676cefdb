#pragma once

// Whether the desktop prefers dark: the freedesktop portal's
// org.freedesktop.appearance color-scheme (1 = dark), read without blocking
// and followed while the application runs; without a portal, what the
// platform theme says (its colour scheme where Qt knows one, else the
// lightness of its window colour), read again whenever it reports a change.

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>

#include <optional>

namespace lumetry {

class SystemAppearance : public QObject {
    Q_OBJECT
public:
    // `platformPrefersDark`: what the platform palette said before ours replaced it.
    // `bus`: where the portal is asked (the session bus unless a test gives its own).
    explicit SystemAppearance(bool platformPrefersDark, QObject* parent = nullptr);
    SystemAppearance(bool platformPrefersDark, QDBusConnection bus, QObject* parent = nullptr);

    bool prefersDark() const { return portal_.value_or(platformPrefersDark_); }
    // The portal's value 1 is dark; 0 (no preference) and 2 (light) are not.
    static bool isDarkValue(unsigned value) { return value == 1; }

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void apply(std::optional<bool> portal);
    void followPlatform();
    void readPlatform();

    bool platformPrefersDark_;
    std::optional<bool> portal_;
    bool platformReadQueued_ = false;
};

}  // namespace lumetry

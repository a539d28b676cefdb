#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

namespace lumetry {

// The user's stored choices and the application's flags, under flat keys
// ("appearancePreference", "notify.cpu", ...). Kept as JSON so a Boolean false
// stays distinct from the text "false": only a stored false silences a resource.
// Used on the main thread only.
class UserDefaults {
public:
    // The application's own store, ~/.config/Lumetry/Lumetry.json.
    static UserDefaults& standard();

    // A store in the given file, for tests and scratch runs.
    explicit UserDefaults(const QString& filePath);

    QVariant value(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // True only for a stored Boolean; anything else (absent, text, number) is false.
    bool isBoolFalse(const QString& key) const;
    bool boolValue(const QString& key, bool fallback) const;
    QString stringValue(const QString& key) const;
    // Writes pending changes to the file now.
    void sync();

private:
    std::unique_ptr<QSettings> settings_;
};

}  // namespace lumetry

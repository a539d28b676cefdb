#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <map>
#include <memory>
#include <optional>

namespace lumetry {

// The user's stored choices and the application's flags, under flat keys
// ("appearancePreference", "notify.cpu", ...). Kept as JSON so a Boolean false
// stays distinct from the text "false": only a stored false silences a resource.
// Used on the main thread only.
//
// A file that isn't valid JSON is never written over: it is kept under a new
// name beside itself and the store starts empty. One that can't be read at all
// (a folder, a pipe, a refused file) is left as it is and nothing is saved
// this run. Either way standard error says so.
class UserDefaults {
public:
    // The application's own store, ~/.config/Lumetry/Lumetry.json.
    static UserDefaults& standard();
    static QString standardPath();

    // A store in the given file, for tests and scratch runs.
    explicit UserDefaults(const QString& filePath);
    ~UserDefaults();

    QVariant value(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // True only for a stored Boolean; anything else (absent, text, number) is false.
    bool isBoolFalse(const QString& key) const;
    bool boolValue(const QString& key, bool fallback) const;
    QString stringValue(const QString& key) const;
    // Writes pending changes to the file now, unless another holds the
    // lock Qt takes to write them past a moment.
    void sync();
    // False once the file turned out unusable: changes then live for this run only.
    bool saves() const { return settings_ != nullptr; }

    // How long a save waits for a lock another process of ours holds.
    static constexpr int lockWaitMs = 1000;

private:
    bool fileUsable() const;
    void keepPrivate() const;
    void dropLocksOfOthers(bool folderWasOpen) const;
    bool lockFree() const;
    // Hands what waits to Qt and writes it, when the lock is free.
    void save();
    void beforeChange();

    QString path_;
    std::unique_ptr<QSettings> settings_;
    QVariantMap unsaved_;
    // Changes no save could write yet, last one for each key: a value, or
    // none for a removal. Qt is given them only as it writes them, since it
    // would write what it holds from the event loop, and wait there without
    // end for its lock.
    std::map<QString, std::optional<QVariant>> waiting_;
};

}  // namespace lumetry

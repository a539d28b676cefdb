#pragma once

// Finds an installed app's icon by its identity (the desktop-file id, e.g.
// "org.gnome.Nautilus") on its own thread, "lumetry-appicon": the icon
// the caller's lookup names for it (the entry's Icon= key), an absolute image
// file or a name looked up in the user's icon theme, hicolor and pixmaps, as
// a picture (PNG, XPM) or a drawing (SVG). An icon equal to
// the generic executable icon, or one that shows nothing, counts as none. Every answer, none included, is
// cached for the process's resolver (AppIcons::shared()). Views use
// AppIdentityIcon; direct use:
//     resolver.icon(id, this, [this](std::optional<QImage> icon) { ... });

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "probe/SerialWorker.h"

namespace lumetry {

class AppIconResolver {
public:
    // What the cache holds for an identity: nothing yet, or an answer (maybe none).
    struct CacheState {
        bool cached = false;
        std::optional<QImage> icon;
    };

    // The icon an identity's desktop entry names: an absolute file or a name
    // in the icon themes; none when it names none. Runs on the icon thread.
    using EntryIcon = std::function<std::optional<QString>(const QString& identity)>;

    // `dataDirs`, most important first, hold icons/ and pixmaps/; `themes`
    // are looked in before hicolor.
    AppIconResolver(QStringList dataDirs, EntryIcon entryIcon, QStringList themes = {});
    ~AppIconResolver();
    AppIconResolver(const AppIconResolver&) = delete;
    AppIconResolver& operator=(const AppIconResolver&) = delete;

    // Any thread.
    CacheState peek(const QString& identity) const;

    // Answers on the main thread through `context`, at once when cached; an
    // answer for a context that is gone by then is dropped. Main thread.
    void icon(const QString& identity, QObject* context, std::function<void(std::optional<QImage>)> done);

    // Ends the icon thread once the lookup in flight is done; later asks are
    // never answered. For the application's end, before Qt's state goes that
    // a lookup reads. Main thread.
    void stop();

    // The lookup itself, without the cache; runs on the icon thread.
    std::optional<QImage> resolveIcon(const QString& identity) const;
    // How many lookups have run; each identity is looked up at most once.
    int resolutions() const;

    // A `side` × `side` rendering of the image, as bytes to compare.
    static QByteArray fingerprint(const QImage& image, int side);

private:
    std::optional<QString> iconFile(const QString& name) const;
    // The picture of an image file, an SVG drawn at 128 px.
    static std::optional<QImage> readIcon(const QString& file);
    std::optional<QImage> realIcon(const QString& file) const;
    const std::optional<QByteArray>& genericFingerprint() const;

    QStringList dataDirs_;
    QStringList themes_;
    EntryIcon entryIcon_;
    mutable std::mutex lock_;
    std::map<QString, std::optional<QImage>> cache_;
    mutable std::once_flag genericOnce_;
    mutable std::optional<QByteArray> generic_;
    mutable std::atomic<int> resolutions_{0};
    // Where answers arrive: the thread that made the resolver.
    QObject home_;
    // Last, so a lookup in flight ends before what it reads goes.
    SerialWorker worker_;
};

}  // namespace lumetry

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

#include "app/live/TickClock.h"
#include "app/live/UpdateState.h"
#include "core/base/Date.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace lumetry {

class UserDefaults;

// Checks the update feed, a small JSON document
// {"version": "1.5", "notes": "<p>…</p>", "page": "https://…"}, and publishes
// the outcome. Nothing downloaded is ever run: installing opens the release
// page in the browser. Only the installed application checks. Main thread only.
class Updater : public QObject {
    Q_OBJECT
public:
    struct Options {
        QUrl feed;
        QString currentVersion;
        bool installed = false;
        int timeoutMs = 15000;
        qint64 maxFeedBytes = 256 * 1024;
        // The daily schedule: a first look shortly after start, then hourly
        // looks that check when the last check is a day old.
        int firstLookMs = 60 * 1000;
        int lookEveryMs = 3600 * 1000;
        // What times the schedule and the time-out; none: Qt timers.
        std::shared_ptr<TickClock> clock;
        // What the last check is measured against; none: the wall clock.
        std::function<Date()> now;
    };

    // The feed is a setting: the text stored under feedKey, else defaultFeed.
    static constexpr const char* defaultFeed = "https://updates.lumetry.invalid/lumetry/feed.json";
    static constexpr const char* feedKey = "updateFeed";
    static constexpr const char* checksDailyKey = "com.quillfen.Quillfen.checksDaily";
    static constexpr const char* lastCheckKey = "com.quillfen.Quillfen.lastUpdateCheck";

    static Updater& shared();

    // The feed address from the settings; the default when none is stored.
    static QUrl feedURL(const UserDefaults& defaults);

    Updater(Options options, UserDefaults& defaults, QObject* parent = nullptr);
    ~Updater() override;

    UpdateState state() const { return state_; }
    // Also set directly by the capture mode's preview.
    void setState(const UpdateState& state);

    // The user's choice, kept between runs; only an installed copy acts on it.
    bool checksDaily() const { return checksDaily_; }
    void setChecksDaily(bool on);
    // This copy checks at all: only the installed application does.
    bool checksAtAll() const { return options_.installed; }

    // The application's version, "0" when unknown.
    QString currentVersion() const { return currentVersion_; }

    // Starts the daily schedule; nothing outside the installed application or
    // when already started.
    void start();
    bool started() const { return started_; }
    // False before start() and while a check runs.
    bool canCheck() const;
    // A check on the user's request: state checking, then exactly one final state.
    void checkNow();
    // Opens the offered version's release page; nothing without one.
    void install();
    QUrl releasePage() const { return releasePage_; }

    // Release notes without tags, trimmed.
    static QString plain(const QString& markup);
    // The feed may be fetched: HTTPS, or plain HTTP to this machine only.
    static bool isAllowedURL(const QUrl& url);
    // Numeric, component by component; none for a version that isn't one.
    static std::optional<int> compareVersions(const QString& a, const QString& b);

signals:
    void stateChanged();
    void checksDailyChanged();

private:
    void runCheck();
    void finishCheck(QNetworkReply* reply);
    void fail();
    void checkIfDue();
    std::function<void()> guardedCheckIfDue();

    Options options_;
    UserDefaults& defaults_;
    UpdateState state_;
    bool checksDaily_ = true;
    QString currentVersion_;
    bool started_ = false;
    QNetworkAccessManager* network_;
    QPointer<QNetworkReply> reply_;
    QUrl releasePage_;
};

}  // namespace lumetry

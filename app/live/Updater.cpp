/*
 * Fetches a JSON feed, compares its version with the running one and publishes the outcome as a
 * state. Scheduled looks pass through checkIfDue and the user's request through checkNow; both
 * reach runCheck, whose reply ends in finishCheck. A set reply_ means a check is running and keeps
 * a second from starting. Scheduled checks don't show the checking state, only their result.
 */
#include "app/live/Updater.h"

#include <QDesktopServices>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include "app/live/AppEnvironment.h"
#include "app/live/TimerClock.h"
#include "app/live/UserDefaults.h"
#include "probe/WallClock.h"

#ifndef LUMETRY_VERSION
#define LUMETRY_VERSION ""
#endif

namespace lumetry {
namespace {

constexpr int dayMs = 24 * 3600 * 1000;

std::optional<QList<int>> versionNumbers(const QString& version)
{
    // Nine digits at most fit an int, so toInt can't overflow. An empty text or "1.4b" gives none.
    static const QRegularExpression shape("^\\d{1,9}(\\.\\d{1,9})*$");
    if (!shape.match(version).hasMatch()) return std::nullopt;
    QList<int> numbers;
    for (const QString& part : version.split('.')) numbers << part.toInt();
    return numbers;
}

}  // namespace

Updater& Updater::shared()
{
    // The feed setting is read once, on first use; a later change to it takes effect in the next
    // run.
    static Updater* updater = new Updater(
        Options{
            .feed = feedURL(UserDefaults::standard()),
            .currentVersion = LUMETRY_VERSION,
            .installed = AppEnvironment::current().installed,
        },
        UserDefaults::standard());
    return *updater;
}

QUrl Updater::feedURL(const UserDefaults& defaults)
{
    const QString stored = defaults.stringValue(feedKey).trimmed();
    return QUrl(stored.isEmpty() ? QString(defaultFeed) : stored);
}

// Members are initialised in the order they are declared, so options_ is already filled when
// currentVersion_ reads it; the parameter has been moved from by then.
Updater::Updater(Options options, UserDefaults& defaults, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      defaults_(defaults),
      checksDaily_(defaults.boolValue(checksDailyKey, true)),
      currentVersion_(options_.currentVersion.isEmpty() ? QString("0") : options_.currentVersion),
      network_(new QNetworkAccessManager(this))
{
    if (!options_.clock) options_.clock = std::make_shared<TimerClock>();
    if (!options_.now) options_.now = WallClock::now;
}

Updater::~Updater()
{
    if (reply_) {
        // abort() emits finished at once, which would run finishCheck on an object being
        // destroyed, so the connections go first.
        reply_->disconnect(this);
        reply_->abort();
    }
}

void Updater::setState(const UpdateState& state)
{
    state_ = state;
    emit stateChanged();
}

void Updater::setChecksDaily(bool on)
{
    checksDaily_ = on;
    defaults_.setValue(checksDailyKey, on);
    if (started_) {
        if (on)
            options_.clock->repeat(options_.lookEveryMs / 1000.0, guardedCheckIfDue());
        else
            options_.clock->stopRepeating();
    }
    emit checksDailyChanged();
}

void Updater::start()
{
    if (!options_.installed || started_) return;
    // Must be set before setChecksDaily, which arms the clock only once started. The single first
    // look is armed even with daily checks off; checkIfDue then returns.
    started_ = true;
    setChecksDaily(checksDaily_);
    options_.clock->once(options_.firstLookMs / 1000.0, guardedCheckIfDue());
}

std::function<void()> Updater::guardedCheckIfDue()
{
    return [updater = QPointer<Updater>(this)] {
        if (updater) updater->checkIfDue();
    };
}

bool Updater::canCheck() const { return started_ && !reply_; }

void Updater::checkNow()
{
    if (!canCheck()) return;
    setState(UpdateState::checking());
    runCheck();
}

void Updater::checkIfDue()
{
    if (!started_ || !checksDaily_ || reply_) return;
    // A missing entry reads as 0 and counts as due. After a check at 1,000,000 seconds, 1,086,399
    // is too early and 1,086,400 is due.
    const double last = defaults_.value(lastCheckKey).toDouble();
    const double now = options_.now().secondsSince1970;
    // A clock set back counts as due, too.
    if (last > 0 && now >= last && now - last < dayMs / 1000.0) return;
    runCheck();
}

void Updater::runCheck()
{
    // Stored before the outcome is known, so a failed check also puts off the next scheduled one
    // by a day.
    defaults_.setValue(lastCheckKey, options_.now().secondsSince1970);
    if (!isAllowedURL(options_.feed)) {
        fail();
        return;
    }
    QNetworkRequest request(options_.feed);
    // Qt holds each redirect until redirectAllowed is emitted, so every target passes the same
    // test as the feed itself.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader, "Lumetry/" + currentVersion_);
    QNetworkReply* reply = network_->get(request);
    reply_ = reply;
    connect(reply, &QNetworkReply::redirected, this, [reply](const QUrl& target) {
        if (isAllowedURL(target))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    // The total is -1 when the server doesn't announce one, so the bytes received are checked as
    // well. An abort still emits finished and so ends as a failed check.
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        if (received > options_.maxFeedBytes || total > options_.maxFeedBytes) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finishCheck(reply); });
    // Only this check is cut short: a later one has a reply of its own.
    options_.clock->once(options_.timeoutMs / 1000.0, [updater = QPointer<Updater>(this), timed = QPointer(reply)] {
        if (updater && timed && updater->reply_ == timed) timed->abort();
    });
}

void Updater::finishCheck(QNetworkReply* reply)
{
    // The reply is still emitting its signal, so it can't be deleted outright. reply_ is cleared
    // before any state is published, so listeners already find canCheck() true.
    reply->deleteLater();
    reply_ = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        fail();
        return;
    }
    // One byte more than allowed is asked for, which tells a feed of exactly the limit from a
    // longer one.
    const QByteArray body = reply->read(options_.maxFeedBytes + 1);
    if (body.size() > options_.maxFeedBytes) {
        fail();
        return;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        fail();
        return;
    }
    const QJsonObject feed = doc.object();
    const QString version = feed.value("version").toString();
    const auto order = compareVersions(version, currentVersion_);
    const QJsonValue notes = feed.value("notes");
    const QJsonValue page = feed.value("page");
    // A missing or malformed version leaves order empty, so this test must come before *order is
    // read. Notes and page may be absent or null, but no type other than text.
    if (!order || !(notes.isUndefined() || notes.isNull() || notes.isString()) ||
        !(page.isUndefined() || page.isNull() || page.isString())) {
        fail();
        return;
    }
    if (*order <= 0) {
        setState(UpdateState::upToDate());
        return;
    }
    const QUrl pageURL(page.toString(), QUrl::StrictMode);
    // Set before the state, so a listener finds the page that belongs to the new offer. Without a
    // usable page the update is still offered, but install() does nothing.
    releasePage_ = pageURL.isValid() && pageURL.scheme() == "https" && !pageURL.host().isEmpty() ? pageURL : QUrl();
    setState(UpdateState::available(version, notes.isString() ? std::optional(plain(notes.toString())) : std::nullopt));
}

void Updater::fail() { setState(UpdateState::failed("Couldn't reach " + options_.feed.host())); }

void Updater::install()
{
    if (state_.kind != UpdateState::Kind::available || releasePage_.isEmpty()) return;
    QDesktopServices::openUrl(releasePage_);
}

QString Updater::plain(const QString& markup)
{
    // "<p>Faster</p>" becomes "Faster". Entities such as &amp; stay as written.
    static const QRegularExpression tag("<[^>]+>");
    QString text = markup;
    text.remove(tag);
    return text.trimmed();
}

bool Updater::isAllowedURL(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == "https") return true;
    if (url.scheme() != "http") return false;
    if (url.host() == "localhost") return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

std::optional<int> Updater::compareVersions(const QString& a, const QString& b)
{
    const auto x = versionNumbers(a);
    const auto y = versionNumbers(b);
    if (!x || !y) return std::nullopt;
    // Missing parts count as 0, so "1.5" equals "1.5.0". Parts compare as numbers, so "1.10" is
    // above "1.9".
    for (qsizetype i = 0; i < std::max(x->size(), y->size()); ++i) {
        const int p = i < x->size() ? x->at(i) : 0;
        const int q = i < y->size() ? y->at(i) : 0;
        if (p != q) return p < q ? -1 : 1;
    }
    return 0;
}

}  // namespace lumetry

#include "moc_Updater.cpp"

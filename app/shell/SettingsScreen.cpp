/*
 * Builds the Settings cards once and then keeps their changing parts current through refresh(),
 * which reads the services afresh instead of tracking what changed. A control calls its service or
 * a handler here; the service's signal, or the handler itself, then leads back to refresh().
 * Messages that belong to one visit live in a few members that hideEvent() resets. The counter
 * `visit_` ties delayed answers to the visit that asked for them. The defaults, updater, notifier
 * and appearance services must be present, while the history, the tour and the mail callback may
 * be missing.
 */
#include "app/shell/SettingsScreen.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/kit/Card.h"
#include "app/kit/ConfirmSheet.h"
#include "app/kit/FilledCompactButton.h"
#include "app/kit/FocusRing.h"
#include "app/kit/ReadableWidth.h"
#include "app/kit/ScrollPanel.h"
#include "app/kit/SecondaryCompactButton.h"
#include "app/kit/SectionHeader.h"
#include "app/kit/ThemedLabel.h"
#include "app/live/AppearanceController.h"
#include "app/live/Feedback.h"
#include "app/live/Notifier.h"
#include "app/live/Updater.h"
#include "app/live/UserDefaults.h"
#include "app/section/HistoryFeed.h"
#include "app/shell/NotifyRow.h"
#include "app/shell/SpotlightTourModel.h"
#include "app/shell/ToggleSwitch.h"
#include "store/HistoryRecorder.h"

namespace lumetry {
namespace {

// Takes the place of `loginExplanation` in the note under the login switch while approval is
// pending.
const char* approvalText = "Opening at login waits for your approval.";
const char* loginExplanation = "Lumetry runs from login so it can tell you what slowed your computer.";
const char* clearTitle = "Clear history?";
const char* clearText = "This erases the readings, daily totals, slow periods and alerts. It can't be undone.";

ThemedLabel* rowText(const QString& text)
{
    auto* label = new ThemedLabel(text, Theme::Fonts::body(), Theme::ink);
    label->setWordWrap(true);
    return label;
}

ThemedLabel* noteLabel(const QString& text)
{
    auto* label = new ThemedLabel(text, Theme::Fonts::micro(), Theme::ink2);
    label->setWordWrap(true);
    return label;
}

// The text has the stretch and wraps, so a narrow card makes it taller and the switch keeps its
// place at the right edge. The layout makes the row the parent of both.
QWidget* switchRow(const QString& text, ToggleSwitch* toggle)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rowText(text), 1);
    layout->addSpacing(12);
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

// The new row belongs to `into`, and the caller only adds buttons to it; a closing stretch keeps
// them at the left.
QHBoxLayout* buttonRow(QVBoxLayout* into)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    into->addLayout(row);
    return row;
}

// A card with its header; the returned column takes the card's elements.
QVBoxLayout* card(QVBoxLayout* column, const QString& title)
{
    auto* box = new Card(16, Theme::bar);
    box->layout()->setSpacing(12);
    box->layout()->addWidget(new SectionHeader(title));
    column->addWidget(box);
    return box->layout();
}

// One segment per appearance, the chosen one raised on a Theme::panel2 tile.
// Tab stops at the chosen one; Left and Right choose its neighbours.
class AppearanceSegment : public QAbstractButton {
public:
    // Auto-exclusive works among buttons with the same parent, so all segments must sit in the
    // same picker. Each starts without focus; refresh() gives the tab stop to the chosen one.
    AppearanceSegment(const QString& text, QWidget* parent = nullptr) : QAbstractButton(parent)
    {
        setText(text);
        setCheckable(true);
        setAutoExclusive(true);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(26);
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override { return {80, 26}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            // The 1 px pen is centred on the rectangle's edge, so the half-pixel inset lands it on
            // whole pixels: an 80 × 26 segment gets a 75 × 21 rectangle whose line covers pixel 2
            // on the left and top.
            p.setPen(QPen(Theme::line2(), 1));
            p.setBrush(Theme::win());
            p.drawRoundedRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 6, 6);
        }
        p.setFont(Theme::Fonts::badge());
        p.setPen(isChecked() ? Theme::ink() : Theme::ink2());
        p.drawText(rect(), Qt::AlignCenter, text());
        if (FocusRing::shown(*this)) FocusRing::paint(p, QRectF(rect()), 8);
    }
};

// Paints only the frame and the ground. The segments are child widgets, which Qt paints after
// their parent, so the raised tile lands on top.
class SegmentedPicker : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Theme::line(), 1));
        p.setBrush(Theme::panel2());
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

}  // namespace

// The cards are built in the order they appear. Many labels start empty or in no particular state,
// because the refresh() at the end fills them in.
SettingsScreen::SettingsScreen(SettingsServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services))
{
    UserDefaults& defaults = *services_.defaults;
    auto* column = new QWidget;
    auto* outer = new QVBoxLayout(column);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(16);
    outer->addWidget(new ThemedLabel("Settings", Theme::Fonts::title(), Theme::ink));

    // Startup
    const LoginItemStatus login = LoginItem::status(services_.environment);
    loginMessage_ = initialLoginMessage(login);
    {
        QVBoxLayout* c = card(outer, "Startup");
        loginSwitch_ = new ToggleSwitch("Open Lumetry at login");
        // Set before the connection, so that opening the screen never writes a login entry.
        loginSwitch_->setCheckedQuietly(isOn(login));
        connect(loginSwitch_, &QAbstractButton::toggled, this, &SettingsScreen::updateLogin);
        c->addWidget(switchRow("Open Lumetry at login", loginSwitch_));
        loginNote_ = noteLabel({});
        c->addWidget(loginNote_);
    }

    // Updates
    {
        QVBoxLayout* c = card(outer, "Updates");
        dailySwitch_ = new ToggleSwitch("Check for updates once a day");
        connect(dailySwitch_, &QAbstractButton::toggled, this,
                [this](bool on) { services_.updater->setChecksDaily(on); });
        c->addWidget(switchRow("Check for updates once a day", dailySwitch_));
        neverChecks_ = noteLabel(neverChecksText);
        c->addWidget(neverChecks_);
        updateStatus_ = rowText({});
        c->addWidget(updateStatus_);
        notes_ = noteLabel({});
        c->addWidget(notes_);
        QHBoxLayout* buttons = buttonRow(c);
        install_ = new FilledCompactButton({});
        check_ = new SecondaryCompactButton("Check now");
        buttons->addWidget(install_);
        buttons->addWidget(check_);
        buttons->addStretch(1);
        // Both buttons share one slot; which of them can be used is decided in refresh() by the
        // updater's state.
        connect(install_, &QAbstractButton::clicked, this, &SettingsScreen::checkForUpdates);
        connect(check_, &QAbstractButton::clicked, this, &SettingsScreen::checkForUpdates);
        // The host comes from the feed address in use, so the note names the server that is really
        // asked. It is read once, when the screen is built.
        const QString host = Updater::feedURL(defaults).host();
        c->addWidget(
            noteLabel("Lumetry asks " + host +
                      " for the newest version number. The request carries no ID and nothing about your computer. "
                      "Lumetry never downloads or installs an update itself: Install opens the release page, "
                      "where you get the new version."));
        // With the screen as the receiver, Qt drops these connections when the screen is
        // destroyed, even though the updater lives on.
        connect(services_.updater, &Updater::stateChanged, this, &SettingsScreen::refresh);
        connect(services_.updater, &Updater::checksDailyChanged, this, &SettingsScreen::refresh);
    }

    // Notifications
    {
        QVBoxLayout* c = card(outer, "Notifications");
        c->addWidget(
            noteLabel("Lumetry notifies you when something stays red for two minutes, at most once an hour for "
                      "each problem."));
        auto* rows = new QVBoxLayout;
        rows->setSpacing(8);
        // Only these resources get a row, in this order. Each row stores its own choice, so
        // nothing here has to be connected to refresh().
        for (Resource r : {Resource::memory, Resource::cpu, Resource::diskSpace, Resource::heat}) {
            auto* row = new NotifyRow(r, defaults);
            notifyRows_.push_back(row);
            rows->addWidget(row);
        }
        c->addLayout(rows);
        c->addWidget(noteLabel("A resource that is switched off sends no notification and adds no line to Alerts."));
        QHBoxLayout* buttons = buttonRow(c);
        test_ = new SecondaryCompactButton("Send a test notification");
        buttons->addWidget(test_);
        buttons->addStretch(1);
        connect(test_, &QAbstractButton::clicked, this, &SettingsScreen::sendTest);
        neverNotifies_ = noteLabel(neverNotifiesText);
        c->addWidget(neverNotifies_);
        notificationMessage_ = noteLabel({});
        // This label is handled by sendTest() and hideEvent() alone; refresh() leaves it as it is.
        notificationMessage_->hide();
        c->addWidget(notificationMessage_);
    }

    // Appearance
    {
        QVBoxLayout* c = card(outer, "Appearance");
        auto* picker = new SegmentedPicker;
        picker->setAccessibleName("Appearance");
        picker->setMaximumWidth(280);
        picker->setFixedHeight(30);
        auto* segments = new QHBoxLayout(picker);
        // 2 px above and below in a picker 30 px high leave 26 px, exactly the minimum height of a
        // segment.
        segments->setContentsMargins(0, 2, 0, 2);
        segments->setSpacing(0);
        // The buttons are stored in the order of `allCases`, which appearanceButton() relies on
        // when it indexes by the enum's value.
        for (AppearancePreference p : allCases<AppearancePreference>) {
            const auto t = title(p);
            auto* segment = new AppearanceSegment(QString::fromUtf8(t.data(), qsizetype(t.size())));
            segments->addWidget(segment);
            appearance_.push_back(segment);
            // `clicked` rather than `toggled`: refresh() checks segments from code, which emits
            // `toggled` but not `clicked`, so showing a preference can't set one.
            connect(segment, &QAbstractButton::clicked, this, [this, p] {
                if (services_.appearance->preference() != p) services_.appearance->setPreference(p);
            });
        }
        c->addWidget(picker);
        connect(services_.appearance, &AppearanceController::preferenceChanged, this, &SettingsScreen::refresh);
        QHBoxLayout* buttons = buttonRow(c);
        replay_ = new SecondaryCompactButton("Replay the tour");
        buttons->addWidget(replay_);
        buttons->addStretch(1);
        connect(replay_, &QAbstractButton::clicked, this, [this] {
            if (services_.tour) services_.tour->replay();
        });
    }

    // Feedback
    {
        QVBoxLayout* c = card(outer, "Feedback");
        const QString address = Feedback::address(defaults);
        auto* invite = rowText("Found a bug, or want Lumetry to do something new? Write to " + address + ".");
        invite->setTextInteractionFlags(Qt::TextSelectableByMouse);
        c->addWidget(invite);
        QHBoxLayout* buttons = buttonRow(c);
        compose_ = new FilledCompactButton("Write an email");
        copy_ = new SecondaryCompactButton("Copy address");
        buttons->addWidget(compose_);
        buttons->addWidget(copy_);
        buttons->addStretch(1);
        connect(compose_, &QAbstractButton::clicked, this, &SettingsScreen::composeFeedback);
        connect(copy_, &QAbstractButton::clicked, this, [this, address] {
            QClipboard* clipboard = QGuiApplication::clipboard();
            clipboard->clear();
            clipboard->setText(address);
            // Stays set until the screen is left, so the button reads "Copied" for the rest of the
            // visit.
            addressCopied_ = true;
            refresh();
        });
        c->addWidget(
            noteLabel("The draft includes your Lumetry and Linux versions. You can delete them before you send it."));
    }

    // History
    {
        QVBoxLayout* c = card(outer, "History");
        historyLine_ = rowText({});
        c->addWidget(historyLine_);
        historyCause_ = noteLabel({});
        historyCause_->hide();
        c->addWidget(historyCause_);
        c->addWidget(
            noteLabel("Clear history erases the readings, daily totals, slow periods and alerts. The cleanup log "
                      "stays."));
        QHBoxLayout* buttons = buttonRow(c);
        clear_ = new SecondaryCompactButton("Clear history");
        buttons->addWidget(clear_);
        buttons->addStretch(1);
        connect(clear_, &QAbstractButton::clicked, this, &SettingsScreen::confirmClear);
        cleared_ = noteLabel("History cleared. Lumetry keeps recording from now.");
        cleared_->hide();
        c->addWidget(cleared_);
        // Without a feed there is nothing to follow, and refresh() then reports the history as
        // unavailable unless it is kept elsewhere.
        if (services_.history) connect(services_.history, &HistoryFeed::changed, this, &SettingsScreen::refresh);
    }

    // The padding counts inside the readable width.
    outer->setContentsMargins(20, 20, 20, 20);
    scroll_ = new ScrollPanel(Qt::Vertical, true, false, Qt::AlignLeft);
    scroll_->setContent(readableWidth(column, columnWidth));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scroll_);
    // Must come last: it writes to widgets of every card, and their pointers are set only by the
    // blocks above.
    refresh();
}

// Deletes a sheet that is still open while this object's members exist; left to the base class, it
// would go only after they are gone. A sheet that has already deleted itself leaves its pointer
// null and is skipped.
SettingsScreen::~SettingsScreen()
{
    if (confirmation_) delete confirmation_.data();
    if (feedbackMessage_) delete feedbackMessage_.data();
}

// With version 2.1 available and 2.0 running, this gives "Version 2.1 is ready. You have 2.0." A
// failure's text is followed by a full stop here, so it must come without one.
QString SettingsScreen::updateStatus(const UpdateState& state, const QString& cur)
{
    switch (state.kind) {
        case UpdateState::Kind::available: return "Version " + state.version + " is ready. You have " + cur + ".";
        case UpdateState::Kind::failed: return state.text + ". You have version " + cur + ".";
        case UpdateState::Kind::idle: return "You have version " + cur + ".";
        case UpdateState::Kind::checking: return "Checking for a newer version…";
        case UpdateState::Kind::upToDate: return "You have the latest version, " + cur + ".";
    }
    return {};
}

QString SettingsScreen::notificationMessage(const NotificationResult& result)
{
    switch (result.kind) {
        case NotificationResult::Kind::delivered: return "Sent";
        case NotificationResult::Kind::denied: return "Notifications are off for Lumetry.";
        case NotificationResult::Kind::failed: return "Linux didn't send it: " + result.text;
    }
    // Reached only by a kind without a case above; the message is then empty.
    return {};
}

QAbstractButton* SettingsScreen::appearanceButton(AppearancePreference preference) const
{
    // The enum's values must run from 0 in the order of `allCases`: the preference with value 1
    // has to be the second button made.
    return appearance_[std::size_t(preference)];
}

// Slot of the login switch. What counts is the state the system reports, which is asked before the
// change, after it and again on failure.
void SettingsScreen::updateLogin(bool on)
{
    const LoginItemStatus before = LoginItem::status(services_.environment);
    // The system already holds what the switch shows, so nothing is written and the present
    // message stays.
    if (on == isOn(before)) return;
    try {
        LoginItem::set(on, services_.environment, *services_.defaults);
        // Reached only if set() didn't throw, so an earlier error disappears once a change
        // succeeds. The status is then read again, because an accepted change may still wait for
        // approval.
        loginMessage_.reset();
        if (LoginItem::status(services_.environment) == LoginItemStatus::requiresApproval) loginMessage_ = approvalText;
    } catch (const LoginItemError& error) {
        loginMessage_ = QString("Linux didn't accept the change: ") + QString::fromUtf8(error.what());
        // The switch springs back to what the system holds.
        loginSwitch_->setCheckedQuietly(isOn(LoginItem::status(services_.environment)));
    }
    refresh();
}

void SettingsScreen::sendTest()
{
    // The answer may arrive after the screen is destroyed, so the callback holds a guarded
    // pointer, which reads null by then, and its own copy of the visit number.
    QPointer<SettingsScreen> self(this);
    services_.notifier->post("Lumetry notifications work",
                             "You'll hear from Lumetry when something stays red for two minutes.",
                             [self, visit = visit_](const NotificationResult& result) {
                                 // An answer after the screen was left belongs to no visit.
                                 if (!self || self->visit_ != visit) return;
                                 self->notificationMessage_->setText(notificationMessage(result));
                                 self->notificationMessage_->show();
                             });
}

void SettingsScreen::checkForUpdates()
{
    Updater* updater = services_.updater;
    // Asked again at the click, since the button's enabled state dates from the last refresh() and
    // doesn't cover canCheck().
    if (updater->started() && updater->canCheck()) updater->checkNow();
}

void SettingsScreen::confirmClear()
{
    // Non-null as long as a sheet exists, so a second request can't stack another. Closing the
    // sheet deletes it, which clears the pointer and allows the next one.
    if (confirmation_) return;
    ConfirmSheet* sheet = clearQuestion(this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    connect(sheet, &QDialog::accepted, this, &SettingsScreen::clearHistory);
    confirmation_ = sheet;
    // open() returns at once; the answer comes through `accepted`, and a cancelled sheet reaches
    // clearHistory() by no path.
    sheet->open();
}

// Only builds the sheet. Showing it, connecting it and arranging its deletion are left to the
// caller.
ConfirmSheet* SettingsScreen::clearQuestion(QWidget* parent)
{
    // The same sheet as the quit and delete confirmations; Return never clears.
    return new ConfirmSheet(
        {.title = clearTitle, .sentences = {clearText}, .action = "Clear history", .destructive = true}, parent);
}

void SettingsScreen::composeFeedback()
{
    // The order matters: without a callback nothing happens, and a callback that returns true has
    // handed over the draft. The open message is tested last, so another click still tries the
    // mail application but doesn't show a second message.
    if (!services_.composeFeedback || services_.composeFeedback() || feedbackMessage_) return;
    // No mail application took the draft: say so where the user looks.
    feedbackMessage_ = Feedback::showNoMailApp(Feedback::address(*services_.defaults), this);
}

void SettingsScreen::clearHistory()
{
    // Checked here although refresh() disables the button, because the history may fail or lose
    // its recorder while the question is open.
    if (!services_.history || !services_.history->recorder() || services_.history->failure()) return;
    QPointer<SettingsScreen> self(this);
    // Queued behind what was recorded before the confirmation and ahead of
    // everything after it, so later readings stay.
    services_.history->recorder()->clearAll([self, visit = visit_](HistoryDone result) {
        if (!self || self->visit_ != visit || !result.ok()) return;
        self->historyCleared_ = true;
        self->refresh();
    });
}

// Gives a visit its first login message. With nullopt, refresh() falls back to the general
// explanation.
std::optional<QString> SettingsScreen::initialLoginMessage(LoginItemStatus status)
{
    if (status == LoginItemStatus::requiresApproval) return QString::fromUtf8(approvalText);
    return std::nullopt;
}

void SettingsScreen::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Leaving the section (or closing the window) ends this visit: the next one
    // starts as a freshly built screen would, at the top with no messages. A
    // minimised window keeps everything.
    if (event->spontaneous()) return;
    // Makes answers still on their way fail their comparison: a test sent in visit 4 finds 5 and
    // is dropped.
    ++visit_;
    // Read again because the login entry may have changed outside this screen. This also discards
    // an error text left by updateLogin().
    const LoginItemStatus login = LoginItem::status(services_.environment);
    loginMessage_ = initialLoginMessage(login);
    loginSwitch_->setCheckedQuietly(isOn(login));
    historyCleared_ = false;
    addressCopied_ = false;
    notificationMessage_->clear();
    notificationMessage_->hide();
    scroll_->verticalScrollBar()->setValue(0);
    refresh();
}

// Can be called at any time after construction and any number of times, as it derives everything
// from the services and the visit's flags. A new element that changes needs its update here.
void SettingsScreen::refresh()
{
    // Only the installed application writes the autostart entry or posts:
    // another copy says so and offers no switch or test that would do nothing.
    const bool installed = services_.environment.installed;
    loginSwitch_->setEnabled(installed);
    loginNote_->setText(installed ? loginMessage_.value_or(loginExplanation) : QString(neverOpensText));
    const bool posts = services_.notifier->installed();
    test_->setEnabled(posts);
    neverNotifies_->setVisible(!posts);

    Updater* updater = services_.updater;
    const UpdateState state = updater->state();
    // A copy that never checks shows the switch off, whatever the stored choice.
    const bool checks = updater->checksAtAll();
    dailySwitch_->setEnabled(checks);
    dailySwitch_->setCheckedQuietly(checks && updater->checksDaily());
    neverChecks_->setVisible(!checks);
    updateStatus_->setText(updateStatus(state, updater->currentVersion()));
    // All three conditions are needed: release notes that are absent or empty would otherwise
    // leave a blank line in the card. They also guard the dereference of `state.notes` below.
    const bool notes = state.kind == UpdateState::Kind::available && state.notes && !state.notes->isEmpty();
    notes_->setVisible(notes);
    notes_->setText(notes ? *state.notes : QString());
    install_->setVisible(state.kind == UpdateState::Kind::available);
    install_->setText("Install " + state.version);
    // The button's width follows its text, so the layout has to be told to measure it again after
    // each change of wording.
    install_->updateGeometry();
    const bool checking = state.kind == UpdateState::Kind::checking;
    check_->setText(checking ? "Checking…" : "Check now");
    check_->updateGeometry();
    check_->setEnabled(!checking && updater->started());

    const AppearancePreference preference = services_.appearance->preference();
    for (AppearancePreference p : allCases<AppearancePreference>) {
        QAbstractButton* segment = appearanceButton(p);
        // Qt ignores unchecking the checked button of an exclusive set. Going from light to dark,
        // the call for light does nothing, and checking dark then releases it.
        segment->setChecked(p == preference);
        // Only the chosen segment accepts Tab, so the picker counts as a single stop in the tab
        // order.
        segment->setFocusPolicy(p == preference ? Qt::TabFocus : Qt::NoFocus);
    }

    copy_->setText(addressCopied_ ? "Copied" : "Copy address");
    copy_->updateGeometry();

    const bool elsewhere = services_.historyKeptElsewhere;
    // History kept elsewhere is no failure even without a feed here: the line still promises 30
    // days, and only the clear button is disabled. Without that flag, a missing feed counts the
    // same as one that reports a failure.
    const bool failed = !elsewhere && (!services_.history || services_.history->failure().has_value());
    historyLine_->setText(failed ? "History isn't available, so nothing is being kept"
                                 : "Lumetry keeps 30 days of history on this computer");
    // Beneath it, why: the recorder's own words, as the History screen shows them.
    const std::optional<QString> cause = failed && services_.history ? services_.history->failure() : std::nullopt;
    historyCause_->setText(cause.value_or(QString()));
    historyCause_->setVisible(cause.has_value());
    // `elsewhere` needs its own test because it forces `failed` to false.
    clear_->setEnabled(!failed && !elsewhere);
    cleared_->setVisible(historyCleared_);
}

}  // namespace lumetry

#include "moc_SettingsScreen.cpp"

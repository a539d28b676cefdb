/*
 * Shows one of three pages: failure, empty or the list. Each input, whether a model signal, a
 * failure, a shell size, a show or a clock tick, ends in refresh(), which picks the page and
 * rebuilds the lines from the model, the calendar and the time. Showing the screen also starts the
 * clock and asks the model to read; the model's changed() signal then brings the result back
 * through refresh(). The model is held by a guarded pointer, so the screen stops updating if it is
 * destroyed first.
 */
#include "app/history/AlertsScreen.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app/history/AlertRowText.h"
#include "app/history/AlertsListModel.h"
#include "app/history/AlertsListView.h"
#include "app/history/ColumnHeader.h"
#include "app/kit/Card.h"
#include "app/kit/EmptyState.h"
#include "app/kit/ReadableWidth.h"
#include "app/kit/ScrollPanel.h"
#include "app/kit/Theme.h"
#include "app/kit/ThemedLabel.h"
#include "app/kit/WrappingLabel.h"
#include "app/section/HistoryUnavailable.h"
#include "core/history/AlertDisplay.h"

namespace lumetry {

AlertsScreen::AlertsScreen(AlertsModel* model, Calendar calendar, bool marksRead, HistoryModel::Clock now,
                           QWidget* parent)
    : AlertsScreen(model, fixedCalendar(calendar), marksRead, std::move(now), parent)
{}

// calendar_ is initialised by calling calendarSource_, so calendarSource_ must stay declared
// before it in the class.
AlertsScreen::AlertsScreen(AlertsModel* model, CalendarSource calendar, bool marksRead, HistoryModel::Clock now,
                           QWidget* parent)
    : QWidget(parent),
      model_(model),
      calendarSource_(std::move(calendar)),
      calendar_(calendarSource_()),
      marksRead_(marksRead),
      now_(std::move(now))
{
    clock_.setInterval(clockIntervalMs);
    connect(&clock_, &QTimer::timeout, this, &AlertsScreen::followClock);
    pages_ = new QStackedLayout(this);
    failureState_ = new EmptyState(HistoryUnavailable::icon, QString::fromUtf8(AlertRowText::failureTitle),
                                   QString::fromUtf8(AlertRowText::failureMessage), Theme::accent);
    emptyState_ = new EmptyState("bell", QString::fromUtf8(AlertRowText::emptyTitle),
                                 QString::fromUtf8(AlertRowText::emptyMessage), Theme::accent);
    // Pages are added in the order of State: failure 0, empty 1, and the scrolling list 2 further
    // down. refresh() uses the enum value as the page index, so the two orders must change
    // together.
    pages_->addWidget(failureState_);
    pages_->addWidget(emptyState_);

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(new ThemedLabel(QStringLiteral("Alerts"), Theme::Fonts::title(), Theme::ink));
    subtitle_ = new WrappingLabel(QString::fromUtf8(AlertRowText::subtitle), Theme::Fonts::body(), Theme::ink2);
    titles->addWidget(subtitle_);
    layout->addLayout(titles);
    auto* card = new Card(0, Theme::bar);
    card->layout()->setSpacing(0);
    header_ = new QWidget;
    auto* h = new QHBoxLayout(header_);
    h->setContentsMargins(16, 8, 16, 8);
    h->setSpacing(12);
    // An empty cell over the unread mark. The fixed cells add up to 416, the margins to 32 and the
    // five gaps to 60, so "What happened" gets whatever the header has beyond 508.
    h->addWidget(ColumnHeader::fixedWidth(new QWidget, 8));
    h->addWidget(ColumnHeader::fixedWidth(ColumnHeader::title("Time"), 70));
    h->addWidget(ColumnHeader::fixedWidth(ColumnHeader::title("Type"), 104));
    h->addWidget(ColumnHeader::title("What happened"), 1);
    h->addWidget(ColumnHeader::fixedWidth(ColumnHeader::title("Lasted", Qt::AlignRight), 84));
    h->addWidget(ColumnHeader::fixedWidth(ColumnHeader::title("Status"), 150));
    card->layout()->addWidget(header_);
    lines_ = new AlertsListModel(this);
    list_ = new AlertsListView(*lines_);
    card->layout()->addWidget(list_);
    layout->addWidget(card);
    layout->addStretch(1);
    auto* scroll = new ScrollPanel(Qt::Vertical, true, false, Qt::AlignLeft | Qt::AlignTop);
    scroll->setContent(readableWidth(column, 1000));
    pages_->addWidget(scroll);

    // The calendar is taken before redrawing, so new rows are grouped by the time zone in force
    // when they arrive.
    connect(model, &AlertsModel::changed, this, [this] {
        calendar_ = calendarSource_();
        refresh();
    });
    refresh();
}

// Rows already held are drawn first with a fresh calendar and time, as the clock was stopped while
// hidden. open() then clears the old marks and starts the read.
void AlertsScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    calendar_ = calendarSource_();
    refresh();
    clock_.start();
    if (model_ && readsOnShow_) model_->open(marksRead_);
}

void AlertsScreen::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    clock_.stop();
}

// Gathers the labels in list order, which lets followClock() tell by plain comparison whether a
// redraw is due. Alerts that have cleared are left out because their duration no longer moves.
std::vector<std::string> AlertsScreen::clockTexts(Date now) const
{
    std::vector<std::string> texts;
    if (!model_) return texts;
    for (const AlertDisplay::Group& group : AlertDisplay::groups(model_->rows(), now, calendar_)) {
        texts.push_back(group.label);
        for (const AlertRow& alert : group.rows)
            if (!alert.cleared) texts.push_back(AlertRowText::of(alert, now, calendar_).lasted);
    }
    return texts;
}

void AlertsScreen::followClock()
{
    // Most ticks change no text and cost only this comparison. The lines are rebuilt when, say, an
    // open alert goes from "12 min" to "13 min" or a day label changes at midnight.
    if (state_ == State::list && clockTexts(now_()) != shownClockTexts_) refresh();
}

void AlertsScreen::setFailure(const std::optional<std::string>& failure)
{
    // An empty value clears the failure, and refresh() returns to the empty page or the list.
    failure_ = failure;
    refresh();
}

void AlertsScreen::setUnread(std::int64_t unread)
{
    if (unread == unread_) return;
    // Taken before unread_ is set. If the first count is 3, nothing is read; a later 4 reads again
    // when the screen is visible. A hidden screen still stores the count, so the same count given
    // again after showing is no change.
    const bool first = !unread_;
    unread_ = unread;
    // Hidden (another section, or the window closed), the new alerts stay
    // unread until the next visit, which reads and marks them.
    if (model_ && !first && readsOnShow_ && isVisible()) model_->unreadChanged(unread, marksRead_);
}

void AlertsScreen::setSendsNotifications(bool sends)
{
    // The flag starts out true and the constructor sets the matching texts, so returning early
    // here leaves the right ones in place.
    if (sends == sendsNotifications_) return;
    sendsNotifications_ = sends;
    subtitle_->setText(QString::fromUtf8(sends ? AlertRowText::subtitle : AlertRowText::unsentSubtitle));
    emptyState_->setContent("bell", QString::fromUtf8(AlertRowText::emptyTitle),
                            QString::fromUtf8(sends ? AlertRowText::emptyMessage : AlertRowText::unsentEmptyMessage));
}

void AlertsScreen::setShellContext(const ShellContext& context)
{
    // Only the size class matters here; a new width within the same class causes no rebuild.
    if (context.size == shell_) return;
    shell_ = context.size;
    refresh();
}

void AlertsScreen::refresh()
{
    if (!model_) return;
    const AlertsModel& model = *model_;
    // A failure wins even when rows are held. Until the first read succeeds the list page is
    // shown, so "No alerts yet" doesn't appear before the answer is known.
    if (failure_)
        state_ = State::failure;
    else if (model.loaded() && model.rows().empty())
        state_ = State::empty;
    else
        state_ = State::list;
    pages_->setCurrentIndex(static_cast<int>(state_));
    // The other pages need no lines. A size change that comes meanwhile is applied by the next
    // refresh() that shows the list.
    if (state_ != State::list) return;

    const bool compact = shell_ == ShellSize::compact;
    // isHidden() tells whether the header itself was hidden. isVisible() would also be false while
    // the screen is off display, and so can't tell which layout was applied last.
    if (header_->isHidden() != compact) {
        header_->setVisible(!compact);
        list_->setCompact(compact);
        // The boxes around the card keep the header's width as their minimum
        // until each is told its content changed.
        for (QWidget* w = list_; w && w != this; w = w->parentWidget()) w->updateGeometry();
    }
    const Date now = now_();
    // Uses the same `now` as the lines below, so followClock() compares against what is really on
    // display.
    shownClockTexts_ = clockTexts(now);
    lines_->update(AlertsListModel::lines(model, now, calendar_));
}

std::vector<QString> AlertsScreen::lineTexts() const
{
    std::vector<QString> lines;
    for (const AlertLine& line : lines_->rows()) lines.push_back(QString::fromStdString(line.lineText()));
    return lines;
}

std::vector<QString> AlertsScreen::lastedTexts() const
{
    std::vector<QString> texts;
    for (const AlertLine& line : lines_->rows())
        if (line.kind == AlertLine::Kind::alert) texts.push_back(QString::fromStdString(line.texts.lasted));
    return texts;
}

}  // namespace lumetry

#include "moc_AlertsScreen.cpp"

#include "app/history/AlertsScreen.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app/history/AlertRowText.h"
#include "app/kit/Badge.h"
#include "app/kit/Card.h"
#include "app/kit/EmptyState.h"
#include "app/kit/Hairline.h"
#include "app/kit/IdentifierText.h"
#include "app/kit/MicroLabel.h"
#include "app/kit/ReadableWidth.h"
#include "app/kit/ScrollPanel.h"
#include "app/kit/Theme.h"
#include "app/kit/ThemedLabel.h"
#include "core/history/AlertDisplay.h"

namespace lumetry {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The unread mark or the coral type dot.
class Dot : public QWidget {
public:
    Dot(std::optional<Theme::Color> color, double size) : color_(color)
    {
        const int s = static_cast<int>(std::ceil(size));
        setFixedSize(s, s);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!color_) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush((*color_)());
        p.drawEllipse(QRectF(rect()));
    }

private:
    std::optional<Theme::Color> color_;
};

QWidget* fixedWidth(QWidget* w, int width)
{
    w->setFixedWidth(width);
    return w;
}

ThemedLabel* columnTitle(const char* text, Qt::Alignment alignment = Qt::AlignLeft)
{
    QFont font = Theme::font(10, QFont::Medium, true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    auto* label = new ThemedLabel(QString::fromUtf8(text).toUpper(), font, Theme::ink3);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

QFont weighted(QFont font, bool unread)
{
    font.setWeight(unread ? QFont::DemiBold : QFont::Normal);
    return font;
}

}  // namespace

AlertsScreen::AlertsScreen(AlertsModel* model, Calendar calendar, bool marksRead, HistoryModel::Clock now,
                           QWidget* parent)
    : AlertsScreen(model, fixedCalendar(calendar), marksRead, std::move(now), parent)
{}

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
    failureState_ = new EmptyState("exclamationmark.triangle", QString::fromUtf8(AlertRowText::failureTitle),
                                   QString::fromUtf8(AlertRowText::failureMessage), Theme::accent);
    emptyState_ = new EmptyState("bell", QString::fromUtf8(AlertRowText::emptyTitle),
                                 QString::fromUtf8(AlertRowText::emptyMessage), Theme::accent);
    pages_->addWidget(failureState_);
    pages_->addWidget(emptyState_);

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(new ThemedLabel(QStringLiteral("Alerts"), Theme::font(20, QFont::DemiBold), Theme::ink));
    titles->addWidget(
        new ThemedLabel(QStringLiteral("Every notification Lumetry has sent"), Theme::Fonts::body(), Theme::ink2));
    layout->addLayout(titles);
    auto* card = new Card(0, Theme::bar);
    card->layout()->setSpacing(0);
    auto* rows = new QWidget;
    rowsLayout_ = new QVBoxLayout(rows);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    card->layout()->addWidget(rows);
    layout->addWidget(card);
    layout->addStretch(1);
    auto* scroll = new ScrollPanel(Qt::Vertical, true, false, Qt::AlignLeft | Qt::AlignTop);
    scroll->setContent(readableWidth(column, 1000));
    pages_->addWidget(scroll);

    connect(model, &AlertsModel::changed, this, [this] {
        calendar_ = calendarSource_();
        refresh();
    });
    refresh();
}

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
    if (state_ == State::list && clockTexts(now_()) != shownClockTexts_) refresh();
}

void AlertsScreen::setFailure(const std::optional<std::string>& failure)
{
    failure_ = failure;
    refresh();
}

void AlertsScreen::setUnread(std::int64_t unread)
{
    if (unread == unread_) return;
    const bool first = !unread_;
    unread_ = unread;
    // Hidden (another section, or the window closed), the new alerts stay
    // unread until the next visit, which reads and marks them.
    if (model_ && !first && readsOnShow_ && isVisible()) model_->unreadChanged(unread, marksRead_);
}

void AlertsScreen::setShellContext(const ShellContext& context)
{
    if (context.size == shell_) return;
    shell_ = context.size;
    refresh();
}

void AlertsScreen::refresh()
{
    if (!model_) return;
    const AlertsModel& model = *model_;
    if (failure_)
        state_ = State::failure;
    else if (model.loaded() && model.rows().empty())
        state_ = State::empty;
    else
        state_ = State::list;
    pages_->setCurrentIndex(static_cast<int>(state_));
    if (state_ != State::list) return;

    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const bool compact = shell_ == ShellSize::compact;
    if (!compact) {
        auto* header = new QWidget;
        auto* h = new QHBoxLayout(header);
        h->setContentsMargins(16, 8, 16, 8);
        h->setSpacing(12);
        h->addWidget(fixedWidth(new QWidget, 8));
        h->addWidget(fixedWidth(columnTitle("Time"), 70));
        h->addWidget(fixedWidth(columnTitle("Type"), 104));
        h->addWidget(columnTitle("What happened"), 1);
        h->addWidget(fixedWidth(columnTitle("Lasted", Qt::AlignRight), 84));
        h->addWidget(fixedWidth(columnTitle("Status"), 150));
        rowsLayout_->addWidget(header);
    }

    const Date now = now_();
    shownClockTexts_ = clockTexts(now);
    for (const AlertDisplay::Group& group : AlertDisplay::groups(model.rows(), now, calendar_)) {
        // The panel colour at half its opacity, resolved at paint so it follows the appearance.
        constexpr Theme::Color dayFill{Theme::panel.dark, Theme::panel.light, Theme::panel.darkAlpha * 0.5,
                                       Theme::panel.lightAlpha * 0.5};
        auto* day = new Hairline(Hairline::top);
        day->setFill(dayFill);
        auto* d = new QHBoxLayout(day);
        d->setContentsMargins(16, 8, 16, 8);
        d->addWidget(new MicroLabel(qs(group.label), Theme::ink3));
        d->addStretch(1);
        day->setProperty("lineText", qs(group.label));
        rowsLayout_->addWidget(day);

        for (const AlertRow& alert : group.rows) {
            const bool unread = model.isUnread(alert);
            const AlertRowText::Texts texts = AlertRowText::of(alert, now, calendar_);
            const Theme::Color& strong = unread ? Theme::ink : Theme::ink2;
            auto* row = new Hairline(Hairline::top);
            auto* r = new QHBoxLayout(row);
            r->setContentsMargins(16, 11, 16, 11);
            r->setSpacing(12);
            r->setAlignment(Qt::AlignTop);

            auto* dotBox = new QWidget;
            auto* db = new QVBoxLayout(dotBox);
            db->setContentsMargins(0, 5, 0, 0);
            auto* dot = new Dot(unread ? std::optional<Theme::Color>(Theme::accent) : std::nullopt, 8);
            dot->setAccessibleName(unread ? QStringLiteral("Unread") : QString());
            db->addWidget(dot);
            db->addStretch(1);
            r->addWidget(fixedWidth(dotBox, 8));

            r->addWidget(
                fixedWidth(new ThemedLabel(qs(texts.time), weighted(Theme::Fonts::body(), unread), strong), 70), 0,
                Qt::AlignTop);

            auto* type = new QWidget;
            auto* t = new QHBoxLayout(type);
            t->setContentsMargins(0, 0, 0, 0);
            t->setSpacing(6);
            t->addWidget(new Dot(Theme::coral, 7));
            t->addWidget(new ThemedLabel(qs(texts.type), Theme::Fonts::body(), strong));
            t->addStretch(1);
            r->addWidget(fixedWidth(type, compact ? 88 : 104), 0, Qt::AlignTop);

            auto* what = new QVBoxLayout;
            what->setSpacing(2);
            auto* message = new ThemedLabel(qs(texts.message), weighted(Theme::Fonts::body(), unread), strong);
            message->setWordWrap(true);
            what->addWidget(message);
            if (texts.causeName) {
                auto* cause = new QHBoxLayout;
                cause->setSpacing(6);
                cause->addWidget(new IdentifierText(qs(*texts.causeName), Theme::Fonts::micro(), Theme::ink2,
                                                    Qt::ElideRight, false));
                if (texts.causeValue) {
                    auto* value =
                        new ThemedLabel(qs(*texts.causeValue), Theme::font(11, QFont::Normal, true), Theme::ink2);
                    value->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
                    cause->addWidget(value);
                }
                cause->addStretch(1);
                what->addLayout(cause);
            }
            r->addLayout(what, 1);

            row->setProperty("lasted", qs(texts.lasted));
            if (!compact) {
                auto* lasted = new ThemedLabel(qs(texts.lasted), Theme::Fonts::metaMono(), Theme::ink2);
                lasted->setAlignment(Qt::AlignRight | Qt::AlignTop);
                r->addWidget(fixedWidth(lasted, 84), 0, Qt::AlignTop);
            }

            auto* status = new QWidget;
            auto* s = new QVBoxLayout(status);
            s->setContentsMargins(0, 0, 0, 0);
            s->setSpacing(3);
            if (texts.ended) {
                s->addWidget(new ThemedLabel(qs(*texts.ended), Theme::Fonts::body(), Theme::ink2));
            } else {
                auto* badgeRow = new QHBoxLayout;
                badgeRow->addWidget(
                    new Badge(QStringLiteral("Still happening"), Theme::coral, Theme::coralDim, true, false));
                badgeRow->addStretch(1);
                s->addLayout(badgeRow);
            }
            if (compact)
                s->addWidget(new ThemedLabel(qs(texts.lasted), Theme::font(11, QFont::Normal, true), Theme::ink3));
            s->addStretch(1);
            r->addWidget(fixedWidth(status, compact ? 120 : 150), 0, Qt::AlignTop);

            row->setProperty("lineText", qs(texts.time + " | " + texts.type + " | " + texts.message) +
                                             (unread ? QStringLiteral(" | unread") : QString()));
            rowsLayout_->addWidget(row);
        }
    }
}

std::vector<QString> AlertsScreen::lineTexts() const
{
    std::vector<QString> lines;
    for (int i = 0; i < rowsLayout_->count(); ++i)
        if (QWidget* w = rowsLayout_->itemAt(i)->widget(); w && w->property("lineText").isValid())
            lines.push_back(w->property("lineText").toString());
    return lines;
}

std::vector<QString> AlertsScreen::lastedTexts() const
{
    std::vector<QString> texts;
    for (int i = 0; i < rowsLayout_->count(); ++i)
        if (QWidget* w = rowsLayout_->itemAt(i)->widget(); w && w->property("lasted").isValid())
            texts.push_back(w->property("lasted").toString());
    return texts;
}

}  // namespace lumetry

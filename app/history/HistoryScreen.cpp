#include "app/history/HistoryScreen.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app/history/HistoryChart.h"
#include "app/history/HistoryScreenText.h"
#include "app/history/StatusStrip.h"
#include "app/kit/Badge.h"
#include "app/kit/CapsuleToggle.h"
#include "app/kit/Card.h"
#include "app/kit/EmptyState.h"
#include "app/kit/Hairline.h"
#include "app/kit/IdentifierText.h"
#include "app/kit/MicroLabel.h"
#include "app/kit/ReadableWidth.h"
#include "app/kit/ScrollPanel.h"
#include "app/kit/SectionHeader.h"
#include "app/kit/Theme.h"
#include "app/kit/ThemedLabel.h"
#include "core/history/HistoryDisplay.h"

namespace lumetry {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A resource's name before its strip; the charted one is highlighted.
class ResourceButton : public QWidget {
public:
    ResourceButton(QString text, std::function<void()> onPress, QWidget* parent = nullptr)
        : QWidget(parent), text_(std::move(text)), onPress_(std::move(onPress))
    {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(text_);
        const QFontMetricsF m(Theme::Fonts::micro());
        setFixedSize(92, static_cast<int>(std::ceil(m.height() + 4)));
    }
    void setChosen(bool chosen)
    {
        chosen_ = chosen;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (chosen_) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::accentDim());
            p.drawRoundedRect(QRectF(rect()), 5, 5);
        }
        p.setFont(Theme::Fonts::micro());
        p.setPen(chosen_ ? Theme::accent() : Theme::ink2());
        p.drawText(QRectF(rect()).adjusted(5, 0, -5, 0), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) onPress_();
    }

private:
    QString text_;
    std::function<void()> onPress_;
    bool chosen_ = false;
};

// A small filled shape: a legend swatch or a status dot.
class Swatch : public QWidget {
public:
    Swatch(Theme::Color color, double size, double radius, QWidget* parent = nullptr)
        : QWidget(parent), color_(color), radius_(radius)
    {
        const int s = static_cast<int>(std::ceil(size));
        setFixedSize(s, s);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_());
        const double r = radius_ < 0 ? width() / 2.0 : radius_;
        p.drawRoundedRect(QRectF(rect()), r, r);
    }

private:
    Theme::Color color_;
    double radius_;
};

QWidget* legend()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto entry = [&](const Theme::Color& color, const char* text) {
        auto* box = new QHBoxLayout;
        box->setSpacing(4);
        box->addWidget(new Swatch(color, 9, 2));
        box->addWidget(new ThemedLabel(QString::fromUtf8(text), Theme::Fonts::micro(), Theme::ink2));
        layout->addLayout(box);
    };
    entry(Theme::teal, "Healthy");
    entry(Theme::amber, "Getting busy");
    entry(Theme::coral, "Slowing your Mac");
    entry(Theme::panel2, "No readings");
    return row;
}

// The time labels under the strips, lined up with them.
class AxisRow : public QWidget {
public:
    AxisRow(HistoryModel* model, const Calendar* calendar, QWidget* parent = nullptr)
        : QWidget(parent), model_(model), calendar_(calendar)
    {
        setFixedHeight(14);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!model_) return;
        QPainter p(this);
        p.setFont(Theme::font(10, QFont::Normal, true));
        p.setPen(Theme::ink3());
        const double left = 102;
        const double w = std::max(1.0, width() - left);
        auto draw = [&](double x, const QString& text) {
            const double tw = p.fontMetrics().horizontalAdvance(text);
            p.drawText(QRectF(left + x - tw / 2, 0, tw, height()), Qt::AlignCenter, text);
        };
        for (const HistoryDisplay::AxisTick& tick : HistoryDisplay::ticks(model_->range(), model_->end(), *calendar_))
            draw(tick.fraction * w, qs(tick.label));
        if (!usesMinutes(model_->range())) {
            // Centred on the right edge, as the strips end at now.
            const QString now = QStringLiteral("now");
            const double tw = p.fontMetrics().horizontalAdvance(now);
            p.drawText(QRectF(left + w - tw, 0, tw, height()), Qt::AlignRight | Qt::AlignVCenter, now);
        }
    }

private:
    QPointer<HistoryModel> model_;
    const Calendar* calendar_;
};

// Text that wraps within the width it is given and asks for the height that
// takes, so a narrow table grows its row instead of cutting the text.
class WrappingLabel : public ThemedLabel {
public:
    WrappingLabel(const QString& text, const QFont& font, const Theme::Color& color) : ThemedLabel(text, font, color)
    {
        setWordWrap(true);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        ThemedLabel::resizeEvent(event);
        const int needed = heightForWidth(width());
        if (needed > 0 && needed != minimumHeight()) setMinimumHeight(needed);
    }
};

QWidget* fixedWidth(QWidget* w, int width)
{
    w->setFixedWidth(width);
    return w;
}

ThemedLabel* headerTitle(const char* text, Qt::Alignment alignment = Qt::AlignLeft)
{
    QFont font = Theme::font(10, QFont::Medium, true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    auto* label = new ThemedLabel(QString::fromUtf8(text).toUpper(), font, Theme::ink3);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

}  // namespace

HistoryScreen::HistoryScreen(HistoryModel* model, Calendar calendar, HistoryModel::Clock now, QWidget* parent)
    : HistoryScreen(model, fixedCalendar(calendar), std::move(now), parent)
{}

HistoryScreen::HistoryScreen(HistoryModel* model, CalendarSource calendar, HistoryModel::Clock now, QWidget* parent)
    : QWidget(parent),
      model_(model),
      calendarSource_(std::move(calendar)),
      calendar_(calendarSource_()),
      now_(std::move(now))
{
    pages_ = new QStackedLayout(this);
    failureState_ = new EmptyState("exclamationmark.triangle", QString::fromUtf8(HistoryScreenText::failureTitle),
                                   QString::fromUtf8(HistoryScreenText::failureMessage), Theme::accent);
    pages_->addWidget(failureState_);

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    // Head: the title and the four ranges.
    auto* head = new QHBoxLayout;
    head->addWidget(new ThemedLabel(QStringLiteral("History"), Theme::font(20, QFont::DemiBold), Theme::ink));
    head->addStretch(1);
    auto* ranges = new QHBoxLayout;
    ranges->setSpacing(6);
    for (HistoryRange range : allCases<HistoryRange>) {
        auto* button = new CapsuleToggle(qs(std::string(rawValue(range))));
        connect(button, &QAbstractButton::clicked, this, [this, range] {
            if (model_) model_->setRange(range);
        });
        rangeButtons_.push_back(button);
        ranges->addWidget(button);
    }
    head->addLayout(ranges);
    layout->addLayout(head);

    // Status strips.
    auto* stripsCard = new Card(16, Theme::bar);
    auto* strips = stripsCard->layout();
    strips->setSpacing(8);
    auto* stripsHead = new QHBoxLayout;
    stripsHead->addWidget(new SectionHeader(QStringLiteral("Status over time")));
    stripsHead->addStretch(1);
    stripsHead->addWidget(legend());
    strips->addLayout(stripsHead);
    for (Resource resource : allCases<Resource>) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* button = new ResourceButton(qs(std::string(title(resource))), [this, resource] {
            if (model_) model_->setResource(resource);
        });
        resourceButtons_.push_back(button);
        auto* strip = new StatusStrip;
        connect(strip, &StatusStrip::picked, this, [this](double fraction) {
            if (model_) model_->pick(fraction);
        });
        strips_.push_back(strip);
        row->addWidget(button);
        row->addWidget(strip, 1);
        strips->addLayout(row);
    }
    axis_ = new AxisRow(model, &calendar_);
    strips->addWidget(axis_);
    stripsReading_ = new ThemedLabel(QString::fromUtf8("Reading history…"), Theme::Fonts::micro(), Theme::ink3);
    strips->addWidget(stripsReading_);
    layout->addWidget(stripsCard);

    // The chart of the chosen resource.
    auto* chartCard = new Card(16, Theme::bar);
    chartCard->layout()->setSpacing(8);
    auto* chartHead = new QHBoxLayout;
    chartHeader_ = new SectionHeader(QString());
    chartHead->addWidget(chartHeader_);
    chartHead->addStretch(1);
    bucketLabel_ = new ThemedLabel(QString(), Theme::Fonts::micro(), Theme::ink3);
    chartHead->addWidget(bucketLabel_);
    chartCard->layout()->addLayout(chartHead);
    chartEmpty_ = new ThemedLabel(QString(), Theme::Fonts::body(), Theme::ink3);
    chartEmpty_->setAlignment(Qt::AlignCenter);
    chartEmpty_->setMinimumHeight(90);
    chartCard->layout()->addWidget(chartEmpty_);
    chart_ = new HistoryChart(model, calendar_);
    chartCard->layout()->addWidget(chart_);
    layout->addWidget(chartCard);

    // Slow periods.
    auto* slowCard = new Card(0, Theme::bar);
    slowCard->layout()->setSpacing(0);
    auto* slowHead = new QHBoxLayout;
    slowHead->setContentsMargins(16, 12, 16, 12);
    slowHead->addWidget(new SectionHeader(QStringLiteral("Slow periods")));
    slowHead->addStretch(1);
    slowCaption_ = new ThemedLabel(QString(), Theme::Fonts::micro(), Theme::ink3);
    slowHead->addWidget(slowCaption_);
    slowCard->layout()->addLayout(slowHead);
    slowEmpty_ = new ThemedLabel(QString(), Theme::Fonts::body(), Theme::ink2);
    slowEmpty_->setWordWrap(true);
    slowEmpty_->setContentsMargins(16, 0, 16, 14);
    slowCard->layout()->addWidget(slowEmpty_);
    slowTable_ = new QWidget;
    slowTableLayout_ = new QVBoxLayout(slowTable_);
    slowTableLayout_->setContentsMargins(0, 0, 0, 0);
    slowTableLayout_->setSpacing(0);
    slowCard->layout()->addWidget(slowTable_);
    layout->addWidget(slowCard);
    layout->addStretch(1);

    auto* scroll = new ScrollPanel(Qt::Vertical, true, false, Qt::AlignLeft | Qt::AlignTop);
    scroll->setContent(readableWidth(column, 1100));
    pages_->addWidget(scroll);
    pages_->setCurrentIndex(1);

    connect(model, &HistoryModel::dataChanged, this, &HistoryScreen::refreshData);
    connect(model, &HistoryModel::rangeChanged, this, &HistoryScreen::refreshRange);
    connect(model, &HistoryModel::resourceChanged, this, &HistoryScreen::refreshResource);
    connect(model, &HistoryModel::momentChanged, this, &HistoryScreen::refreshMoment);
    refreshRange();
    refreshResource();
    refreshData();
}

void HistoryScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    takeCalendar();
    rebuildSlowTable();
    if (model_ && readsOnShow_) model_->reload();
}

void HistoryScreen::takeCalendar()
{
    calendar_ = calendarSource_();
    chart_->setCalendar(calendar_);
    axis_->update();
}

void HistoryScreen::setFailure(const std::optional<std::string>& failure)
{
    failure_ = failure;
    pages_->setCurrentIndex(failure_ ? 0 : 1);
}

bool HistoryScreen::showsFailure() const { return pages_->currentIndex() == 0; }

void HistoryScreen::setRevision(std::int64_t revision)
{
    if (revision == revision_) return;
    const bool first = !revision_;
    revision_ = revision;
    // Hidden, the screen reads nothing: coming on screen reads anyway.
    if (model_ && !first && readsOnShow_ && isVisible()) model_->revisionChanged();
}

void HistoryScreen::setShellContext(const ShellContext& context)
{
    if (context.size == shell_) return;
    shell_ = context.size;
    rebuildSlowTable();
}

void HistoryScreen::refreshRange()
{
    if (!model_) return;
    for (std::size_t i = 0; i < rangeButtons_.size(); ++i)
        rangeButtons_[i]->setChecked(allCases<HistoryRange>[i] == model_->range());
    for (std::size_t i = 0; i < strips_.size(); ++i)
        strips_[i]->setAccessibleName(qs(HistoryScreenText::stripName(allCases<Resource>[i], model_ -> range())));
    bucketLabel_->setText(qs("Each point is " + HistoryScreenText::bucketText(model_->range())));
}

void HistoryScreen::refreshResource()
{
    if (!model_) return;
    for (std::size_t i = 0; i < resourceButtons_.size(); ++i)
        static_cast<ResourceButton*>(resourceButtons_[i])->setChosen(allCases<Resource>[i] == model_->resource());
    chartHeader_->titleLabel()->setText(MicroLabel::caption(qs(HistoryDisplay::chartTitle(model_->resource()))));
}

void HistoryScreen::refreshMoment()
{
    if (!model_) return;
    for (StatusStrip* strip : strips_) strip->setMoment(model_->momentFraction());
}

void HistoryScreen::refreshData()
{
    if (!model_) return;
    const HistoryModel& model = *model_;
    takeCalendar();
    const bool reading = model.phase() == HistoryModel::Phase::reading;
    for (std::size_t i = 0; i < strips_.size(); ++i) {
        const auto found = model.strips().find(allCases<Resource>[i]);
        strips_[i]->setCells(found == model.strips().end() ? std::vector<StripCell>{} : found->second);
    }
    refreshMoment();
    axis_->update();
    stripsReading_->setVisible(reading);

    const bool empty = model.points().empty();
    chartEmpty_->setText(qs(HistoryScreenText::chartEmptyText(model.phase())));
    chartEmpty_->setVisible(empty);
    chart_->setVisible(!empty);

    slowCaption_->setVisible(!reading);
    slowCaption_->setText(qs(HistoryDisplay::countCaption(static_cast<int>(model.episodes().size()), model.range())));
    refreshRange();
    rebuildSlowTable();
}

void HistoryScreen::rebuildSlowTable()
{
    if (!model_) return;
    const HistoryModel& model = *model_;
    while (QLayoutItem* item = slowTableLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const bool none = model.episodes().empty();
    slowEmpty_->setVisible(none);
    slowTable_->setVisible(!none);
    slowEmpty_->setText(qs(HistoryScreenText::slowEmptyText(model.phase(), !model.points().empty())));
    if (none) return;

    const bool compact = shell_ == ShellSize::compact;
    const int topAppWidth = compact ? 130 : 170;
    auto* header = new Hairline(Hairline::top);
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(16, 6, 16, 6);
    h->setSpacing(12);
    h->addWidget(fixedWidth(new QWidget, 8));
    h->addWidget(fixedWidth(headerTitle("Type"), 96));
    h->addWidget(headerTitle("When"), 1);
    h->addWidget(fixedWidth(headerTitle("Lasted", Qt::AlignRight), 84));
    if (!compact) h->addWidget(fixedWidth(headerTitle("At its worst"), 184));
    h->addWidget(fixedWidth(headerTitle("Top app"), topAppWidth));
    slowTableLayout_->addWidget(header);

    const Date now = now_();
    for (const EpisodeRow& episode : model.episodes()) {
        const HistoryScreenText::SlowRow texts = HistoryScreenText::slowRow(episode, now, calendar_);
        auto* row = new Hairline(Hairline::top);
        auto* r = new QHBoxLayout(row);
        r->setContentsMargins(16, 10, 16, 10);
        r->setSpacing(12);
        auto* dotBox = new QVBoxLayout;
        dotBox->setContentsMargins(0, 5, 1, 0);
        dotBox->addWidget(new Swatch(Theme::coral, 7, -1));
        dotBox->addStretch(1);
        auto* dotHolder = fixedWidth(new QWidget, 8);
        dotHolder->setLayout(dotBox);
        r->addWidget(dotHolder, 0, Qt::AlignTop);
        r->addWidget(fixedWidth(new ThemedLabel(qs(texts.type), Theme::Fonts::body(), Theme::ink), 96), 0,
                     Qt::AlignTop);
        auto* when = new QHBoxLayout;
        when->setSpacing(8);
        // Wraps rather than widening the table past the screen.
        auto* whenText = new WrappingLabel(qs(texts.when), Theme::Fonts::body(), Theme::ink);
        when->addWidget(whenText);
        if (texts.stillHappening)
            when->addWidget(new Badge(QStringLiteral("Still happening"), Theme::coral, Theme::coralDim, true, false), 0,
                            Qt::AlignTop);
        when->addStretch(1);
        r->addLayout(when, 1);
        r->setAlignment(when, Qt::AlignTop);
        auto* lasted = new ThemedLabel(qs(texts.lasted), Theme::Fonts::metaMono(), Theme::ink2);
        lasted->setAlignment(Qt::AlignRight | Qt::AlignTop);
        r->addWidget(fixedWidth(lasted, 84), 0, Qt::AlignTop);
        if (!compact)
            r->addWidget(fixedWidth(new ThemedLabel(qs(texts.worst), Theme::Fonts::metaMono(), Theme::ink2), 184), 0,
                         Qt::AlignTop);
        auto* top = new QWidget;
        auto* t = new QHBoxLayout(top);
        t->setContentsMargins(0, 0, 0, 0);
        t->setSpacing(6);
        if (texts.topApp) {
            t->addWidget(new IdentifierText(qs(*texts.topApp), Theme::Fonts::body(), Theme::ink, Qt::ElideRight, false),
                         1);
            if (texts.topValue)
                t->addWidget(new ThemedLabel(qs(*texts.topValue), Theme::font(11, QFont::Normal, true), Theme::ink2));
        } else {
            t->addWidget(new ThemedLabel(QStringLiteral("No single app"), Theme::Fonts::body(), Theme::ink3), 1);
        }
        r->addWidget(fixedWidth(top, topAppWidth), 0, Qt::AlignTop);
        row->setProperty("rowText",
                         qs(texts.type + " | " + texts.when + " | " + texts.lasted + " | " +
                            (compact ? std::string() : texts.worst + " | ") + texts.topApp.value_or("No single app")));
        slowTableLayout_->addWidget(row);
    }
}

std::vector<QString> HistoryScreen::slowRowTexts() const
{
    std::vector<QString> texts;
    for (int i = 1; i < slowTableLayout_->count(); ++i)
        if (QWidget* w = slowTableLayout_->itemAt(i)->widget()) texts.push_back(w->property("rowText").toString());
    return texts;
}

}  // namespace lumetry

/*
 * Builds the history page and keeps it in step with its HistoryModel. The constructor lays out the
 * range buttons, status strips, chart and slow periods once; after that the refresh methods only
 * update those widgets, driven by the model's signals. Clicks go the other way, into setRange(),
 * setResource() and pick(), and come back as signals. Buttons and strips are stored in allCases
 * order, and the refresh methods match them to ranges and resources by index. The slow periods
 * table also depends on its own width and the shell's size, which together choose its columns.
 */
#include "app/history/HistoryScreen.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app/history/ColumnHeader.h"
#include "app/history/HistoryChart.h"
#include "app/history/HistoryScreenText.h"
#include "app/history/SlowPeriodsModel.h"
#include "app/history/SlowPeriodsView.h"
#include "app/history/StatusStrip.h"
#include "app/history/TimeAxis.h"
#include "app/kit/CapsuleToggle.h"
#include "app/kit/Card.h"
#include "app/kit/EmptyState.h"
#include "app/kit/FocusRing.h"
#include "app/kit/Hairline.h"
#include "app/kit/MicroLabel.h"
#include "app/kit/ReadableWidth.h"
#include "app/kit/ReturnPress.h"
#include "app/kit/ScrollPanel.h"
#include "app/kit/SectionHeader.h"
#include "app/kit/Theme.h"
#include "app/kit/ThemedLabel.h"
#include "app/section/HistoryUnavailable.h"
#include "core/history/HistoryDisplay.h"

namespace lumetry {

namespace {

// Widgets side by side that wrap onto further lines where the width runs out.
// While everything fits on one line the trailing ones stand at its right end
// (a title on the left, its controls on the right); wrapped, every line starts
// at the left. Each line's items are centred on the line's height.
class FlowLayout : public QLayout {
public:
    FlowLayout(int spacing, int lineSpacing, QWidget* parent = nullptr)
        : QLayout(parent), spacing_(spacing), lineSpacing_(lineSpacing)
    {
        setContentsMargins(0, 0, 0, 0);
    }
    // A QLayout subclass owns its items, so they are deleted here. Deleting an item does not
    // delete the widget it wraps, which belongs to its parent widget.
    ~FlowLayout() override
    {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }

    // Items added after this call stand at the right end of a single line.
    void startTrailing() { trailingFrom_ = items_.size(); }

    // QLayout::addWidget() wraps the widget in an item and ends up here, so the order of the calls
    // is the order on the line.
    void addItem(QLayoutItem* item) override { items_.push_back(item); }
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override
    {
        return index >= 0 && index < count() ? items_[std::size_t(index)] : nullptr;
    }
    QLayoutItem* takeAt(int index) override
    {
        if (index < 0 || index >= count()) return nullptr;
        QLayoutItem* item = items_[std::size_t(index)];
        items_.erase(items_.begin() + index);
        // Keeps the mark on the same item when one before it goes. The unset mark, the largest
        // size_t, shrinks too but stays far above any real count.
        if (trailingFrom_ > std::size_t(index)) --trailingFrom_;
        return item;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // Runs the same arrangement as setGeometry() without moving anything, so the height reported
    // and the height used agree.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override
    {
        int w = 0, h = 0;
        bool first = true;
        for (QLayoutItem* item : items_) {
            // Hidden widgets make their items empty; skipping them also skips their gap. Visible
            // widths of 40 and 60 with a spacing of 10 ask for 110.
            if (item->isEmpty()) continue;
            w += item->sizeHint().width() + (first ? 0 : spacing_);
            h = std::max(h, item->sizeHint().height());
            first = false;
        }
        const QMargins m = contentsMargins();
        return {w + m.left() + m.right(), h + m.top() + m.bottom()};
    }
    // As narrow as its widest item; as low as one line, since the height it
    // takes is its height for the width it gets. The height at the narrowest
    // width would hold a scroll area's content that tall at every width.
    QSize minimumSize() const override
    {
        int w = 0;
        for (QLayoutItem* item : items_)
            if (!item->isEmpty()) w = std::max(w, item->minimumSize().width());
        const QMargins m = contentsMargins();
        return {w + m.left() + m.right(), sizeHint().height()};
    }
    void setGeometry(const QRect& rect) override
    {
        // The base class records the rectangle, which geometry() returns later.
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    // Measures and, when apply is true, also places the items. Both return the height used with
    // margins, so the branches for one line and for wrapped lines must compute it the same way
    // whether or not they place anything.
    int arrange(const QRect& rect, bool apply) const
    {
        const QMargins m = contentsMargins();
        const QRect area = rect.marginsRemoved(m);
        const int width = std::max(0, area.width());
        struct Placed {
            QLayoutItem* item;
            int w, h;
        };
        std::vector<Placed> shown;
        for (QLayoutItem* item : items_) {
            if (item->isEmpty()) continue;
            // At least the item's minimum, but never more than the line, so a single wide item is
            // squeezed to the width instead of running past the edge. The height is then asked for
            // at that final width.
            const int w = std::min(std::max(item->sizeHint().width(), item->minimumSize().width()), width);
            const int h = item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
            shown.push_back({item, w, h});
        }
        int total = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) total += shown[i].w + (i ? spacing_ : 0);
        int y = area.top();
        if (total <= width) {
            // One line: the leading items from the left, the trailing ones at the right end.
            int lineH = 0;
            for (const Placed& p : shown) lineH = std::max(lineH, p.h);
            if (apply) {
                // shown leaves out empty items, so trailingFrom_ cannot index it directly. This
                // counts the visible items before the mark; with no mark the comparison is against
                // null, nothing matches and every item is leading.
                std::size_t leading = 0;
                for (QLayoutItem* item : items_) {
                    if (item == (trailingFrom_ < items_.size() ? items_[trailingFrom_] : nullptr)) break;
                    if (!item->isEmpty()) ++leading;
                }
                int x = area.left();
                for (std::size_t i = 0; i < leading; ++i) {
                    shown[i].item->setGeometry(QRect(x, y + (lineH - shown[i].h) / 2, shown[i].w, shown[i].h));
                    x += shown[i].w + spacing_;
                }
                int right = area.left() + width;
                // Goes from the last item back, so that one touches the right edge. In a width of
                // 400 with trailing widths of 50 and 80 and a spacing of 12, the 80 starts at 320
                // and the 50 at 258. Testing before decrementing keeps the unsigned index from
                // wrapping when leading is 0.
                for (std::size_t i = shown.size(); i-- > leading;) {
                    right -= shown[i].w;
                    shown[i].item->setGeometry(QRect(right, y + (lineH - shown[i].h) / 2, shown[i].w, shown[i].h));
                    right -= spacing_;
                }
            }
            return lineH + m.top() + m.bottom();
        }
        // Wrapped: lines from the left.
        std::size_t i = 0;
        bool firstLine = true;
        while (i < shown.size()) {
            std::size_t end = i;
            int used = 0, lineH = 0;
            // The first item of a line is taken whatever its width, so each pass moves forward and
            // the loop ends. With a width of 100, a spacing of 10 and three items of 40, two fill
            // 90 and the third would need 140, so it starts the next line.
            while (end < shown.size() && (end == i || used + spacing_ + shown[end].w <= width)) {
                used += shown[end].w + (end == i ? 0 : spacing_);
                lineH = std::max(lineH, shown[end].h);
                ++end;
            }
            if (!firstLine) y += lineSpacing_;
            int x = area.left();
            for (std::size_t k = i; k < end; ++k) {
                if (apply) shown[k].item->setGeometry(QRect(x, y + (lineH - shown[k].h) / 2, shown[k].w, shown[k].h));
                x += shown[k].w + spacing_;
            }
            y += lineH;
            firstLine = false;
            i = end;
        }
        // y began at the area's top, so subtracting it leaves a height that does not depend on
        // where the layout stands.
        return y - area.top() + m.top() + m.bottom();
    }

    std::vector<QLayoutItem*> items_;
    std::size_t trailingFrom_ = std::size_t(-1);
    int spacing_;
    int lineSpacing_;
};

// A widget holding a FlowLayout.
QWidget* flowRow(FlowLayout*& layout, int spacing, int lineSpacing)
{
    // The row owns the layout through Qt's parent link; the caller gets the pointer only to add
    // items and set the trailing mark.
    auto* row = new QWidget;
    layout = new FlowLayout(spacing, lineSpacing, row);
    return row;
}

// Tells its owner each new width, so what it holds can be arranged for it;
// the width it gets is the parent's to decide, whatever its content wants.
class WidthWatcher : public QWidget {
public:
    explicit WidthWatcher(std::function<void(int)> onWidth) : onWidth_(std::move(onWidth))
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Changes of height alone are left out: rearranging columns can alter the height, and that
        // must not call back in here.
        if (event->size().width() != event->oldSize().width()) onWidth_(width());
    }

private:
    std::function<void(int)> onWidth_;
};

// A resource's name before its strip; the charted one is highlighted. A
// click, or Space or Return with the keyboard on it, charts it.
class ResourceButton : public QAbstractButton {
public:
    ResourceButton(QString text, std::function<void()> onPress, QWidget* parent = nullptr) : QAbstractButton(parent)
    {
        setText(std::move(text));
        setCursor(Qt::PointingHandCursor);
        // The parameter has been moved from and hides the method of the same name, hence the
        // explicit this.
        setAccessibleName(this->text());
        const QFontMetricsF m(Theme::Fonts::micro());
        setFixedSize(92, static_cast<int>(std::ceil(m.height() + 4)));
        connect(this, &QAbstractButton::clicked, this, std::move(onPress));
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
        p.drawText(QRectF(rect()).adjusted(5, 0, -5, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
        if (FocusRing::shown(*this)) FocusRing::paint(p, QRectF(rect()), 5);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        // Keys that ReturnPress does not take go on to the base class, which is what makes Space
        // press the button.
        if (!ReturnPress::handled(*this, *e)) QAbstractButton::keyPressEvent(e);
    }

private:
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
        // A negative radius stands for half the width, which makes the square a circle.
        const double r = radius_ < 0 ? width() / 2.0 : radius_;
        p.drawRoundedRect(QRectF(rect()), r, r);
    }

private:
    Theme::Color color_;
    double radius_;
};

QWidget* legend()
{
    FlowLayout* layout = nullptr;
    QWidget* row = flowRow(layout, 10, 4);
    // Swatch and label share one fixed-size widget, so wrapping moves an entry as a whole and
    // never parts a colour from its words.
    auto entry = [&](const Theme::Color& color, const char* text) {
        auto* item = new QWidget;
        auto* box = new QHBoxLayout(item);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(4);
        box->addWidget(new Swatch(color, 9, 2));
        box->addWidget(new ThemedLabel(QString::fromUtf8(text), Theme::Fonts::micro(), Theme::ink2));
        item->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        layout->addWidget(item);
    };
    // The strips' own colours, a cell without readings included.
    entry(Theme::healthColor(Health::ok), "Healthy");
    entry(Theme::healthColor(Health::strain), "Getting busy");
    entry(Theme::healthColor(Health::problem), "Slowing your computer");
    entry(Theme::healthColor(std::nullopt, Theme::panel2), "No readings");
    return row;
}

// The time labels under the strips, lined up with them.
class AxisRow : public QWidget {
public:
    AxisRow(HistoryModel* model, const Calendar* calendar, QWidget* parent = nullptr)
        : QWidget(parent), model_(model), calendar_(calendar)
    {
        setObjectName(QStringLiteral("timeAxis"));
        setFixedHeight(14);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!model_) return;
        QPainter p(this);
        p.setFont(Theme::Fonts::axisMono());
        p.setPen(Theme::ink3());
        // The resource button's fixed 92 plus the strip row's spacing of 10. If either changes,
        // this has to change too, or the labels no longer stand under the strips.
        const double left = 102;
        // Stays positive when the row is narrower than the left inset.
        const double w = std::max(1.0, width() - left);
        // "now" ends at the right edge, as the strips end at now; a tick label
        // stays inside the row and makes way for it.
        const bool showsNow = !usesMinutes(model_->range());
        const QString now = QStringLiteral("now");
        const double nowWidth = showsNow ? std::ceil(QFontMetricsF(p.font()).horizontalAdvance(now)) : 0;
        // Keeps a gap of 8 before the final label: in a row 800 wide with that label 20 wide,
        // ticks have to end by 772.
        const double limit = width() - (showsNow ? nowWidth + 8 : 0);
        for (const TimeAxis::Label& label :
             TimeAxis::place(HistoryDisplay::ticks(model_->range(), model_->end(), *calendar_), QFontMetricsF(p.font()),
                             left, w, 0, limit, height()))
            p.drawText(label.box, Qt::AlignCenter | Qt::TextDontClip, label.text);
        if (showsNow)
            p.drawText(QRectF(width() - nowWidth, 0, nowWidth, height()), Qt::AlignRight | Qt::AlignVCenter, now);
    }

private:
    QPointer<HistoryModel> model_;
    const Calendar* calendar_;
};

}  // namespace

HistoryScreen::HistoryScreen(HistoryModel* model, Calendar calendar, HistoryModel::Clock now, QWidget* parent)
    : HistoryScreen(model, fixedCalendar(calendar), std::move(now), parent)
{}

// calendar_ is filled by calling calendarSource_, so the source has to be declared before it in
// the class.
HistoryScreen::HistoryScreen(HistoryModel* model, CalendarSource calendar, HistoryModel::Clock now, QWidget* parent)
    : QWidget(parent),
      model_(model),
      calendarSource_(std::move(calendar)),
      calendar_(calendarSource_()),
      now_(std::move(now))
{
    pages_ = new QStackedLayout(this);
    failureState_ = new EmptyState(HistoryUnavailable::icon, QString::fromUtf8(HistoryScreenText::failureTitle),
                                   QString::fromUtf8(HistoryScreenText::failureMessage), Theme::accent);
    // Added first, so the failure page is index 0 and the scrolling content is index 1.
    // setFailure() and showsFailure() rely on these numbers.
    pages_->addWidget(failureState_);

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    // Head: the title and the four ranges.
    FlowLayout* head = nullptr;
    QWidget* headRow = flowRow(head, 12, 8);
    head->addWidget(new ThemedLabel(QStringLiteral("History"), Theme::Fonts::title(), Theme::ink));
    head->startTrailing();
    auto* rangeBox = new QWidget;
    auto* ranges = new QHBoxLayout(rangeBox);
    ranges->setContentsMargins(0, 0, 0, 0);
    ranges->setSpacing(6);
    for (HistoryRange range : allCases<HistoryRange>) {
        auto* button = new CapsuleToggle(QString::fromStdString(std::string(rawValue(range))));
        // The click only tells the model. The checked state is set again in refreshRange(), which
        // rangeChanged triggers.
        connect(button, &QAbstractButton::clicked, this, [this, range] {
            if (model_) model_->setRange(range);
        });
        rangeButtons_.push_back(button);
        ranges->addWidget(button);
    }
    rangeBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    head->addWidget(rangeBox);
    layout->addWidget(headRow);

    // Status strips.
    auto* stripsCard = new Card(16, Theme::bar);
    auto* strips = stripsCard->layout();
    strips->setSpacing(8);
    FlowLayout* stripsHead = nullptr;
    QWidget* stripsHeadRow = flowRow(stripsHead, 12, 8);
    stripsHead->addWidget(new SectionHeader(QStringLiteral("Status over time")));
    stripsHead->startTrailing();
    stripsHead->addWidget(legend());
    strips->addWidget(stripsHeadRow);
    for (Resource resource : allCases<Resource>) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* button = new ResourceButton(QString::fromStdString(std::string(title(resource))), [this, resource] {
            if (model_) model_->setResource(resource);
        });
        // refreshResource() casts these back to ResourceButton without a check, so nothing else
        // may be put in this list.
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
    // The axis keeps the address of calendar_, so takeCalendar() can assign a new value in place
    // and only has to ask for a repaint. The chart is told separately through setCalendar().
    axis_ = new AxisRow(model, &calendar_);
    strips->addWidget(axis_);
    stripsReading_ = new ThemedLabel(QString::fromUtf8("Reading history…"), Theme::Fonts::micro(), Theme::ink3);
    strips->addWidget(stripsReading_);
    layout->addWidget(stripsCard);

    // The chart of the chosen resource.
    auto* chartCard = new Card(16, Theme::bar);
    chartCard->layout()->setSpacing(8);
    FlowLayout* chartHead = nullptr;
    QWidget* chartHeadRow = flowRow(chartHead, 12, 4);
    chartHeader_ = new SectionHeader(QString());
    chartHead->addWidget(chartHeader_);
    chartHead->startTrailing();
    bucketLabel_ = new ThemedLabel(QString(), Theme::Fonts::micro(), Theme::ink3);
    chartHead->addWidget(bucketLabel_);
    chartCard->layout()->addWidget(chartHeadRow);
    // Shares the card with the chart; refreshData() shows one and hides the other.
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
    FlowLayout* slowHead = nullptr;
    QWidget* slowHeadRow = flowRow(slowHead, 12, 4);
    slowHead->setContentsMargins(16, 12, 16, 12);
    slowHead->addWidget(new SectionHeader(QStringLiteral("Slow periods")));
    slowHead->startTrailing();
    slowCaption_ = new ThemedLabel(QString(), Theme::Fonts::micro(), Theme::ink3);
    slowHead->addWidget(slowCaption_);
    slowCard->layout()->addWidget(slowHeadRow);
    slowEmpty_ = new ThemedLabel(QString(), Theme::Fonts::body(), Theme::ink2);
    slowEmpty_->setWordWrap(true);
    slowEmpty_->setContentsMargins(16, 0, 16, 14);
    slowCard->layout()->addWidget(slowEmpty_);
    // Each new width is remembered, but the columns are placed again only when it leads to a
    // different layout. The callback reaches the titles and the list created below, so it must not
    // run before they exist.
    slowTable_ = new WidthWatcher([this](int width) {
        tableWidth_ = width;
        if (slowTableLayout(shell_, tableWidth_) != slowLayout_) placeSlowColumns();
    });
    auto* table = new QVBoxLayout(slowTable_);
    table->setContentsMargins(0, 0, 0, 0);
    table->setSpacing(0);
    slowHeader_ = new Hairline(Hairline::top);
    auto* h = new QHBoxLayout(slowHeader_);
    h->setContentsMargins(16, 6, 16, 6);
    h->setSpacing(12);
    // An empty cell above the status dots. The header takes its dot, type and lasted widths from
    // SlowRowDelegate so the titles and the rows share the same numbers.
    h->addWidget(ColumnHeader::fixedWidth(new QWidget, SlowRowDelegate::dotWidth));
    h->addWidget(ColumnHeader::fixedWidth(ColumnHeader::title("Type"), SlowRowDelegate::typeWidth));
    // The only column with stretch, so it takes whatever width the fixed ones leave and grows when
    // one of them is hidden.
    h->addWidget(ColumnHeader::title("When"), 1);
    h->addWidget(ColumnHeader::fixedWidth(ColumnHeader::title("Lasted", Qt::AlignRight), SlowRowDelegate::lastedWidth));
    worstTitle_ = ColumnHeader::fixedWidth(ColumnHeader::title("At its worst"), worstWidth);
    h->addWidget(worstTitle_);
    topTitle_ = ColumnHeader::fixedWidth(ColumnHeader::title("Top app"), topAppWidth);
    h->addWidget(topTitle_);
    table->addWidget(slowHeader_);
    // Created before the view, which is given a reference to it.
    slowLines_ = new SlowPeriodsModel(this);
    slowList_ = new SlowPeriodsView(*slowLines_);
    table->addWidget(slowList_);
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
    // The model may already hold data, as one built on samples does, and its signals for that have
    // passed, so everything is filled in once by hand. refreshData() also covers the picked moment
    // and the slow periods.
    refreshRange();
    refreshResource();
    refreshData();
}

void HistoryScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The calendar and the current time may have moved on while the screen was hidden, so what is
    // already in memory is worded afresh before the reload, whose answer comes later.
    takeCalendar();
    refreshSlowTable();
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
    // The failure state's words say what it means; the recorder's say why.
    failureState_->setDetail(failure ? QString::fromStdString(*failure) : QString());
    // Clearing the failure brings back the content page, which was kept up to date by the model's
    // signals in the meantime.
    pages_->setCurrentIndex(failure_ ? 0 : 1);
}

bool HistoryScreen::showsFailure() const { return pages_->currentIndex() == 0; }

void HistoryScreen::setRevision(std::int64_t revision)
{
    if (revision == revision_) return;
    // The first revision is only noted, as there is no earlier one it could be a change from.
    // Later ones are noted even while hidden, and revisionChanged() may still hold a reload back
    // if the last was too recent.
    const bool first = !revision_;
    revision_ = revision;
    // Hidden, the screen reads nothing: coming on screen reads anyway.
    if (model_ && !first && readsOnShow_ && isVisible()) model_->revisionChanged();
}

void HistoryScreen::setShellContext(const ShellContext& context)
{
    if (context.size == shell_) return;
    shell_ = context.size;
    placeSlowColumns();
}

HistoryScreen::SlowLayout HistoryScreen::slowTableLayout(ShellSize shell, int width)
{
    // Fixed columns: the row's padding, the dot, type and lasted, and the gaps between columns.
    constexpr int base = 2 * 16 + 8 + 96 + 84;
    constexpr int gap = 12;
    const bool compact = shell == ShellSize::compact;
    // With no width to go by, the shell's size alone decides.
    if (width < 0) return compact ? SlowLayout::compact : SlowLayout::wide;  // not laid out yet
    // Tried from the most demanding layout down, and the first that fits wins. Six columns have
    // five gaps, so this one needs 280 plus the worst, top app and smallest when widths; without
    // the worst column there are four gaps and the fixed part is 268.
    if (!compact && width >= base + worstWidth + topAppWidth + 5 * gap + minWhenWidth) return SlowLayout::wide;
    if (!compact && width >= base + topAppWidth + 4 * gap + minWhenWidth) return SlowLayout::regular;
    // A compact shell starts here however wide the table is, and it too falls back to stacked when
    // even the narrow top app column does not fit.
    if (width >= base + compactTopAppWidth + 4 * gap + minWhenWidth) return SlowLayout::compact;
    return SlowLayout::stacked;
}

void HistoryScreen::refreshRange()
{
    if (!model_) return;
    for (std::size_t i = 0; i < rangeButtons_.size(); ++i)
        rangeButtons_[i]->setChecked(allCases<HistoryRange>[i] == model_->range());
    // The range is part of each strip's accessible name, so the names are set again whenever it
    // changes.
    for (std::size_t i = 0; i < strips_.size(); ++i)
        strips_[i]->setAccessibleName(
            QString::fromStdString(HistoryScreenText::stripName(allCases<Resource>[i], model_ -> range())));
    bucketLabel_->setText(QString::fromStdString("Each point is " + HistoryScreenText::bucketText(model_->range())));
}

void HistoryScreen::refreshResource()
{
    if (!model_) return;
    for (std::size_t i = 0; i < resourceButtons_.size(); ++i)
        static_cast<ResourceButton*>(resourceButtons_[i])->setChosen(allCases<Resource>[i] == model_->resource());
    const QString chartTitle = QString::fromStdString(HistoryDisplay::chartTitle(model_->resource()));
    chartHeader_->titleLabel()->setText(MicroLabel::caption(chartTitle));
    chart_->setAccessibleName(chartTitle);
}

void HistoryScreen::refreshMoment()
{
    if (!model_) return;
    // No fraction is passed on when nothing is picked or the pick lies outside the range.
    for (StatusStrip* strip : strips_) strip->setMoment(model_->momentFraction());
}

void HistoryScreen::refreshData()
{
    if (!model_) return;
    const HistoryModel& model = *model_;
    // Comes first because the slow period lines built further down are worded with calendar_.
    takeCalendar();
    const bool reading = model.phase() == HistoryModel::Phase::reading;
    for (std::size_t i = 0; i < strips_.size(); ++i) {
        const auto found = model.strips().find(allCases<Resource>[i]);
        // A resource without an entry gets an empty strip, so cells from earlier data do not
        // linger.
        strips_[i]->setCells(found == model.strips().end() ? std::vector<StripCell>{} : found->second);
    }
    // New data usually comes with a new end, which shifts where the same moment falls on the
    // strips, though momentChanged is not sent for it.
    refreshMoment();
    axis_->update();
    stripsReading_->setVisible(reading);

    const bool empty = model.points().empty();
    chartEmpty_->setText(QString::fromStdString(HistoryScreenText::chartEmptyText(model.phase())));
    chartEmpty_->setVisible(empty);
    chart_->setVisible(!empty);

    slowCaption_->setVisible(!reading);
    slowCaption_->setText(
        QString::fromStdString(HistoryDisplay::countCaption(static_cast<int>(model.episodes().size()), model.range())));
    refreshRange();
    refreshSlowTable();
}

void HistoryScreen::placeSlowColumns()
{
    // Columns give way as the table narrows: first "At its worst" goes, then
    // "Top app" narrows, and at last each period stands as a block of lines.
    slowLayout_ = slowTableLayout(shell_, tableWidth_);
    worstTitle_->setVisible(slowLayout_ == SlowLayout::wide);
    topTitle_->setFixedWidth(slowLayout_ == SlowLayout::compact ? compactTopAppWidth : topAppWidth);
    slowHeader_->setVisible(slowLayout_ != SlowLayout::stacked);
    slowList_->setColumns(slowLayout_);
}

void HistoryScreen::refreshSlowTable()
{
    if (!model_) return;
    const HistoryModel& model = *model_;
    const bool none = model.episodes().empty();
    slowEmpty_->setVisible(none);
    slowTable_->setVisible(!none);
    // The wording depends on the phase and on whether there are any points, so a read still under
    // way, a range without readings and a range without slow periods can be told apart.
    slowEmpty_->setText(
        QString::fromStdString(HistoryScreenText::slowEmptyText(model.phase(), !model.points().empty())));
    placeSlowColumns();
    // The lines are worded against the current time from now_, not the end of the last read, and
    // are built again on each call.
    slowLines_->update(SlowPeriodsModel::lines(model.episodes(), now_(), calendar_));
}

std::vector<QString> HistoryScreen::slowRowTexts() const
{
    std::vector<QString> texts;
    // isHidden() is true only when the table itself was hidden, so the texts are available even
    // while the screen is not showing.
    if (slowTable_->isHidden()) return texts;
    // The flag is true only in the wide layout, the one that shows the worst column, so the text
    // keeps to what the row displays.
    for (const SlowLine& line : slowLines_->rows())
        texts.push_back(QString::fromStdString(line.lineText(slowLayout_ == SlowLayout::wide)));
    return texts;
}

}  // namespace lumetry

#include "moc_HistoryScreen.cpp"

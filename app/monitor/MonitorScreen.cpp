/*
 * Shows the live readings as tiles, a sort bar and the app list. All data takes one path, refresh,
 * which reads the live model and the shell and fills the tiles, the caption and the list model.
 * Live signals reach it through scheduleRefresh, which merges bursts and waits while the screen is
 * hidden; the shell's signals and setSort call it directly. A click in the list only writes to the
 * shell, whose signal then brings the new selection back through refresh. The widgets below the
 * stack are built by content() on first need, so their pointers are null until then.
 */
#include "app/monitor/MonitorScreen.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "app/kit/CapsuleToggle.h"
#include "app/kit/EmptyState.h"
#include "app/kit/Hairline.h"
#include "app/kit/ThemedLabel.h"
#include "app/live/LiveModel.h"
#include "app/monitor/AppQuitter.h"
#include "app/monitor/MonitorListModel.h"
#include "app/monitor/MonitorListView.h"
#include "app/monitor/MonitorText.h"
#include "app/monitor/StatTile.h"
#include "app/section/ShellState.h"
#include "core/health/TileSummary.h"
#include "probe/AppDataFolder.h"

namespace lumetry {
namespace {

// refresh pairs this with tiles_ by index, so order and length must match that array.
constexpr Resource tileResources[] = {Resource::memory, Resource::cpu, Resource::diskSpace, Resource::heat};

// The four tiles in one row, or two rows of two where a tile would be
// narrower than its figures need.
class TileGrid : public QWidget {
public:
    static constexpr int leastTileWidth = 150;

    explicit TileGrid(QWidget* parent) : QWidget(parent)
    {
        grid_ = new QGridLayout(this);
        grid_->setContentsMargins(0, 0, 0, 0);
        grid_->setSpacing(0);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void add(QWidget* tile)
    {
        // The grid gets the tile in arrange, which sees that it holds fewer widgets than tiles_.
        tiles_.push_back(tile);
        arrange(width());
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        arrange(event->size().width());
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        Hairline::paint(p, rect(), Hairline::bottom);
        // With two rows a second line goes under the first one; the first tile's height stands for
        // the whole row's.
        if (columns_ < static_cast<int>(tiles_.size()) && !tiles_.empty())
            Hairline::paint(p, QRect(0, 0, width(), tiles_.front()->height()), Hairline::bottom);
    }

private:
    void arrange(int width)
    {
        // Four tiles need 4 * 150 = 600: at 600 they stand in one row, at 599 in two columns.
        const int columns = width >= leastTileWidth * static_cast<int>(tiles_.size()) ? 4 : 2;
        // Most resizes keep the column count and end here. The count test lets a tile just added
        // through although the columns are the same.
        if (columns == columns_ && grid_->count() == static_cast<int>(tiles_.size())) return;
        columns_ = columns;
        // This takes the tile out of the layout only; it stays a child of this widget and is put
        // back below.
        for (QWidget* tile : tiles_) grid_->removeWidget(tile);
        // Columns 2 and 3 must drop to stretch 0 in the narrow form, or they would go on claiming
        // half the width while empty.
        for (int c = 0; c < 4; ++c) grid_->setColumnStretch(c, c < columns ? 1 : 0);
        // In two columns tile 3 lands in row 3 / 2 = 1, column 3 % 2 = 1.
        for (std::size_t i = 0; i < tiles_.size(); ++i)
            grid_->addWidget(tiles_[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
        update();
    }

    QGridLayout* grid_;
    std::vector<QWidget*> tiles_;
    // 0 is neither 2 nor 4, so the first arrange can't take the early return.
    int columns_ = 0;
};

// "Sort by", the sort buttons and the caption on one line; where they don't
// fit they flow onto the next lines, the caption last, so none is cut.
class MonitorSortBar : public QWidget {
public:
    static constexpr int padX = 16, padY = 10, spacing = 8;

    explicit MonitorSortBar(QWidget* parent) : QWidget(parent)
    {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Makes the parent layout ask heightForWidth, so the bar grows taller when its parts wrap.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    void addLead(QWidget* w) { lead_.push_back(w); }
    void setCaption(ThemedLabel* caption)
    {
        caption_ = caption;
        caption_->setWordWrap(true);
    }
    // The caption's text changed: it may need another line.
    void relayout()
    {
        updateGeometry();
        // updateGeometry only tells the parent layout. If the bar's size stays the same no resize
        // event follows, so the parts are moved here as well.
        place(width(), true);
    }

    bool hasHeightForWidth() const override { return true; }
    // The const_cast changes nothing as long as place moves widgets only when `apply` is true.
    int heightForWidth(int width) const override { return const_cast<MonitorSortBar*>(this)->place(width, false); }
    QSize sizeHint() const override
    {
        int w = 2 * padX;
        // Each part brings the gap after it, so this is exactly the one-line width: parts of 50
        // and 60 with a caption of 100 give 32 + 58 + 68 + 100 = 258, and place then finds room
        // for just 100.
        for (QWidget* item : lead_) w += item->sizeHint().width() + spacing;
        if (caption_) w += caption_->sizeHint().width();
        return {w, heightForWidth(w)};
    }
    QSize minimumSizeHint() const override { return {0, heightForWidth(0)}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        place(event->size().width(), true);
    }

private:
    // Lays the parts out at `width` (moving them when `apply`); the height.
    int place(int width, bool apply)
    {
        // Keeps at least 1 of width for the caption when the bar is narrower than its own padding.
        const int right = std::max(padX + 1, width - padX);
        int x = padX, y = padY, lineH = 0;
        for (QWidget* item : lead_) {
            const QSize size = item->sizeHint();
            // A part already at the line's start stays there even if it is too wide, since a new
            // line would give it no more room. At width 200 `right` is 184: parts of 60 start at
            // 16 and 84, and the third, from 152 to 212, wraps.
            if (x > padX && x + size.width() > right) {
                x = padX;
                y += lineH + spacing;
                lineH = 0;
            }
            lineH = std::max(lineH, size.height());
            if (apply) item->setGeometry(x, y, size.width(), size.height());
            x += size.width() + spacing;
        }
        if (caption_) {
            const int natural = caption_->sizeHint().width();
            const int room = right - x;
            // The caption sits at the right end of the last line if it fits there whole; otherwise
            // it takes the full width of a line of its own and may wrap.
            if (natural <= room) {
                const int h = caption_->heightForWidth(natural);
                if (apply) caption_->setGeometry(right - natural, y + (lineH - h) / 2, natural, h);
                lineH = std::max(lineH, h);
            } else {
                y += lineH + spacing / 2;
                const int w = right - padX;
                lineH = caption_->heightForWidth(w);
                if (apply) caption_->setGeometry(padX, y, w, lineH);
            }
        }
        // y is still the top of the last line, so that line's height is added here.
        return y + lineH + padY;
    }

    std::vector<QWidget*> lead_;
    ThemedLabel* caption_ = nullptr;
};

}  // namespace

MonitorScreen::MonitorScreen(LiveModel& live, ShellState& shell, AppQuitter& quitter, QWidget* parent)
    : QWidget(parent), live_(live), shell_(&shell), quitter_(quitter), home_(AppDataFolder::userHome())
{
    stack_ = new QStackedLayout(this);
    empty_ = new EmptyState("waveform.path.ecg", "Reading your computer", "The first readings take a few seconds.",
                            Theme::accent, this);
    stack_->addWidget(empty_);
    // Must exist before the refresh at the end of the constructor, which updates it even when
    // there is no reading.
    model_ = new MonitorListModel(this);

    // Snapshot and verdict come as separate signals, so both are queued and can share one refresh.
    // Search and selection answer the user and refresh at once.
    connect(&live_, &LiveModel::snapshotChanged, this, &MonitorScreen::scheduleRefresh);
    connect(&live_, &LiveModel::verdictChanged, this, &MonitorScreen::scheduleRefresh);
    connect(&shell, &ShellState::searchTextChanged, this, &MonitorScreen::refresh);
    connect(&shell, &ShellState::selectedAppIDChanged, this, &MonitorScreen::refresh);
    refresh();
}

// The tiles, the sort bar and the list, made when there is a reading to show:
// a window opened before the first one shows the empty state alone.
QWidget& MonitorScreen::content()
{
    // Built once; later calls return the same widgets.
    if (content_) return *content_;
    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* tileRow = new TileGrid(content_);
    for (StatTile*& tile : tiles_) {
        tile = new StatTile(tileRow);
        tileRow->add(tile);
    }
    column->addWidget(tileRow);

    auto* sortBar = new MonitorSortBar(content_);
    sortBar_ = sortBar;
    sortBar->addLead(new ThemedLabel("Sort by", Theme::Fonts::body(), Theme::ink2, sortBar));
    for (std::size_t i = 0; i < allCases<MonitorSort>.size(); ++i) {
        // The buttons stand in the order of allCases, which setSort relies on to match button and
        // sort by index.
        const MonitorSort s = allCases<MonitorSort>[i];
        auto* button = new CapsuleToggle(QString::fromUtf8(rawValue(s).data(), qsizetype(rawValue(s).size())), sortBar);
        button->setChecked(s == sort_);
        // setSort sets the checked state of all the buttons afresh, so it overrules whatever the
        // click did to this one.
        connect(button, &QAbstractButton::clicked, this, [this, s] { setSort(s); });
        sortButtons_[i] = button;
        sortBar->addLead(button);
    }
    caption_ = new ThemedLabel("", Theme::Fonts::micro(), Theme::ink2, sortBar);
    sortBar->setCaption(caption_);
    column->addWidget(sortBar);

    view_ = new MonitorListView(*model_, quitter_, content_);
    column->addWidget(view_, 1);
    // The stack goes on showing the empty state, its first page, until refresh switches over.
    stack_->addWidget(content_);

    connect(view_, &MonitorListView::appClicked, this, [this](const std::string& id) {
        // shell_ is a QPointer and turns null if the shell is destroyed first.
        if (shell_) shell_->setSelectedAppID(id);
    });
    connect(view_, &MonitorListView::appOpened, this, [this](const std::string& id) {
        if (!shell_) return;
        // Selected before the inspector opens, so that it opens on this app.
        shell_->setSelectedAppID(id);
        shell_->setInspectorOpen(true);
    });
    return *content_;
}

MonitorListView& MonitorScreen::listView()
{
    content();
    return *view_;
}

MonitorScreen::~MonitorScreen() = default;

bool MonitorScreen::showsEmptyState() const { return stack_->currentWidget() == empty_; }

void MonitorScreen::setSort(MonitorSort sort)
{
    sort_ = sort;
    // The buttons are null until content() has run; it then checks the right one from sort_.
    for (std::size_t i = 0; i < sortButtons_.size(); ++i)
        if (sortButtons_[i]) sortButtons_[i]->setChecked(allCases<MonitorSort>[i] == sort);
    refresh();
}

void MonitorScreen::scheduleRefresh()
{
    // Hidden (the window closed, another section shown), the rows catch up
    // when the screen shows again instead of being rebuilt for nobody.
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    if (queued_) return;
    queued_ = true;
    // Runs once control is back in the event loop, so several signals in one turn cost one
    // refresh. With `this` as context the call is dropped if the screen is destroyed before.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the refresh, so a signal that arrives during it queues another one
        // instead of getting lost.
        queued_ = false;
        refresh();
    });
}

void MonitorScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only a reading missed while hidden makes a refresh necessary here.
    if (stale_) refresh();
}

void MonitorScreen::refresh()
{
    stale_ = false;
    const std::optional<Snapshot>& snapshot = live_.snapshot();
    const std::optional<Verdict>& verdict = live_.verdict();
    // Both are needed: with either one absent the list is emptied and the empty state shown, also
    // after readings have been on screen.
    if (!snapshot || !verdict) {
        stack_->setCurrentWidget(empty_);
        model_->update({});
        return;
    }
    // content() has to run before anything below, as it creates the tiles, the caption and the
    // sort bar used there.
    stack_->setCurrentWidget(&content());

    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const Resource r = tileResources[i];
        std::optional<Health> health;
        // An unavailable resource keeps no health at all, which is different from ok; an available
        // one without a verdict of its own counts as ok.
        if (!snapshot->unavailable.contains(r)) {
            const std::optional<ResourceVerdict> rv = verdict->resource(r);
            health = rv ? rv->health : Health::ok;
        }
        tiles_[i]->set(tile(*snapshot, r), health, live_.series(r));
    }
    const QString caption = QString::fromStdString(MonitorText::caption(sort_, *snapshot));
    // A relayout makes the parent layout work again, so an unchanged caption skips it.
    if (caption != caption_->text()) {
        caption_->setText(caption);
        // The cast holds because content() alone sets sortBar_, to a MonitorSortBar; the header
        // can't name that type, which is local to this file.
        static_cast<MonitorSortBar*>(sortBar_)->relayout();
    }

    const std::string search = shell_ ? shell_->searchText().toStdString() : std::string();
    const std::optional<std::string> selected = shell_ ? shell_->selectedAppID() : std::nullopt;
    // Snapshot and verdict go in as pointers to the live model's own, not as copies. The selection
    // is filtered by the same search the model gets, so no hidden app is marked.
    model_->update({.snapshot = &*snapshot,
                    .verdict = &*verdict,
                    .sort = sort_,
                    .search = search,
                    .selection = MonitorText::shownSelection(snapshot, verdict, selected, search),
                    .home = home_});
}

}  // namespace lumetry

#include "moc_MonitorScreen.cpp"

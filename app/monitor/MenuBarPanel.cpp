#include "app/monitor/MenuBarPanel.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "app/kit/FocusRing.h"
#include "app/kit/GlyphLabel.h"
#include "app/kit/Hairline.h"
#include "app/kit/MicroLabel.h"
#include "app/kit/OwlMark.h"
#include "app/kit/ScrollPanel.h"
#include "app/kit/StatusPill.h"
#include "app/kit/TabStops.h"
#include "app/kit/ThemedLabel.h"
#include "app/kit/WordBreaks.h"
#include "app/live/LiveModel.h"
#include "app/monitor/AppQuitter.h"
#include "app/monitor/BatterySection.h"
#include "app/monitor/ContributorRow.h"
#include "app/monitor/PanelContent.h"
#include "app/monitor/PanelMenuRow.h"
#include "app/monitor/RingGauge.h"
#include "app/monitor/UpdateBanner.h"
#include "app/section/HistoryFeed.h"

namespace lumetry {
namespace {

ThemedLabel* wrapped(const QString& text, const QFont& font, const Theme::Color& color, QWidget* parent)
{
    auto* label = new ThemedLabel(text, font, color, parent);
    label->setWordWrap(true);
    return label;
}

// The note's text beside its glyph, within the panel's insets and a scroll bar.
constexpr int noteTextWidth = MenuBarPanel::width - 14 - 14 - 11 - 6 - 12;

// History has stopped for the run: the History screen's words, with the
// glyph of its failure state, set off by a hairline as the tips are.
Hairline* historyNote(const PanelContent::Note& note, QWidget* parent)
{
    auto* box = new Hairline(Hairline::top, parent);
    box->setObjectName("historyNote");
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(6);
    row->addWidget(new GlyphLabel(note.icon, 11, Theme::amber, box), 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(wrapped(QString::fromStdString(note.title), Theme::Fonts::bodyStrong(), Theme::ink, box));
    text->addWidget(wrapped(QString::fromStdString(note.message), Theme::Fonts::micro(), Theme::ink2, box));
    if (!note.detail.empty()) {
        auto* detail = wrapped(QString(), Theme::Fonts::micro(), Theme::ink3, box);
        detail->setObjectName("historyNoteDetail");
        // A path in it may have no space to break at.
        detail->setText(
            breakWideWords(QString::fromStdString(note.detail), QFontMetrics(detail->font()), noteTextWidth));
        text->addWidget(detail);
    }
    row->addLayout(text, 1);
    return box;
}

// Rows of the body with their insets.
QVBoxLayout* inset(QVBoxLayout* column, int left, int top, int right, int bottom)
{
    auto* box = new QVBoxLayout;
    box->setContentsMargins(left, top, right, bottom);
    box->setSpacing(3);
    column->addLayout(box);
    return box;
}

}  // namespace

MenuBarPanel::MenuBarPanel(LiveModel& live, AppQuitter& quitter, Options options, QWidget* parent)
    : QWidget(parent), live_(live), quitter_(&quitter), options_(std::move(options)), history_(options_.history)
{
    if (!options_.renderOnly && !parent) {
        setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
        setAttribute(Qt::WA_TranslucentBackground, false);
    }
    setWindowTitle(QStringLiteral("Lumetry"));
    setObjectName("menuBarPanel");
    setFixedWidth(width);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new Hairline(Hairline::bottom, this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 12, 14, 12);
    headerRow->setSpacing(5);
    headerRow->addWidget(new AppMarkTile(22, header));
    auto* title = new ThemedLabel("Lumetry", Theme::Fonts::rowTitle(), Theme::ink, header);
    title->setContentsMargins(4, 0, 0, 0);
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    pill_ = new StatusPill(std::nullopt, "Reading…", header);
    headerRow->addWidget(pill_);
    column->addWidget(header);

    body_ = new ScrollPanel(Qt::Vertical, true, false, Qt::AlignTop | Qt::AlignLeft, this);
    body_->setFixedHeight(320);
    column->addWidget(body_);

    banner_ = new UpdateBanner(options_.updater, this);
    column->addWidget(banner_);

    PanelFooter::Actions actions = options_.actions;
    auto wrap = [this](std::function<void()> f) { return [this, f] { act(f); }; };
    footer_ = new PanelFooter({wrap(actions.openWindow), wrap(actions.sendFeedback), wrap(actions.quit)}, this);
    column->addWidget(footer_);
    column->addStretch(1);

    // Ctrl+Q quits while the panel has the keyboard, as its quit row says.
    auto* quitKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    quitKey->setContext(Qt::WindowShortcut);
    connect(quitKey, &QShortcut::activated, this, [this] { act(options_.actions.quit); });

    connect(&live_, &LiveModel::snapshotChanged, this, &MenuBarPanel::scheduleRebuild);
    connect(&live_, &LiveModel::verdictChanged, this, &MenuBarPanel::scheduleRebuild);
    connect(&live_, &LiveModel::batteryChanged, this, &MenuBarPanel::scheduleRebuild);
    connect(&quitter, &AppQuitter::changed, this, &MenuBarPanel::scheduleRebuild);
    // The feed changes with every reading written; the panel shows only whether history has stopped.
    if (history_)
        connect(history_, &HistoryFeed::changed, this, [this] {
            if (bool(history_->failure()) != historyStopped_) scheduleRebuild();
        });
    rebuild();
}

MenuBarPanel::~MenuBarPanel() = default;

int MenuBarPanel::bodyHeight(int contentHeight) { return std::clamp(contentHeight, minBody, maxBody); }

void MenuBarPanel::act(const std::function<void()>& action)
{
    if (!options_.renderOnly && isWindow()) hide();
    if (action) action();
}

void MenuBarPanel::scheduleRebuild()
{
    // Hidden, it is built afresh when it opens.
    if (rebuildQueued_ || !isVisible()) return;
    rebuildQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        rebuildQueued_ = false;
        rebuild();
    });
}

void MenuBarPanel::rebuild()
{
    const std::int32_t ownPID = quitter_ ? quitter_->ownPID() : 0;
    const std::optional<AppQuitter::Result> result = quitter_ ? quitter_->result() : std::nullopt;
    const std::optional<QString> failure = history_ ? history_->failure() : std::nullopt;
    historyStopped_ = failure.has_value();
    const PanelContent c = PanelContent::make(live_.snapshot(), live_.verdict(), result, ownPID,
                                              failure ? std::optional(failure->toStdString()) : std::nullopt);
    pill_->set(c.health, QString::fromStdString(c.status));

    const int scroll = body_->verticalScrollBar()->value();
    // The rows are built anew in the reading's order; the keyboard goes with its app.
    std::optional<std::string> keyboardOn;
    for (ContributorRow* row : rows_)
        if (row->hasFocus()) keyboardOn = row->row().appID;
    for (ContributorRow* row : rows_) row->disconnect(this);
    if (keyboardOn) setFocus(Qt::OtherFocusReason);
    rows_.clear();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    if (c.reading) {
        inset(column, 14, 14, 14, 14)
            ->addWidget(wrapped("Reading your computer…", Theme::Fonts::micro(), Theme::ink2, content));
        if (c.history) column->addWidget(historyNote(*c.history, content));
    } else {
        auto* ringRow = new Hairline(Hairline::bottom, content);
        auto* rings = new QHBoxLayout(ringRow);
        rings->setContentsMargins(8, 12, 8, 12);
        rings->setSpacing(0);
        for (const PanelContent::Ring& r : c.rings)
            rings->addWidget(new RingGauge(QString::fromStdString(r.title), r.fraction, r.health, ringRow), 1,
                             Qt::AlignTop);
        column->addWidget(ringRow);

        QVBoxLayout* headline = inset(column, 14, 11, 14, 0);
        headline->addWidget(wrapped(QString::fromStdString(c.headline), Theme::Fonts::rowTitle(), Theme::ink, content));
        if (c.reason)
            headline->addWidget(
                wrapped(QString::fromStdString(*c.reason), Theme::Fonts::micro(), Theme::ink2, content));

        if (!c.rows.empty()) {
            inset(column, 14, 12, 14, 4)->addWidget(new MicroLabel("Using the most", Theme::ink3, content));
            for (const PanelContent::Row& r : c.rows) {
                auto* row = new ContributorRow(r, content);
                row->setHovered(hovered_ == r.appID);
                connect(row, &ContributorRow::entered, this, [this](const std::string& id) { setHovered(id); });
                // The pointer leaving the row with the keyboard leaves its Quit button.
                connect(row, &ContributorRow::left, this, [this, row](const std::string& id) {
                    if (hovered_ == id && !row->hasFocus()) setHovered(std::nullopt);
                });
                connect(row, &ContributorRow::quitRequested, this, [this](const AppUsage& app) {
                    if (quitter_) quitter_->confirmAndQuit(app, false, AppQuitter::readingOf(live_));
                });
                rows_.push_back(row);
                column->addWidget(row);
            }
        }
        if (c.outcome) {
            inset(column, 14, 6, 14, 0)
                ->addWidget(wrapped(QString::fromStdString(c.outcome->message), Theme::Fonts::micro(),
                                    c.outcome->offerForce ? Theme::amber : Theme::ink2, content));
        }
        if (c.advice)
            inset(column, 14, 8, 14, 8)
                ->addWidget(wrapped(QString::fromStdString(*c.advice), Theme::Fonts::micro(), Theme::ink2, content));
        if (c.battery) column->addWidget(new BatterySection(*c.battery, live_.battery(), content));
        if (c.history) column->addWidget(historyNote(*c.history, content));
        if (!c.tips.empty()) {
            auto* tips = new Hairline(Hairline::top | Hairline::bottom, content);
            auto* list = new QVBoxLayout(tips);
            list->setContentsMargins(14, 10, 14, 10);
            list->setSpacing(5);
            for (const Tip& tip : c.tips) {
                auto* line = new QHBoxLayout;
                line->setSpacing(6);
                line->addWidget(new GlyphLabel(tip.symbol(), 11, Theme::ink2, tips), 0, Qt::AlignTop);
                line->addWidget(wrapped(QString::fromStdString(tip.text()), Theme::Fonts::micro(), Theme::ink2, tips),
                                1);
                list->addLayout(line);
            }
            column->addWidget(tips);
        }
    }

    body_->setContent(content);
    // A scroll bar only when the content is taller than the body can be; then
    // the content is measured beside it. Decided here from the content, not
    // from whether a bar happens to be showing from the last build.
    const auto measure = [content](int w) {
        return content->hasHeightForWidth() ? content->heightForWidth(w) : content->sizeHint().height();
    };
    int measured = measure(width);
    // While open, the body keeps the height it had with its first reading: a
    // line that comes or goes scrolls inside it, so the rows under the
    // pointer never move.
    const int kept = isVisible() ? openBody_ : 0;
    const bool scrolls = measured > (kept > 0 ? kept : maxBody);
    if (scrolls) measured = measure(width - body_->verticalScrollBar()->sizeHint().width());
    body_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // The whole content, never squeezed into the body.
    body_->widget()->setMinimumHeight(measured);
    const int height = kept > 0 ? kept : bodyHeight(measured);
    if (isVisible() && !c.reading) openBody_ = height;
    body_->setFixedHeight(height);
    body_->verticalScrollBar()->setValue(scroll);
    // Shown now rather than by the layout's queued call: the keyboard may be
    // handed to a row at once.
    if (body_->isVisible()) content->show();
    if (keyboardOn) {
        const auto same = std::find_if(rows_.begin(), rows_.end(), [&](ContributorRow* row) {
            return row->row().appID == *keyboardOn && (row->focusPolicy() & Qt::TabFocus);
        });
        // Its app gone, the keyboard goes on past the rows as Tab from the last
        // would: the row now in its place is another app, which Space would quit.
        const std::vector<QWidget*> stops = keyboardStops();
        const auto past =
            std::find_if(stops.begin(), stops.end(), [](QWidget* w) { return !qobject_cast<ContributorRow*>(w); });
        QWidget* next = same != rows_.end() ? *same : past != stops.end() ? *past : nullptr;
        if (hovered_ == keyboardOn && same == rows_.end()) setHovered(std::nullopt);
        if (next) next->setFocus(Qt::OtherFocusReason);
    }
    if (isWindow()) {
        adjustSize();
        // A body that grew or shrank while open keeps the panel beside its icon.
        if (isVisible() && !options_.renderOnly) place();
    }
}

std::vector<QWidget*> MenuBarPanel::keyboardStops() const
{
    std::vector<QWidget*> stops;
    const auto add = [&](QWidget* w) {
        if (w && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) stops.push_back(w);
    };
    for (ContributorRow* row : rows_) add(row);
    add(banner_->offerRow());
    add(footer_->openRow());
    add(footer_->feedbackRow());
    add(footer_->quitRow());
    return stops;
}

// The body is rebuilt with every reading, so the window's focus chain would
// put its rows after the menu rows: the panel keeps its own order.
bool MenuBarPanel::focusNextPrevChild(bool next)
{
    const std::vector<QWidget*> stops = keyboardStops();
    // Drawn inside another window, the keyboard goes on past the panel's ends
    // to that window's controls beside it.
    const auto to = TabStops::step(stops, QApplication::focusWidget(), next, isWindow());
    QWidget* target = to ? stops[*to] : TabStops::beyond(*this, next);
    if (!target) return QWidget::focusNextPrevChild(next);
    FocusRing::keyboardMoved(*target);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void MenuBarPanel::keyPressEvent(QKeyEvent* event)
{
    // Up and Down from a menu row, or before anything has the keyboard.
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        focusNextPrevChild(event->key() == Qt::Key_Down);
        return;
    }
    QWidget::keyPressEvent(event);
}

void MenuBarPanel::setHovered(std::optional<std::string> appID)
{
    hovered_ = std::move(appID);
    for (ContributorRow* row : rows_) row->setHovered(hovered_ == row->row().appID);
}

QPoint MenuBarPanel::placement(const QRect& icon, const QPoint& pointer, const QRect& available, const QSize& size)
{
    constexpr int gap = 4;
    const auto clampX = [&](int x) {
        return std::clamp(x, available.left(), std::max(available.left(), available.right() + 1 - size.width()));
    };
    const auto clampY = [&](int y) {
        return std::clamp(y, available.top(), std::max(available.top(), available.bottom() + 1 - size.height()));
    };
    if (!icon.isValid() || icon.isEmpty()) {
        // No icon rectangle: at the pointer, below it or above it near the bottom.
        const bool low = pointer.y() > available.center().y();
        return {clampX(pointer.x() - size.width() / 2),
                clampY(low ? pointer.y() - 8 - size.height() : pointer.y() + 8)};
    }
    // The tray runs along the screen edge nearest the icon (the free area may
    // stop short of it); a corner counts as a top or bottom tray. The panel
    // opens on the far side of the icon, centred on it along the tray, so it
    // never covers the icon.
    const int top = icon.top() - available.top(), bottom = available.bottom() - icon.bottom();
    const int left = icon.left() - available.left(), right = available.right() - icon.right();
    if (std::min(left, right) < std::min(top, bottom)) {
        const int x = left < right ? std::max(icon.right() + 1 + gap, available.left())
                                   : std::min(icon.left() - gap - size.width(), available.right() + 1 - size.width());
        return {x, clampY(icon.center().y() - size.height() / 2)};
    }
    const int y = top <= bottom ? std::max(icon.bottom() + 1 + gap, available.top())
                                : std::min(icon.top() - gap - size.height(), available.bottom() + 1 - size.height());
    return {clampX(icon.center().x() - size.width() / 2), y};
}

void MenuBarPanel::popUp(const QRect& iconGeometry)
{
    // Opened by a click: no ring left over from the keyboard of an earlier opening.
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    setAttribute(Qt::WA_KeyboardFocusChange, false);
    rebuild();
    adjustSize();
    hiddenAt_.invalidate();
    anchor_ = iconGeometry;
    anchorPointer_ = QCursor::pos();
    place();
    show();
    raise();
    activateWindow();
}

void MenuBarPanel::place()
{
    const QPoint probe = anchor_.isValid() ? anchor_.center() : anchorPointer_;
    QScreen* screen = QGuiApplication::screenAt(probe);
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    move(placement(anchor_, anchorPointer_, available, size()));
}

void MenuBarPanel::toggle(const QRect& iconGeometry)
{
    // A click on the tray icon first closes an open popup (it counts as a
    // click outside); that same click must not open it again.
    if (isVisible()) return hide();
    if (hiddenAt_.isValid() && hiddenAt_.elapsed() < 250) {
        hiddenAt_.invalidate();
        return;
    }
    popUp(iconGeometry);
}

void MenuBarPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (options_.renderOnly) return;
    // A click on the tray icon while the panel is open first closes it (a
    // click outside a popup); the same click must not open it again.
    if (isWindow() && hiddenAt_.isValid() && hiddenAt_.elapsed() < 250) {
        hiddenAt_.invalidate();
        QTimer::singleShot(0, this, &QWidget::hide);
        return;
    }
    rebuild();
    live_.setPanelVisible(true);
}

void MenuBarPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Closed by a row, a key or the application, no click is on its way to
    // the icon: the next one must open the panel again.
    if (std::exchange(pressedOutside_, false))
        hiddenAt_.start();
    else
        hiddenAt_.invalidate();
    setHovered(std::nullopt);
    openBody_ = 0;
    if (!options_.renderOnly) live_.setPanelVisible(false);
}

void MenuBarPanel::mousePressEvent(QMouseEvent* event)
{
    // A popup closes on a press outside it, which may be on the tray icon.
    pressedOutside_ = isWindow() && !rect().contains(event->position().toPoint());
    QWidget::mousePressEvent(event);
    if (isVisible()) pressedOutside_ = false;
}

void MenuBarPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::bar());
}

}  // namespace lumetry

#include "moc_MenuBarPanel.cpp"

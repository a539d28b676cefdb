/*
 * Builds the window's parts, wires them to the shared state and live data, and places everything
 * by hand without a Qt layout. Nearly every change ends in relayout(): a resize, a section choice,
 * the inspector toggle or a first snapshot. relayout() in turn refreshes the tour overlay, and the
 * tour may switch the section, which lays out again. Screens and inspectors are made once per
 * section, kept in maps and afterwards only shown or hidden.
 */
#include "app/shell/MainWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPainter>
#include <QShortcut>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "app/kit/AuroraSurface.h"
#include "app/kit/EnteredScreen.h"
#include "app/kit/ShellSized.h"
#include "app/kit/StartTrace.h"
#include "app/kit/StatusPill.h"
#include "app/kit/TabStops.h"
#include "app/live/LiveModel.h"
#include "app/section/HistoryFeed.h"
#include "app/section/ShellState.h"
#include "app/shell/SectionScreens.h"
#include "app/shell/Sidebar.h"
#include "app/shell/SpotlightTourModel.h"
#include "app/shell/SpotlightTourOverlay.h"
#include "app/shell/TopBar.h"
#include "app/shell/TourAnchor.h"

namespace lumetry {

MainWindow::MainWindow(SectionContext context, SpotlightTourModel* tour, QWidget* parent)
    : QWidget(parent), context_(context), tour_(tour), sidebar_(new Sidebar(this)), topBar_(new TopBar(this))
{
    // From here on context_.shell is never null, so the code below and the screens given context_
    // can use it without a check.
    if (!context_.shell) {
        ownState_ = std::make_unique<ShellState>();
        context_.shell = ownState_.get();
    }
    setWindowTitle("Lumetry");
    setMinimumSize(ShellLayout::minimumWidth, ShellLayout::minimumHeight);
    resize(defaultWidth, defaultHeight);

    ShellState* state = context_.shell;
    connect(sidebar_, &Sidebar::sectionChosen, this, &MainWindow::setSection);
    // An edit goes to the state and comes back to the bar through searchTextChanged. The state
    // ignores equal text, which ends the round.
    connect(topBar_, &TopBar::searchTextEdited, state, &ShellState::setSearchText);
    connect(state, &ShellState::searchTextChanged, this,
            [this, state] { topBar_->setSearchText(state->searchText()); });
    connect(topBar_, &TopBar::inspectorToggled, state, &ShellState::setInspectorOpen);
    connect(state, &ShellState::inspectorOpenChanged, this, &MainWindow::relayout);
    // A state passed in may already hold a search, and no signal will announce it.
    topBar_->setSearchText(state->searchText());

    if (context_.live) {
        connect(context_.live, &LiveModel::verdictChanged, this, &MainWindow::refreshStatus);
        // The monitor's inspector appears with the first snapshot.
        connect(context_.live, &LiveModel::snapshotChanged, this, [this] {
            // Once the inspector shows, later snapshots no longer cause a layout. A hidden window
            // skips it too and catches up in showEvent().
            if (section_ == AppSection::monitor && isVisible() && inspectors_.contains(section_) && !currentInspector())
                relayout();
        });
    }
    if (context_.history) {
        connect(context_.history, &HistoryFeed::changed, this, [this] {
            sidebar_->setUnread(context_.history->unreadAlerts());
            if (section_ == AppSection::history && isVisible()) relayout();
        });
        sidebar_->setUnread(context_.history->unreadAlerts());
    }

    // Ctrl+Q ends the application from the window.
    auto* quit = new QShortcut(QKeySequence::Quit, this);
    quit->setContext(Qt::WindowShortcut);
    connect(quit, &QShortcut::activated, QCoreApplication::instance(), &QCoreApplication::quit);

    // Where the tour's stops point.
    for (AppSection s : allCases<AppSection>) TourAnchor::mark(sidebar_->row(s), "nav." + std::string(rawValue(s)));
    TourAnchor::mark(topBar_->pill(), "status");
    // A marked view that moves or changes size (the pill grows with its text)
    // takes the spotlight along.
    for (AppSection s : allCases<AppSection>) sidebar_->row(s)->installEventFilter(this);
    topBar_->pill()->installEventFilter(this);
    if (tour_ && !context_.renderOnly) {
        connect(tour_, &SpotlightTourModel::changed, this, &MainWindow::refreshTour);
    }

    refreshStatus();
    // section_ already holds monitor, but its screen isn't in the map yet, so this call makes it.
    setSection(AppSection::monitor);
}

// Defined here because the header only declares ShellState, and deleting ownState_ needs the
// complete type.
MainWindow::~MainWindow() = default;

QString MainWindow::statusText(const LiveModel* live)
{
    if (!live || !live->verdict()) return "Reading…";
    return QString::fromStdString(live->verdict()->shortStatus());
}

void MainWindow::refreshStatus()
{
    // Both stay empty until there is a verdict. After that, only the first tip is passed on.
    std::optional<Health> health;
    std::optional<QString> tip;
    if (context_.live && context_.live->verdict()) {
        const Verdict& v = *context_.live->verdict();
        health = v.overall();
        if (!v.tips.empty()) tip = QString::fromStdString(v.tips.front().text());
    }
    const QString status = statusText(context_.live);
    sidebar_->setStatus(health, status, tip);
    topBar_->setStatus(health, status);
}

void MainWindow::setSection(AppSection section)
{
    // Compared before section_ is overwritten. Going Monitor, History, Monitor calls
    // sectionEntered() on the Monitor screen at the return; a screen just made, or a click on the
    // section already open, gets no such call.
    const bool entered = section != section_;
    section_ = section;
    sidebar_->setSection(section);
    if (!screens_.contains(section)) {
        QWidget* screen = SectionScreens::make(section, context_, tour_);
        screen->setParent(this);
        screens_[section] = screen;
        // A null result leaves no entry in the map, which relayout() reads as a section without an
        // inspector.
        if (QWidget* inspector = SectionScreens::makeInspector(section, context_)) {
            inspector->setParent(this);
            inspectors_[section] = inspector;
        }
    } else if (entered) {
        if (auto* screen = dynamic_cast<EnteredScreen*>(screens_[section])) screen->sectionEntered();
    }
    topBar_->setShowsSearch(section == AppSection::monitor);
    // Placed before it shows: a widget shown without a size is first given
    // the size its contents ask for, which measures every page of its stack.
    relayout();
    // The current inspector isn't shown here, as relayout() has already decided that; the loop
    // below only hides those of other sections.
    for (auto& [s, screen] : screens_) screen->setVisible(s == section);
    for (auto& [s, inspector] : inspectors_) {
        if (s != section) inspector->hide();
    }
}

QWidget* MainWindow::currentScreen() const
{
    const auto it = screens_.find(section_);
    return it == screens_.end() ? nullptr : it->second;
}

QWidget* MainWindow::currentInspector() const
{
    const auto it = inspectors_.find(section_);
    // isVisibleTo() asks whether the inspector would show with the window, so the answer holds
    // even while the window itself is hidden.
    return it == inspectors_.end() || !it->second->isVisibleTo(this) ? nullptr : it->second;
}

void MainWindow::relayout()
{
    const int w = width(), h = height();
    layout_ = ShellLayout::compute(w, section_, context_.shell->inspectorOpen());

    const int sidebarWidth = int(layout_.sidebarWidth);
    sidebar_->setSize(layout_.outer);
    sidebar_->setGeometry(0, 0, sidebarWidth, h);
    topBar_->setGeometry(sidebarWidth, 0, w - sidebarWidth, topBar_->height());
    topBar_->setInspectorToggle(layout_.offersToggle ? std::optional(context_.shell->inspectorOpen()) : std::nullopt);

    // The inspector needs something to show: a snapshot on Monitor, open history on History.
    bool inspectorShown = layout_.inspectorShown;
    if (section_ == AppSection::monitor) inspectorShown &= context_.live && context_.live->snapshot().has_value();
    if (section_ == AppSection::history) inspectorShown &= context_.history && !context_.history->failure();
    QWidget* inspector = inspectors_.contains(section_) ? inspectors_[section_] : nullptr;
    // Without a widget no width may be set aside, or the screen would end short of the window's
    // edge.
    if (!inspector) inspectorShown = false;

    const int top = topBar_->height();
    const int available = std::max(0, w - sidebarWidth);
    // The screen gets what the sidebar and inspector leave. If they took 200 and 300, a window
    // 1180 wide would leave it 680; a hidden inspector takes 0, and the screen would get 980.
    const int inspectorWidth = inspectorShown ? int(ShellLayout::inspectorWidth) : 0;
    if (QWidget* screen = currentScreen()) {
        screen->setGeometry(sidebarWidth, top, std::max(0, available - inspectorWidth), std::max(0, h - top));
        if (auto* sized = dynamic_cast<ShellSized*>(screen))
            sized->setShellContext({layout_.inner, layout_.contentWidth});
    }
    if (inspector) {
        inspector->setVisible(inspectorShown);
        if (inspectorShown) inspector->setGeometry(w - inspectorWidth, top, inspectorWidth, std::max(0, h - top));
    }
    // Screens made later stack above the bar, so it is lifted again. The tour overlay must then go
    // above the bar, which refreshTour() does next.
    topBar_->raise();
    if (tourOverlay_) refreshTour();
}

void MainWindow::refreshTour()
{
    SpotlightTourModel* tour = tour_;
    if (!tour || context_.renderOnly || !tour->isPresented()) {
        // Gone at once, deleted later: the tour ends from a key or click the
        // overlay's own button is still handling.
        if (tourOverlay_) {
            tourOverlay_->hide();
            tourOverlay_->deleteLater();
        }
        // Cleared now, although the widget lives until the event loop deletes it, so that
        // relayout() and eventFilter() stop using it.
        tourOverlay_ = nullptr;
        tourIndex_ = -1;
        return;
    }
    const bool appeared = !tourOverlay_;
    if (appeared) tourOverlay_ = new SpotlightTourOverlay(*tour, this);
    // The stop's section, when it appears and when the stop changes; the user's otherwise.
    if (appeared || tour->index() != tourIndex_) {
        // Stored before setSection(), which comes back here through relayout(). That inner pass
        // finds the overlay present and the index unchanged, so it only places the overlay.
        // Between stops the user can change section without being pulled back.
        tourIndex_ = tour->index();
        const auto& wanted = tour->currentStop().section;
        if (wanted && *wanted != section_) setSection(*wanted);
    }
    tourOverlay_->setGeometry(rect());
    tourOverlay_->refresh();
    // Follows any section switch, so the target is measured on the new layout.
    retargetTour();
    tourOverlay_->show();
    tourOverlay_->raise();
}

void MainWindow::retargetTour()
{
    if (!tourOverlay_ || !tour_) return;
    std::optional<QRectF> target;
    if (const auto& anchor = tour_->currentStop().anchor) {
        // Keys are the names marked in the constructor, built from the sidebar titles: the
        // spaceMap row is "nav.Disk cleanup". An anchor that isn't found leaves the target empty.
        const auto anchors = TourAnchor::collect(this);
        if (const auto it = anchors.find(*anchor); it != anchors.end()) target = it->second;
    }
    // Move and resize events can come in bursts, so an unchanged target isn't set again.
    if (target != tourOverlay_->target()) tourOverlay_->setTarget(target);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (tourOverlay_ &&
        (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide))
        retargetTour();
    // The events are only observed; the rows and the pill still receive them.
    return QWidget::eventFilter(watched, event);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Snapshot and history changes skip the layout while the window is hidden, so it is brought up
    // to date here.
    relayout();
    if (context_.renderOnly) return;
    // In front when it opens; a desktop that refuses focus stealing may keep it behind.
    if (QGuiApplication::platformName() != "offscreen") {
        raise();
        activateWindow();
    }
    if (context_.live && !context_.live->isFixture()) context_.live->setWindowVisible(true);
    if (tour_) {
        tour_->startIfNeeded();
        refreshTour();
    }
}

void MainWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The same conditions as in showEvent(), so a fixture or a render-only window never touches
    // the model's visibility.
    if (context_.renderOnly || !context_.live || context_.live->isFixture()) return;
    context_.live->setWindowVisible(false);
}

// Screens and inspectors build their content again as readings come, and a
// widget made later joins the window's focus chain at its end: in chain
// order, the inspector's buttons came before the screen they belong after.
// The chain still orders the stops within each part.
bool MainWindow::focusNextPrevChild(bool next)
{
    // The order here is the Tab order. Screen and inspector may be null, and a widget outside all
    // four parts sorts last.
    const std::array<QWidget*, 4> parts{sidebar_, topBar_, currentScreen(), currentInspector()};
    const auto partOf = [&](const QWidget* w) {
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (parts[i] && (parts[i] == w || parts[i]->isAncestorOf(w))) return int(i);
        return int(parts.size());
    };
    std::vector<std::pair<int, QWidget*>> found;
    // The focus chain is a ring, so the walk ends when it comes back to the window.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (TabStops::takesTab(*w)) found.emplace_back(partOf(w), w);
    }
    // Must be stable to keep the chain's order within a part: sidebar A, inspector X, screen B,
    // screen C have keys 0, 3, 2, 2 and become A, B, C, X.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<QWidget*> stops;
    for (const auto& stop : found) stops.push_back(stop.second);
    const auto to = TabStops::step(stops, QApplication::focusWidget(), next, true);
    // With no stop to go to, Qt's own handling decides.
    if (!to) return QWidget::focusNextPrevChild(next);
    stops[*to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void MainWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    AuroraSurface::paint(p, rect());
    if (!painted_) {
        // Set before the call is queued, so further paints can't queue a second one. With this as
        // its context, the call is dropped if the window is destroyed first.
        painted_ = true;
        StartTrace::mark("main window's first paint");
        // Queued: the painted frame goes to the screen first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                StartTrace::mark("first paint handed to the screen");
                emit firstPainted();
            },
            Qt::QueuedConnection);
    }
}

}  // namespace lumetry

#include "moc_MainWindow.cpp"

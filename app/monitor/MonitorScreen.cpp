#include "app/monitor/MonitorScreen.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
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

constexpr Resource tileResources[] = {Resource::memory, Resource::cpu, Resource::diskSpace, Resource::heat};

}  // namespace

MonitorScreen::MonitorScreen(LiveModel& live, ShellState& shell, AppQuitter& quitter, QWidget* parent)
    : QWidget(parent), live_(live), shell_(&shell), quitter_(quitter), home_(AppDataFolder::userHome())
{
    stack_ = new QStackedLayout(this);
    empty_ = new EmptyState("waveform.path.ecg", "Reading your computer", "The first readings take a few seconds.",
                            Theme::accent, this);
    stack_->addWidget(empty_);

    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* tileRow = new Hairline(Hairline::bottom, content_);
    auto* tiles = new QHBoxLayout(tileRow);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(0);
    for (StatTile*& tile : tiles_) {
        tile = new StatTile(tileRow);
        tiles->addWidget(tile, 1);
    }
    column->addWidget(tileRow);

    auto* sortBar = new QHBoxLayout;
    sortBar->setContentsMargins(16, 10, 16, 10);
    sortBar->setSpacing(8);
    sortBar->addWidget(new ThemedLabel("Sort by", Theme::Fonts::body(), Theme::ink2, content_));
    for (std::size_t i = 0; i < allCases<MonitorSort>.size(); ++i) {
        const MonitorSort s = allCases<MonitorSort>[i];
        auto* button =
            new CapsuleToggle(QString::fromUtf8(rawValue(s).data(), qsizetype(rawValue(s).size())), content_);
        button->setChecked(s == sort_);
        connect(button, &QAbstractButton::clicked, this, [this, s] { setSort(s); });
        sortButtons_[i] = button;
        sortBar->addWidget(button);
    }
    sortBar->addStretch(1);
    caption_ = new ThemedLabel("", Theme::Fonts::micro(), Theme::ink2, content_);
    sortBar->addWidget(caption_);
    column->addLayout(sortBar);

    model_ = new MonitorListModel(this);
    view_ = new MonitorListView(*model_, quitter_, content_);
    column->addWidget(view_, 1);
    stack_->addWidget(content_);

    connect(view_, &MonitorListView::appClicked, this, [this](const std::string& id) {
        if (shell_) shell_->setSelectedAppID(id);
    });
    connect(&live_, &LiveModel::snapshotChanged, this, &MonitorScreen::scheduleRefresh);
    connect(&live_, &LiveModel::verdictChanged, this, &MonitorScreen::scheduleRefresh);
    connect(&shell, &ShellState::searchTextChanged, this, &MonitorScreen::refresh);
    connect(&shell, &ShellState::selectedAppIDChanged, this, &MonitorScreen::refresh);
    refresh();
}

MonitorScreen::~MonitorScreen() = default;

bool MonitorScreen::showsEmptyState() const { return stack_->currentWidget() == empty_; }

void MonitorScreen::setSort(MonitorSort sort)
{
    sort_ = sort;
    for (std::size_t i = 0; i < sortButtons_.size(); ++i) sortButtons_[i]->setChecked(allCases<MonitorSort>[i] == sort);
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
    QTimer::singleShot(0, this, [this] {
        queued_ = false;
        refresh();
    });
}

void MonitorScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (stale_) refresh();
}

void MonitorScreen::refresh()
{
    stale_ = false;
    const std::optional<Snapshot>& snapshot = live_.snapshot();
    const std::optional<Verdict>& verdict = live_.verdict();
    if (!snapshot || !verdict) {
        stack_->setCurrentWidget(empty_);
        model_->update({});
        return;
    }
    stack_->setCurrentWidget(content_);

    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const Resource r = tileResources[i];
        std::optional<Health> health;
        if (!snapshot->unavailable.contains(r)) {
            const std::optional<ResourceVerdict> rv = verdict->resource(r);
            health = rv ? rv->health : Health::ok;
        }
        tiles_[i]->set(tile(*snapshot, r), health, live_.series(r));
    }
    caption_->setText(QString::fromStdString(MonitorText::caption(sort_, *snapshot)));

    const std::string search = shell_ ? shell_->searchText().toStdString() : std::string();
    const std::optional<std::string> selected = shell_ ? shell_->selectedAppID() : std::nullopt;
    model_->update({.snapshot = &*snapshot,
                    .verdict = &*verdict,
                    .sort = sort_,
                    .search = search,
                    .selection = MonitorText::effectiveSelection(snapshot, verdict, selected),
                    .home = home_});
}

}  // namespace lumetry

#include "moc_MonitorScreen.cpp"

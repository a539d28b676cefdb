#pragma once

#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>
#include <string>

#include "app/kit/EnteredScreen.h"
#include "core/health/MonitorSort.h"

class QAbstractButton;
class QStackedLayout;

namespace lumetry {

class AppQuitter;
class EmptyState;
class LiveModel;
class MonitorListModel;
class MonitorListView;
class ShellState;
class StatTile;
class ThemedLabel;

// The main window's live view of every running app: four stat tiles, the
// sort bar and the app list grouped by category. The shell owns the search
// text and the selected app; a click on a row selects it. The sort starts at
// Memory each time the section is entered.
class MonitorScreen : public QWidget, public EnteredScreen {
    Q_OBJECT
public:
    MonitorScreen(LiveModel& live, ShellState& shell, AppQuitter& quitter, QWidget* parent = nullptr);
    ~MonitorScreen() override;

    MonitorSort sort() const { return sort_; }
    void setSort(MonitorSort sort);
    // Reads the live model again at once (otherwise once per published change).
    void refresh();
    void sectionEntered() override
    {
        if (sort_ != MonitorSort::memory) setSort(MonitorSort::memory);
    }

    MonitorListModel& listModel() const { return *model_; }
    // The list, made at once if no reading has made it yet.
    MonitorListView& listView();
    bool showsEmptyState() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void scheduleRefresh();
    QWidget& content();

    LiveModel& live_;
    QPointer<ShellState> shell_;
    AppQuitter& quitter_;
    MonitorSort sort_ = MonitorSort::memory;
    std::string home_;
    QStackedLayout* stack_;
    EmptyState* empty_;
    QWidget* content_ = nullptr;
    std::array<StatTile*, 4> tiles_{};
    std::array<QAbstractButton*, 4> sortButtons_{};
    ThemedLabel* caption_ = nullptr;
    QWidget* sortBar_ = nullptr;
    MonitorListModel* model_;
    MonitorListView* view_ = nullptr;
    bool queued_ = false;
    bool stale_ = false;  // a reading came while hidden
};

}  // namespace lumetry

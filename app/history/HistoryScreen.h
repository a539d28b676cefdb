#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/history/CalendarSource.h"
#include "app/history/HistoryModel.h"
#include "app/history/SlowRowDelegate.h"
#include "app/kit/ShellSize.h"
#include "app/kit/ShellSized.h"
#include "core/history/Calendar.h"

class QStackedLayout;

namespace lumetry {

class EmptyState;
class HistoryChart;
class SectionHeader;
class SlowPeriodsModel;
class SlowPeriodsView;
class StatusStrip;
class ThemedLabel;

// The History section: the range buttons, a status strip per resource, the
// chart of the chosen resource and the slow periods of the range. Reads when
// it comes on screen and, throttled, when the recorder has written new rows
// while it is shown (a hidden screen catches up when shown again); "now" and
// the calendar are taken again with every read. A recorder failure replaces
// everything with the failure state, the recorder's text beneath its message.
class HistoryScreen : public QWidget, public ShellSized {
    Q_OBJECT
public:
    HistoryScreen(HistoryModel* model, CalendarSource calendar, HistoryModel::Clock now = WallClock::now,
                  QWidget* parent = nullptr);
    HistoryScreen(HistoryModel* model, Calendar calendar, HistoryModel::Clock now = WallClock::now,
                  QWidget* parent = nullptr);

    void setFailure(const std::optional<std::string>& failure);
    // The recorder's revision; the first one given only sets the baseline, and
    // one that comes while the screen is hidden reads nothing.
    void setRevision(std::int64_t revision);
    // Off for screens that are only rendered: showing them reads nothing.
    void setReadsOnShow(bool reads) { readsOnShow_ = reads; }
    void setShellContext(const ShellContext& context) override;

    bool showsFailure() const;
    // The texts of the slow-periods table's rows, top to bottom, for checks.
    std::vector<QString> slowRowTexts() const;

    // How the slow periods are laid out in a table of a width: with every
    // column, without "At its worst", with a narrower "Top app" as well, or
    // each period stacked as a block of lines. A compact shell never shows
    // "At its worst"; a width below 0 (not laid out yet) follows the shell alone.
    using SlowLayout = SlowColumns;
    static SlowLayout slowTableLayout(ShellSize shell, int width);
    SlowLayout slowLayout() const { return slowLayout_; }
    static constexpr int worstWidth = SlowRowDelegate::worstWidth, topAppWidth = SlowRowDelegate::topAppWidth,
                         compactTopAppWidth = SlowRowDelegate::compactTopAppWidth;
    // The least room the time range keeps beside the other columns.
    static constexpr int minWhenWidth = 150;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshData();
    void refreshRange();
    void refreshResource();
    void refreshMoment();
    void refreshSlowTable();
    void placeSlowColumns();

    void takeCalendar();

    QPointer<HistoryModel> model_;
    CalendarSource calendarSource_;
    Calendar calendar_;
    HistoryModel::Clock now_;
    std::optional<std::string> failure_;
    std::optional<std::int64_t> revision_;
    bool readsOnShow_ = true;
    ShellSize shell_ = ShellSize::regular;
    int tableWidth_ = -1;
    SlowLayout slowLayout_ = SlowLayout::wide;

    QStackedLayout* pages_ = nullptr;
    EmptyState* failureState_ = nullptr;
    std::vector<QAbstractButton*> rangeButtons_;
    std::vector<QWidget*> resourceButtons_;
    std::vector<StatusStrip*> strips_;
    QWidget* axis_ = nullptr;
    ThemedLabel* stripsReading_ = nullptr;
    SectionHeader* chartHeader_ = nullptr;
    ThemedLabel* bucketLabel_ = nullptr;
    ThemedLabel* chartEmpty_ = nullptr;
    HistoryChart* chart_ = nullptr;
    ThemedLabel* slowCaption_ = nullptr;
    ThemedLabel* slowEmpty_ = nullptr;
    QWidget* slowTable_ = nullptr;
    QWidget* slowHeader_ = nullptr;
    QWidget* worstTitle_ = nullptr;
    QWidget* topTitle_ = nullptr;
    SlowPeriodsModel* slowLines_ = nullptr;
    SlowPeriodsView* slowList_ = nullptr;
};

}  // namespace lumetry

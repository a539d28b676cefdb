#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>

#include "app/history/AlertsModel.h"
#include "app/history/CalendarSource.h"
#include "app/history/HistoryModel.h"
#include "app/kit/ShellSize.h"
#include "app/kit/ShellSized.h"
#include "core/history/Calendar.h"

class QStackedLayout;
class QVBoxLayout;

namespace lumetry {

class AlertsListModel;
class AlertsListView;
class EmptyState;
class ThemedLabel;

// The Alerts section: every notification sent, newest first, grouped by day,
// with the alerts unread at this visit marked. Coming on screen reads and
// marks everything read; new unread alerts while shown read again (and mark
// them read), while hidden they wait for the next visit. While shown, the
// day labels and the time an open alert has lasted follow the clock.
class AlertsScreen : public QWidget, public ShellSized {
    Q_OBJECT
public:
    // The calendar is taken again with every read and every visit.
    AlertsScreen(AlertsModel* model, CalendarSource calendar, bool marksRead = true,
                 HistoryModel::Clock now = WallClock::now, QWidget* parent = nullptr);
    AlertsScreen(AlertsModel* model, Calendar calendar, bool marksRead = true, HistoryModel::Clock now = WallClock::now,
                 QWidget* parent = nullptr);

    // How often a shown screen looks at the clock.
    static constexpr int clockIntervalMs = 1000;

    void setFailure(const std::optional<std::string>& failure);
    // The recorder's unread count; the first one given only sets the baseline.
    void setUnread(std::int64_t unread);
    // Off for screens that are only rendered: showing them reads nothing.
    void setReadsOnShow(bool reads) { readsOnShow_ = reads; }
    // Whether this copy sends the notifications it records (only the
    // installed application does); the texts say what the list holds.
    void setSendsNotifications(bool sends);
    void setShellContext(const ShellContext& context) override;

    enum class State { failure, empty, list };
    State state() const { return state_; }
    // Each shown line: day labels as they are, alert rows as "time | type | message".
    std::vector<QString> lineTexts() const;
    // The "lasted" text of each alert row, top to bottom.
    std::vector<QString> lastedTexts() const;
    // The list itself, whose model keeps selection and current line across reads.
    AlertsListView* list() const { return list_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void followClock();
    // The texts that move with the clock: day labels and the lasted of open alerts.
    std::vector<std::string> clockTexts(Date now) const;

    QPointer<AlertsModel> model_;
    CalendarSource calendarSource_;
    Calendar calendar_;
    bool marksRead_;
    HistoryModel::Clock now_;
    std::optional<std::string> failure_;
    std::optional<std::int64_t> unread_;
    bool readsOnShow_ = true;
    bool sendsNotifications_ = true;
    ShellSize shell_ = ShellSize::regular;
    State state_ = State::list;
    std::vector<std::string> shownClockTexts_;
    QTimer clock_;

    QStackedLayout* pages_ = nullptr;
    EmptyState* failureState_ = nullptr;
    EmptyState* emptyState_ = nullptr;
    ThemedLabel* subtitle_ = nullptr;
    QWidget* header_ = nullptr;
    AlertsListModel* lines_ = nullptr;
    AlertsListView* list_ = nullptr;
};

}  // namespace lumetry

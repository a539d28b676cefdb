#pragma once

// The history recorder's published values as a Qt object several views can
// watch: the revision, the unread-alert count and the failure text. The
// recorder is absent when history was never opened (its failure then says so).
//     connect(&feed, &HistoryFeed::changed, this, &AlertsScreen::refresh);

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lumetry {

class HistoryRecorder;

class HistoryFeed : public QObject {
    Q_OBJECT
public:
    explicit HistoryFeed(std::shared_ptr<HistoryRecorder> recorder, QObject* parent = nullptr);
    ~HistoryFeed() override;

    const std::shared_ptr<HistoryRecorder>& recorder() const { return recorder_; }
    std::int64_t revision() const;
    std::int64_t unreadAlerts() const;
    std::optional<QString> failure() const;

    // One line of the clean-up log, under `rules`; nothing while history
    // isn't open or has failed.
    void logClean(const std::string& rules, std::uint64_t bytesDeleted, std::uint64_t bytesTrashed,
                  std::int64_t items) const;

signals:
    void changed();

private:
    std::shared_ptr<HistoryRecorder> recorder_;
};

}  // namespace lumetry

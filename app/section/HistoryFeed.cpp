/*
 * Turns a recorder's single change callback into a Qt signal and reads its values afresh on each
 * call. Without a recorder the numbers are 0 and failure() says so.
 */
#include "app/section/HistoryFeed.h"

#include <QPointer>

#include "store/HistoryRecorder.h"

namespace lumetry {

HistoryFeed::HistoryFeed(std::shared_ptr<HistoryRecorder> recorder, QObject* parent)
    : QObject(parent), recorder_(std::move(recorder))
{
    if (!recorder_) return;
    // The recorder is shared and can outlive this object, so the callback holds a guarded pointer
    // that turns null when the feed goes.
    QPointer<HistoryFeed> self(this);
    recorder_->setOnChange([self] {
        if (self) emit self->changed();
    });
}

HistoryFeed::~HistoryFeed()
{
    if (recorder_) recorder_->setOnChange(nullptr);
}

std::int64_t HistoryFeed::revision() const { return recorder_ ? recorder_->revision() : 0; }
std::int64_t HistoryFeed::unreadAlerts() const { return recorder_ ? recorder_->unreadAlerts() : 0; }

std::optional<QString> HistoryFeed::failure() const
{
    if (!recorder_) return QString("History isn't open");
    if (const auto& f = recorder_->failure()) return QString::fromStdString(*f);
    return std::nullopt;
}

void HistoryFeed::logClean(const std::string& rules, std::uint64_t bytesDeleted, std::uint64_t bytesTrashed,
                           std::int64_t items) const
{
    if (!recorder_ || recorder_->failure()) return;
    recorder_->logClean(rules, bytesDeleted, bytesTrashed, items);
}

}  // namespace lumetry

#include "moc_HistoryFeed.cpp"

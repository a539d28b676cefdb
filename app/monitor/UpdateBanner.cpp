/*
 * Shows an install row while the updater reports an available version and hides the whole banner
 * otherwise. Each state change runs refresh, which drops the old row and builds a new one from the
 * current state; the constructor runs it once for the state at the start.
 */
#include "app/monitor/UpdateBanner.h"

#include <QVBoxLayout>

#include "app/live/Updater.h"
#include "app/monitor/PanelMenuRow.h"

namespace lumetry {

UpdateBanner::UpdateBanner(Updater* updater, QWidget* parent) : Hairline(Hairline::top, parent), updater_(updater)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(5, 5, 5, 5);
    column->setSpacing(0);
    if (updater_) connect(updater_, &Updater::stateChanged, this, &UpdateBanner::refresh);
    refresh();
}

std::optional<std::pair<QString, QString>> UpdateBanner::row(const UpdateState& state, const QString& currentVersion)
{
    if (state.kind != UpdateState::Kind::available) return std::nullopt;
    return std::pair{"Install Lumetry " + state.version + "…", "You have " + currentVersion};
}

void UpdateBanner::refresh()
{
    if (row_) {
        row_->hide();
        // Deletion waits for the event loop: a state change during the row's own click would
        // otherwise destroy the button while it is still running.
        row_->deleteLater();
        row_ = nullptr;
    }
    const auto texts = updater_ ? row(updater_->state(), updater_->currentVersion()) : std::nullopt;
    setVisible(texts.has_value());
    if (!texts) return;
    // Installing opens the release page; nothing downloaded is run.
    QPointer<Updater> updater = updater_;
    // The action holds a guarded pointer, so a click after the updater is gone does nothing.
    row_ = new PanelMenuRow(
        texts->first, texts->second, std::nullopt,
        [updater] {
            if (updater) updater->install();
        },
        this);
    layout()->addWidget(row_);
}

}  // namespace lumetry

#include "moc_UpdateBanner.cpp"

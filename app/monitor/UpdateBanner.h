#pragma once

#include <QPointer>

#include <optional>
#include <utility>

#include "app/kit/Hairline.h"
#include "app/live/UpdateState.h"

namespace lumetry {

class PanelMenuRow;
class Updater;

// One more menu row above the footer while a newer version is offered;
// nothing at all otherwise.
class UpdateBanner : public Hairline {
    Q_OBJECT
public:
    explicit UpdateBanner(Updater* updater, QWidget* parent = nullptr);

    // The row's title and detail for a state; none unless a version is offered.
    static std::optional<std::pair<QString, QString>> row(const UpdateState& state, const QString& currentVersion);
    // The row while a version is offered, else null.
    PanelMenuRow* offerRow() const { return row_; }

private:
    void refresh();

    QPointer<Updater> updater_;
    PanelMenuRow* row_ = nullptr;
};

}  // namespace lumetry

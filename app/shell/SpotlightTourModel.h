#pragma once

// The first-run tour: whether it is shown and which of its four stops is up.
// It starts by itself until a finished or skipped tour stored the tour's
// version; "Replay the tour" shows it again from the first stop. Shared, so
// it outlives a closed window. Main thread only.
//     connect(&tour, &SpotlightTourModel::changed, this, &MainWindow::refreshTour);

#include <QObject>

#include <array>

#include "app/shell/TourStop.h"

namespace lumetry {

class UserDefaults;

class SpotlightTourModel : public QObject {
    Q_OBJECT
public:
    static constexpr const char* seenVersionKey = "com.quillfen.Quillfen.tour.seenVersion";
    static constexpr int version = 1;
    static constexpr int lastStop = 3;

    // The application's tour, on the standard user defaults.
    static SpotlightTourModel& shared();

    explicit SpotlightTourModel(UserDefaults& defaults, QObject* parent = nullptr);

    static const std::array<TourStop, 4>& stops();

    bool isPresented() const { return isPresented_; }
    int index() const { return index_; }
    // The stop at min(index, 3).
    const TourStop& currentStop() const;

    // Shows the first stop unless the tour was seen or is already shown.
    void startIfNeeded();
    // The next stop; on the last one, finish().
    void next();
    // The previous stop; nothing on the first.
    void back();
    // Stores the version as seen and hides the tour; the index stays.
    void finish();
    // From the settings: the first stop, whatever was stored.
    void replay();

signals:
    void changed();

private:
    UserDefaults& defaults_;
    bool isPresented_ = false;
    int index_ = 0;
};

}  // namespace lumetry

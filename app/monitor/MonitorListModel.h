#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/kit/KeyedListModel.h"
#include "core/health/AppUsage.h"
#include "core/health/Health.h"
#include "core/health/MonitorSort.h"
#include "core/health/Snapshot.h"
#include "core/health/Verdict.h"

namespace lumetry {

// One line of the Monitor list.
struct MonitorRow {
    enum class Kind { header, app, remainder, noMatch };
    Kind kind = Kind::app;
    std::string key;  // stable across refreshes: "group:<category>", "app:<id>", …

    std::string title;     // header: category; remainder: memory text; noMatch: the sentence
    std::string trailing;  // header: process count
    AppUsage app;
    std::string value;
    std::string detailLine;
    std::optional<std::string> longRunning;
    std::optional<Health> highlight;
    bool selected = false;

    bool operator==(const MonitorRow&) const = default;
    // Whether the row looks the same: most readings change an app's numbers
    // without changing what its row shows, and such rows are not redrawn.
    bool looksLike(const MonitorRow& other) const;
};

// The Monitor list as a Qt model. Each refresh changes rows in place, moves
// and inserts by key, so the view keeps its selection and scroll position
// from one reading to the next instead of starting over.
class MonitorListModel : public KeyedListModel<MonitorRow> {
    Q_OBJECT
public:
    enum Role { RowRole = Qt::UserRole + 1, KeyRole };

    explicit MonitorListModel(QObject* parent = nullptr);

    struct Input {
        const Snapshot* snapshot = nullptr;
        const Verdict* verdict = nullptr;
        MonitorSort sort = MonitorSort::memory;
        std::string search;                    // as typed
        std::optional<std::string> selection;  // the effective selection
        std::string home;                      // the user's home folder, for working folders
    };
    void update(const Input& input);

    // The rows an input gives, in order; pure.
    static std::vector<MonitorRow> rows(const Input& input);
    using KeyedListModel<MonitorRow>::rows;

    QVariant data(const QModelIndex& index, int role) const override;
    // The row of an app id; -1 when it is not listed.
    int rowOfApp(const std::string& appID) const { return rowOf("app:" + appID); }

protected:
    bool drawsAlike(const MonitorRow& have, const MonitorRow& want) const override { return have.looksLike(want); }
};

}  // namespace lumetry

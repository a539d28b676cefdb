#pragma once

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "probe/disk/TrashResult.h"

class QAbstractButton;
class QVBoxLayout;

namespace lumetry {

class RemovalModel;

// "3 items, 1.3 GB": a count and a byte total, as the tray and the sheet word them.
std::string summary(std::int64_t count, std::uint64_t bytes);

// The strip under the map that shows the delete list with its size and
// buttons, a progress line while it goes to the Trash, and then one line
// for the result with a line for every item that did not go, until "Done".
// It takes no space while the list is empty and nothing is shown.
class RemoveTray : public QWidget {
    Q_OBJECT
public:
    explicit RemoveTray(RemovalModel& removal, QWidget* parent = nullptr);

    // The results' headline and the lines under it.
    static std::string headline(const std::vector<TrashResult>& results);
    static std::vector<std::string> problemLines(const std::vector<TrashResult>& results);

    void refresh();

signals:
    // The tray went away with the keyboard in it ("Done", "Clear list"): the
    // screen gives the keyboard its place.
    void keyboardLeft();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleRefresh();
    QWidget* listView();
    QWidget* progressView();
    QWidget* resultsView();

    RemovalModel& removal_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* content_ = nullptr;
    QAbstractButton* done_ = nullptr;  // the results' "Done"
    bool pending_ = false;
};

}  // namespace lumetry

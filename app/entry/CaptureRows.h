#pragma once

// The screens the capture renders, in the order of each pass. Every screen's
// own step adds its rows to the table in CaptureRows.cpp; a row whose `make`
// returns nullptr (what it shows is missing, such as the history) is left out
// of the images.

#include <QSize>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QObject;
class QWidget;

namespace lumetry {

class HistoryFeed;
class LiveModel;

struct CaptureContext {
    LiveModel* live = nullptr;               // the application's live model
    LiveModel* fixture = nullptr;            // the monitor sample, when one is built
    HistoryFeed* history = nullptr;          // the recorder of "--history-db", or none
    bool historyFlag = false;                // "--history-db" was given
    double now = 0;                          // the launch time, seconds since 1970
    QObject* owner = nullptr;                // parent of models made by `prepare`, alive until done
    std::map<std::string, QObject*> models;  // what `prepare` made, by name
};

struct CaptureRow {
    std::string prefix;  // "window-" gives window-light.png and window-dark.png
    QSize size;          // in pixels; with `fitted` only the width counts
    bool fitted = false;
    bool onlyWithHistory = false;  // rendered only with "--history-db"
    // Builds the view for one pass, under that pass's scheme; nullptr: skip.
    std::function<QWidget*(const CaptureContext&)> make;
    // At launch, before the delay: start reads, make models (optional).
    std::function<void(CaptureContext&)> prepare;
};

const std::vector<CaptureRow>& captureRows();

}  // namespace lumetry

#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/history/ReportModel.h"
#include "app/history/ReportText.h"
#include "app/kit/ShellSize.h"
#include "app/kit/ShellSized.h"

class QBoxLayout;
class QStackedLayout;

namespace lumetry {

class ReportLinesModel;

// The Report section: slow time today and over the last 7 days, the apps
// behind it, the change against the week before, and tips. Reads when it
// comes on screen and, while shown, at most once a minute on new recorder
// revisions; a hidden screen catches up when shown again.
class ReportScreen : public QWidget, public ShellSized {
    Q_OBJECT
public:
    explicit ReportScreen(ReportModel* model, QWidget* parent = nullptr);

    void setFailure(const std::optional<std::string>& failure);
    // The recorder's revision; the first one given only sets the baseline.
    void setRevision(std::int64_t revision);
    // Off for screens that are only rendered: showing them reads nothing.
    void setReadsOnShow(bool reads) { readsOnShow_ = reads; }
    void setLiveTips(const std::vector<std::string>& tips);
    void setShellContext(const ShellContext& context) override;

    ReportText::State state() const { return state_; }
    // The texts of the cards' lines, top to bottom, left to right; for checks.
    std::vector<QString> lineTexts() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void arrangePairs();

    QPointer<ReportModel> model_;
    std::optional<std::string> failure_;
    std::optional<std::int64_t> revision_;
    bool readsOnShow_ = true;
    std::vector<std::string> liveTips_;
    ShellSize shell_ = ShellSize::regular;
    ReportText::State state_ = ReportText::State::blank;

    ReportLinesModel* today_;
    ReportLinesModel* week_;
    ReportLinesModel* causes_;
    ReportLinesModel* changes_;
    ReportLinesModel* tips_;
    QStackedLayout* pages_ = nullptr;
    std::vector<QBoxLayout*> pairs_;
    QWidget* tipsCard_ = nullptr;
};

}  // namespace lumetry

#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "app/space/CleanerModel.h"
#include "core/storage/CleanGroup.h"
#include "core/storage/CleanSkip.h"

class QAbstractButton;
class QLabel;
class QStackedLayout;

namespace lumetry {

class ScrollPanel;
class ShareBar;
class GlyphButton;
class ThemedLabel;
struct SectionContext;

// The "Quick clean" section: the plan as one card of groups, each with its
// checkbox, explanation, size and a foldable list of items, the selection's
// total with "Clean up", and after the clean its summary until "Done". It
// keeps no state of its own: everything follows the model.
class EmptyState;

class CleanerScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int contentWidth = 900;
    static constexpr int shownItems = 6;  // a longer group shows this many until "Show all"

    class GroupRow;
    class ItemRow;
    class Footer;

    explicit CleanerScreen(CleanerModel& model, QWidget* parent = nullptr);

    // Captures: showing the screen starts nothing and opens no sheet.
    void setRenderOnly(bool renderOnly) { renderOnly_ = renderOnly; }

    enum class Page { progress, empty, plan, nothing };
    Page page() const { return page_; }
    CleanerModel& model() const { return model_; }
    // The groups as shown, in display order.
    const std::vector<GroupRow*>& groupRows() const { return rows_; }
    Footer* footer() const { return footer_; }

    // "Freed 1.5 GB. 300 MB is in the Trash; empty the Trash to free that space too."
    static std::string doneText(const CleanerModel::Summary& summary);
    // "Left alone because they're open: a, b, c, d and 2 more", then "Left
    // alone for safety: e (it holds f, which Lumetry keeps safe)".
    static std::string skippedText(const std::vector<CleanSkip>& skipped, const CleanerModel& model);
    // With nothing to offer, what every group left alone for safety, so the
    // empty page doesn't say the caches are small when they were left alone:
    // "Left alone for safety: e (it holds f, …)". Empty when nothing was.
    static std::string leftAloneText(const CleanPlan& plan, const CleanerModel& model);
    // The group's explanation with its closing full stop: "… They download again when needed."
    static std::string explanationText(const CleanGroup& group);

    // The window's quick clean of the user's home folder, logging to history.
    static CleanerScreen* forWindow(const SectionContext& context);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void refreshTicks();
    void refreshPhase();
    void openSheet();

    CleanerModel& model_;
    bool renderOnly_ = false;
    Page page_ = Page::nothing;
    QStackedLayout* pages_ = nullptr;
    EmptyState* empty_ = nullptr;
    ScrollPanel* scroll_ = nullptr;
    std::vector<GroupRow*> rows_;
    Footer* footer_ = nullptr;
    // The window this screen lives in, and whether it was closed since the plan was made.
    QPointer<QWidget> window_;
    bool windowClosed_ = false;
};

// One group of the plan: its header and, unless folded, its items.
class CleanerScreen::GroupRow : public QWidget {
public:
    GroupRow(CleanerModel& model, CleanGroupPlan group, QWidget* parent = nullptr);

    const CleanGroupPlan& group() const { return group_; }
    QString sizeText() const;
    QString ofText() const;       // empty unless partly ticked
    QString showAllText() const;  // empty for six items or fewer
    QString skippedLine() const;
    QString sharedLine() const;  // empty when its rows add up to its size
    const std::vector<ItemRow*>& itemRows() const { return items_; }
    QAbstractButton* checkbox() const;
    QAbstractButton* foldButton() const;
    QAbstractButton* showAllButton() const { return showAll_; }
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CleanerModel& model_;
    CleanGroupPlan group_;
    GlyphButton* checkbox_ = nullptr;
    GlyphButton* fold_ = nullptr;
    QAbstractButton* showAll_ = nullptr;
    ThemedLabel* size_ = nullptr;
    ThemedLabel* of_ = nullptr;
    ThemedLabel* skipped_ = nullptr;
    ThemedLabel* shared_ = nullptr;
    std::vector<ItemRow*> items_;
};

// One item of a group: checkbox, name and short path, share bar, size.
class CleanerScreen::ItemRow : public QWidget {
public:
    ItemRow(CleanerModel& model, CleanItem item, std::uint64_t top, QWidget* parent = nullptr);

    const CleanItem& item() const { return item_; }
    const QString& displayName() const { return name_; }
    const QString& shortPath() const { return path_; }
    QString sizeText() const;
    bool ticked() const;
    QAbstractButton* checkbox() const;
    void refresh();

private:
    class NameLine;
    CleanerModel& model_;
    CleanItem item_;
    std::uint64_t top_;
    QString name_;
    QString path_;
    GlyphButton* checkbox_ = nullptr;
    GlyphButton* show_ = nullptr;
    NameLine* line_ = nullptr;
    ShareBar* bar_ = nullptr;
    ThemedLabel* size_ = nullptr;
};

// The card's last row: the selection and "Clean up", "Cleaning", or the
// summary and "Done".
class CleanerScreen::Footer : public QWidget {
public:
    explicit Footer(CleanerModel& model, QWidget* parent = nullptr);

    QString selectedText() const;
    QString buttonText() const;  // "Clean up 1.2 GB"
    QAbstractButton* button() const { return button_; }
    // The summary as shown (done only): the headline, then one line per problem.
    const QStringList& summaryLines() const { return lines_; }
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CleanerModel& model_;
    bool built_ = false;
    CleanerModel::Phase::Kind builtFor_ = CleanerModel::Phase::Kind::idle;
    QWidget* content_ = nullptr;
    ThemedLabel* selected_ = nullptr;
    QAbstractButton* button_ = nullptr;
    QStringList lines_;
};

}  // namespace lumetry

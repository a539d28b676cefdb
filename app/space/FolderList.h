#pragma once

#include <QAbstractScrollArea>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/kit/WidestText.h"
#include "core/base/Date.h"
#include "core/storage/SizeNode.h"

namespace lumetry {

class SpaceMapModel;

// The list form of the space map: the focused folder's children, biggest
// first, one painted row each (only the rows in view are drawn), the
// inspected item as the selected row, and keys that act only while the list
// has the keyboard focus: arrows move, Home and End go to the first and the
// last row, Return or Right opens, Left or Ctrl+Up goes up, Backspace or
// Delete asks to delete, Space lists or unlists.
class FolderList : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int rowHeight = 46;
    static constexpr int topPadding = 4;

    explicit FolderList(SpaceMapModel& model, QWidget* parent = nullptr);

    // The rows: the focus's children by bytes descending, then name (byte order).
    const std::vector<const SizeNode*>& rows() const { return rows_; }
    std::optional<std::size_t> selectedIndex() const;
    // "Last used …" and what can be rebuilt inside, for one row.
    std::string detail(const SizeNode& node) const;
    bool rebuildable(const SizeNode& node) const;
    std::uint64_t rebuildInside(const SizeNode& node) const;
    // Whether a row's checkbox and delete controls are off (locked, refused or covered).
    bool controlsDisabled(const SizeNode& node) const;
    // Where a row's checkbox and chevron lie, in the viewport's coordinates.
    QRect checkbox(std::size_t row) const { return checkboxRect(rowRect(row)); }
    QRect chevron(std::size_t row) const { return chevronRect(rowRect(row)); }

    void move(int step);
    // Makes the row the selected one, scrolled into view.
    void select(std::size_t row);
    // Scrolls the selected row into view, only as far as needed.
    void revealSelected();
    // While no row is selected since the selected one was deleted, selects the
    // row beside it: the one that took its place, or the one before the last.
    void selectBesideDeleted();
    void hoverRow(std::optional<std::size_t> row);

signals:
    // Delete was pressed on a row that may not be deleted, for this reason.
    void deleteRefused(const SizeNode& node, const std::string& reason);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    enum class Part { none, row, checkbox, trash };
    struct Spot {
        std::optional<std::size_t> row;
        Part part = Part::none;
    };
    Spot spotAt(QPoint viewportPoint) const;
    QRect rowRect(std::size_t row) const;
    QRect checkboxRect(const QRect& row) const;
    QRect trashRect(const QRect& row) const;
    static QRect chevronRect(const QRect& row);
    // The rows' widest name (with its tag) or detail line, exact where it
    // narrows the share bar in a row this wide.
    int textsWidth(const QRect& row) const;
    // The rows' widest detail line as they read now, measured again only once
    // one of them may read otherwise ("Last used 5 min ago" a while later).
    int detailsWidth() const;
    // The share bar's width in a row: narrower where the rows' texts need
    // the room, and 0 (not drawn) where it would be too short to read.
    int shareBarWidth(const QRect& row) const;
    // The size column's width in a row: narrower, once the bar is gone, down
    // to what the widest size of the rows needs.
    int sizeColumnWidth(const QRect& row) const;
    // The width a row's name and detail line are drawn in, beside the
    // delete button when it shows.
    int textWidth(const QRect& row, bool trash) const;
    static QString sizeText(const SizeNode& node);
    void rebuildRows();
    // Finds the row beside the last selected one when a rebuild of the same
    // folder dropped it, from the rows shown before.
    void noteDeleted(const std::vector<std::string>& before);
    void scrollTo(std::size_t row);
    // The list grew shorter, from `oldHeight`: the row last ticked or chosen
    // and the row the keys are on stay in view if they were.
    void keepInView(int oldHeight);
    // Notes a row just put on the delete list, however it was.
    void noteListed();
    void updateScrollRange();
    void paintRow(QPainter& painter, const SizeNode& node, const QRect& rect, bool hovering);
    int footerHeight() const;

    SpaceMapModel& model_;
    std::vector<const SizeNode*> rows_;
    std::uint64_t top_ = 1;
    int sizesWidth_ = 0;  // the widest size text of the rows
    WidestText names_;    // the rows' names, with their tags
    // The widest detail line as of `from`, until the first of them reads otherwise.
    struct Details {
        int width = 0;
        Date from;
        std::optional<Date> until;
    };
    mutable std::optional<Details> details_;
    std::optional<std::size_t> hovering_;
    // The rows' paths and their folder as last built, the row last selected,
    // and the one beside it once it went.
    std::vector<std::string> shownPaths_;
    std::optional<std::string> shownFocus_;
    std::optional<std::string> lastSelected_;
    std::optional<std::string> beside_;
    // The row last ticked or chosen, and what the delete list held.
    std::optional<std::string> acted_;
    std::unordered_set<std::string> listed_;
};

}  // namespace lumetry

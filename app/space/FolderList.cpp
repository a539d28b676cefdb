/*
 * Paints the focused folder's direct children as a scrolling list, largest first, and turns mouse
 * and keys into calls on the space map model and its removal model. Those models answer with
 * signals: a new root or focus goes through rebuildRows, which sorts the rows and measures them,
 * while selection and hover changes mostly just repaint. The rows are borrowed pointers into the
 * model's tree, good only until the next rebuild, so handlers copy a node or path before a call
 * that may change the tree. Painting, hit testing and tooltips share one set of rectangle helpers.
 * What must outlive a rebuild, such as the last selected row, is kept as a path.
 */
#include "app/space/FolderList.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <utility>

#include "app/kit/ContextMenu.h"
#include "app/kit/FocusRing.h"
#include "app/kit/Glyph.h"
#include "app/kit/KeyboardInput.h"
#include "app/kit/TextMeasure.h"
#include "app/kit/Theme.h"
#include "app/space/ItemMenu.h"
#include "app/space/ShareBar.h"
#include "app/space/SpaceMapModel.h"
#include "app/space/SpaceText.h"
#include "app/space/StorageStyle.h"
#include "core/base/Format.h"

namespace lumetry {

namespace {
constexpr int rowInset = 4;        // outside the row's background
constexpr int folderRowPadX = 12;  // inside it
constexpr int rowSpacing = 10;
// The bar is 90 wide where there is room and shrinks down to 40; below that shareBarWidth leaves
// it out altogether.
constexpr int barWidth = 90, leastBarWidth = 40;
constexpr int sizeWidth = 72;
constexpr int chevronWidth = 8;
constexpr int iconWidth = 16;
// What a row takes besides its text, share bar and size: the padding, the
// checkbox, the icon, the spacer and the chevron, with their gaps.
constexpr int rowFixed = 2 * folderRowPadX + 16 + rowSpacing + iconWidth + rowSpacing + 8 + rowSpacing + chevronWidth;
constexpr int trashWidth = 14;
constexpr int tagGap = 6;

QString tagText() { return QStringLiteral("Rebuildable"); }
// The 12 leaves 6 on each side of the text, which paintRow centres in the pill.
int tagWidth(const QFontMetrics& micro) { return micro.horizontalAdvance(tagText()) + 12; }
}  // namespace

FolderList::FolderList(SpaceMapModel& model, QWidget* parent)
    : QAbstractScrollArea(parent), model_(model), names_(Theme::Fonts::body())
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, move events come only while a button is down, and rows would not light up
    // under a passing pointer.
    viewport()->setMouseTracking(true);
    // paintEvent draws a translucent rounded panel, so what lies behind has to show through at the
    // corners.
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(rowHeight / 2);
    connect(&model_, &SpaceMapModel::rootChanged, this, [this] { rebuildRows(); });
    connect(&model_, &SpaceMapModel::focusChanged, this, [this] { rebuildRows(); });
    connect(&model_, &SpaceMapModel::inspectedChanged, this, [this] {
        // When the inspected item is no row here, lastSelected_ is left as it was. A deletion may
        // clear the selection before the rows are rebuilt, and noteDeleted still needs the old
        // path then. A real selection replaces it and drops any neighbour remembered for an
        // earlier deletion.
        if (const auto selected = selectedIndex()) {
            lastSelected_ = rows_[*selected]->path;
            acted_ = lastSelected_;
            beside_.reset();
        }
        viewport()->update();
    });
    connect(&model_, &SpaceMapModel::hoveredChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&model_, &SpaceMapModel::inspectedRevealed, this, &FolderList::revealSelected);
    connect(&model_.removal(), &RemovalModel::selectionChanged, this, [this] {
        noteListed();
        viewport()->update();
    });
    // Runs before the first rebuildRows on purpose: shownPaths_ is still empty, so items already
    // in the delete list are recorded as known without one of them counting as the row just
    // ticked.
    noteListed();
    rebuildRows();
}

// Takes the focused folder's children afresh, works out whether the selected row was deleted, and
// renews the widths the layout depends on. Without a focus the list ends up empty.
void FolderList::rebuildRows()
{
    rows_.clear();
    // The hover is an index into the old order and would point at another row now; the next mouse
    // move sets it again.
    hovering_.reset();
    const SizeNode* focus = model_.focus();
    if (focus) {
        rows_.reserve(focus->children.size());
        for (const SizeNode& child : focus->children) rows_.push_back(&child);
        // Equal sizes fall back to the name, so rows don't trade places between rebuilds.
        std::stable_sort(rows_.begin(), rows_.end(), [](const SizeNode* a, const SizeNode* b) {
            if (a->bytes != b->bytes) return a->bytes > b->bytes;
            return a->name < b->name;
        });
    }
    // The old order is kept aside because noteDeleted needs both lists: the old one to find the
    // deleted row's neighbours, the new one to see which of them stayed.
    std::vector<std::string> before = std::move(shownPaths_);
    shownPaths_.clear();
    for (const SizeNode* row : rows_) shownPaths_.push_back(row->path);
    const std::optional<std::string> focusPath = focus ? std::optional(focus->path) : std::nullopt;
    // In another folder the old selection is missing because the list moved on, not because it was
    // deleted, so no neighbour is looked for.
    if (focusPath != shownFocus_) {
        lastSelected_.reset();
        beside_.reset();
    } else {
        noteDeleted(before);
    }
    shownFocus_ = focusPath;
    // Has to come after noteDeleted, which compares the previous selection with the new rows.
    if (const auto selected = selectedIndex()) lastSelected_ = rows_[*selected]->path;
    // The first row is the largest and its share bar is full. The floor of 1 keeps paintRow from
    // dividing by zero when the sizes are all 0.
    top_ = rows_.empty() ? 1 : std::max<std::uint64_t>(rows_.front()->bytes, 1);
    // Rows share a few sizes ("1.2 GB"): each is measured once.
    const QFontMetricsF mono(Theme::Fonts::metaMono());
    std::unordered_map<QString, int> sizes;
    sizesWidth_ = 0;
    for (const SizeNode* row : rows_) {
        auto [size, added] = sizes.try_emplace(sizeText(*row), 0);
        if (added) size->second = TextMeasure::wholeWidth(mono, size->first);
        sizesWidth_ = std::max(sizesWidth_, size->second);
    }
    // The names are measured as the layout asks, the detail lines as well,
    // and again once one of them may read otherwise.
    const QFontMetrics micro(Theme::Fonts::micro());
    names_.clear();
    for (const SizeNode* row : rows_)
        names_.add(SpaceText::displayName(*row), rebuildable(*row) ? tagGap + tagWidth(micro) : 0);
    // Dropped rather than measured here; detailsWidth fills it again when the layout next asks.
    details_.reset();
    updateScrollRange();
    viewport()->update();
}

// Gives the width of the widest detail line, cached for the span of time in which the lines read
// the same. The cache holds from the moment of measuring up to, but not including, the earliest
// change in one of the rows.
int FolderList::detailsWidth() const
{
    const Date now = model_.shownAt();
    // A shown time earlier than the measurement misses the cache too, as the lines may have read
    // otherwise then. Without an end, no line changes by time alone and the width holds until the
    // next rebuild.
    if (details_ && details_->from <= now && (!details_->until || now < *details_->until)) return details_->width;
    const QFontMetricsF micro(Theme::Fonts::micro());
    Details measured{.from = now};
    // Rows share a few detail lines ("Last used 3 days ago"): each is measured once.
    std::unordered_map<std::string, int> lines;
    for (const SizeNode* row : rows_) {
        auto [line, added] = lines.try_emplace(detail(*row), 0);
        if (added) line->second = TextMeasure::wholeWidth(micro, SpaceText::text(line->first));
        measured.width = std::max(measured.width, line->second);
        const std::optional<Date> changes = SpaceText::lastUsedChangesAt(*row, now);
        // The soonest change decides: if one line changes in an hour and another tomorrow, the
        // width is good for an hour.
        if (changes && (!measured.until || *changes < *measured.until)) measured.until = changes;
    }
    details_ = measured;
    return measured.width;
}

// Picks the row to select once the last selected one has gone from the same folder. For old rows
// A, B, C, D with B selected, losing B and C gives D; losing B, C and D gives A. If nothing
// stayed, no neighbour is set.
void FolderList::noteDeleted(const std::vector<std::string>& before)
{
    const auto shown = [this](const std::string& path) {
        return std::find(shownPaths_.begin(), shownPaths_.end(), path) != shownPaths_.end();
    };
    // The neighbour chosen earlier may have been deleted in its turn.
    if (beside_ && !shown(*beside_)) beside_.reset();
    if (!lastSelected_ || shown(*lastSelected_)) return;
    const auto at = std::find(before.begin(), before.end(), *lastSelected_);
    // The selected row went in an earlier rebuild, so its place is no longer known and the
    // neighbour found then stands.
    if (at == before.end()) return;
    // The next row that stayed, else the nearest one before it.
    const auto next = std::find_if(at + 1, before.end(), shown);
    if (next != before.end()) {
        beside_ = *next;
        return;
    }
    // A reverse iterator made from the deleted row's position starts at the row just before it, so
    // the search goes upwards from there.
    const auto previous = std::find_if(std::make_reverse_iterator(at), before.rend(), shown);
    if (previous != before.rend()) beside_ = *previous;
}

// Selects the remembered neighbour, at most once, as taking it also clears it. If a row is
// selected by now, that choice wins and the neighbour is forgotten.
void FolderList::selectBesideDeleted()
{
    const std::optional<std::string> beside = std::exchange(beside_, std::nullopt);
    if (!beside || selectedIndex()) return;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i]->path == *beside) return select(i);
    }
}

// Height of the lines under the rows, which has to match the offsets in paintEvent, or the last
// line is cut off or leaves a gap. The empty note takes 46 and the line on small items 36, so a
// folder with both needs 82.
int FolderList::footerHeight() const
{
    const SizeNode* focus = model_.focus();
    if (!focus) return 0;
    int h = 0;
    if (rows_.empty()) h += 14 + 18 + 14;
    if (focus->restCount >= 1) h += 10 + 16 + 10;
    return h;
}

void FolderList::updateScrollRange()
{
    const int content = topPadding * 2 + static_cast<int>(rows_.size()) * rowHeight + footerHeight();
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
}

void FolderList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The range comes first: a lower viewport allows a larger scroll value, and keepInView's
    // setValue would otherwise be capped at the old maximum.
    updateScrollRange();
    // The delete tray showing up under the list, or growing, takes its room
    // from the bottom: the row just ticked there would go under it.
    const int shrunk = event->oldSize().height() - event->size().height();
    // There is no valid old size on the first resize, so there is nothing to keep in view. The sum
    // passed on is the height before the shrinking.
    if (event->oldSize().isValid() && shrunk > 0) keepInView(viewport()->height() + shrunk);
}

void FolderList::keepInView(int oldHeight)
{
    // The row acted on and the row the keys are on, each where it was whole
    // in view: the lowest of them decides how far the list scrolls, unless
    // the highest would then go out at the top.
    std::optional<int> top, bottom;
    std::optional<std::size_t> first;
    // Rows partly or wholly out of view before the resize are left out, so the list doesn't jump
    // to a row the user had scrolled away from.
    const auto keep = [&](std::optional<std::size_t> row) {
        if (!row) return;
        const QRect r = rowRect(*row);
        if (r.top() < 0 || r.top() + rowHeight > oldHeight) return;
        if (!first) first = row;
        top = std::min(top.value_or(r.top()), r.top());
        bottom = std::max(bottom.value_or(r.bottom()), r.bottom());
    };
    // The row acted on goes first, so it is the one that wins below when both can't fit. It may no
    // longer be in this folder, in which case only the selected row counts.
    if (acted_) {
        const auto at = std::find(shownPaths_.begin(), shownPaths_.end(), *acted_);
        if (at != shownPaths_.end()) keep(static_cast<std::size_t>(at - shownPaths_.begin()));
    }
    keep(selectedIndex());
    if (!first) return;
    if (*bottom - *top + 1 > viewport()->height()) return scrollTo(*first);
    // QRect's bottom is its last pixel, hence the 1. With a bottom of 379 and a new height of 300,
    // the list scrolls by 80, which puts the row's last pixel at 299.
    const int below = *bottom + 1 - viewport()->height();
    if (below > 0) verticalScrollBar()->setValue(verticalScrollBar()->value() + below);
}

// Finds which row was just added to the delete list by comparing the list with the one seen last
// time. Several new rows at once leave the last of them as the row acted on; removing an item
// leaves that row unchanged.
void FolderList::noteListed()
{
    std::unordered_set<std::string> now;
    for (const SizeNode& item : model_.removal().selection().items) {
        const bool row = std::find(shownPaths_.begin(), shownPaths_.end(), item.path) != shownPaths_.end();
        if (row && !listed_.contains(item.path)) acted_ = item.path;
        now.insert(item.path);
    }
    listed_ = std::move(now);
}

// The selection is the model's inspected path looked up among the rows, not an index kept here. An
// inspected item that isn't a direct child of the focus therefore gives no selected row.
std::optional<std::size_t> FolderList::selectedIndex() const
{
    const auto& inspected = model_.inspectedPath();
    if (!inspected || inspected->empty()) return std::nullopt;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i]->path == *inspected) return i;
    }
    return std::nullopt;
}

// True only when the row itself is an item of the rebuild plan; items deeper inside are counted by
// rebuildInside.
bool FolderList::rebuildable(const SizeNode& node) const
{
    const auto& items = model_.focusRebuild().items;
    return std::any_of(items.begin(), items.end(), [&](const RebuildItem& i) { return i.path == node.path; });
}

std::uint64_t FolderList::rebuildInside(const SizeNode& node) const
{
    std::uint64_t total = 0;
    for (const RebuildItem& item : model_.focusRebuild().items) {
        // The slash keeps siblings apart: for "/src/build" it counts "/src/build/obj" but not
        // "/src/build2/obj". It also leaves out the row itself, which carries the tag instead.
        if (item.path.starts_with(node.path + "/")) total += item.bytes;
    }
    return total;
}

std::string FolderList::detail(const SizeNode& node) const
{
    std::string text =
        node.isLocked ? "This account can't read it. Run as root to see inside" : model_.lastUsedLine(node);
    if (const std::uint64_t inside = rebuildInside(node); inside > 0) {
        text += " \u00b7 " + Format::disk(inside) + " can be rebuilt inside";
    }
    return text;
}

QString FolderList::sizeText(const SizeNode& node)
{
    return node.isLocked ? QStringLiteral("Locked") : SpaceText::text(Format::disk(node.bytes));
}

// Decides whether the pointer may tick or delete a row. Painting and mouse clicks both ask here,
// so a greyed checkbox and a dead one stay the same thing.
bool FolderList::controlsDisabled(const SizeNode& node) const
{
    RemovalModel& removal = model_.removal();
    return node.isLocked || removal.refusal(node).has_value() || removal.selection().covering(node.path).has_value();
}

// In viewport coordinates, so the result depends on the scroll position and has to be fetched
// again after scrolling. Rows scrolled out at the top have a negative y.
QRect FolderList::rowRect(std::size_t row) const
{
    const int y = topPadding + static_cast<int>(row) * rowHeight - verticalScrollBar()->value();
    return QRect(rowInset, y, viewport()->width() - 2 * rowInset, rowHeight);
}

QRect FolderList::checkboxRect(const QRect& row) const
{
    return QRect(row.left() + folderRowPadX, row.center().y() - 8, 16, 16);
}

int FolderList::textsWidth(const QRect& row) const
{
    // A name no wider than the widest detail line, or than leaves the bar
    // whole, changes nothing: it needn't be measured.
    const int details = detailsWidth();
    // The text width that still leaves room for a full bar. A row 492 wide gives 492 - 102 - 72 -
    // 10 - 90 - 10 = 208.
    const int wholeBar = row.width() - rowFixed - sizeWidth - rowSpacing - barWidth - rowSpacing;
    return std::max(details, names_.widest(std::max(details, wholeBar)));
}

int FolderList::shareBarWidth(const QRect& row) const
{
    // The texts of every row keep their room; the bar takes what is left,
    // narrower first, then none: a bar too short to compare by is no use.
    const int room = row.width() - rowFixed - sizeWidth - rowSpacing - textsWidth(row) - rowSpacing;
    return room < leastBarWidth ? 0 : std::min(room, barWidth);
}

// The width is worked out from all rows together rather than from one row's own size, so the
// column lines up down the list.
int FolderList::sizeColumnWidth(const QRect& row) const
{
    if (shareBarWidth(row) > 0) return sizeWidth;
    // Without the bar, the sizes keep only the room the widest of them needs.
    const int room = row.width() - rowFixed - rowSpacing - textsWidth(row);
    // The column gives way from 72 down to the widest size. In a row 492 wide without a bar, texts
    // of 320 leave 60, which is used if the widest size needs no more.
    return std::clamp(room, std::min(sizesWidth_, sizeWidth), sizeWidth);
}

// What one row's texts may take once the other columns are placed. The trash button's 24, gap
// included, is taken off only while it shows, so a long name shortens under the pointer.
int FolderList::textWidth(const QRect& row, bool trash) const
{
    const int bar = shareBarWidth(row);
    return std::max(0, row.width() - rowFixed - rowSpacing - sizeColumnWidth(row) - (bar > 0 ? bar + rowSpacing : 0) -
                           (trash ? trashWidth + rowSpacing : 0));
}

QRect FolderList::chevronRect(const QRect& row)
{
    return QRect(row.right() - folderRowPadX - chevronWidth, row.center().y() - 5, chevronWidth, 10);
}

// Has to subtract the same columns as paintRow does from the right, or the button would be drawn
// over the bar or the size.
QRect FolderList::trashRect(const QRect& row) const
{
    const int bar = shareBarWidth(row);
    const int right = row.left() + row.width() - folderRowPadX - chevronWidth - rowSpacing - sizeColumnWidth(row) -
                      rowSpacing - (bar > 0 ? bar + rowSpacing : 0);
    return QRect(right - trashWidth, row.center().y() - 7, trashWidth, 14);
}

FolderList::Spot FolderList::spotAt(QPoint p) const
{
    const int y = p.y() + verticalScrollBar()->value() - topPadding;
    // Tested before the division, which rounds towards zero and would put a point just above the
    // first row into row 0.
    if (y < 0) return {};
    const auto row = static_cast<std::size_t>(y / rowHeight);
    if (row >= rows_.size()) return {};
    const QRect r = rowRect(row);
    // The margins left and right of a row's background belong to no row.
    if (!r.contains(p)) return {};
    // The 3 on each side makes the 16 wide checkbox a target of 22.
    if (checkboxRect(r).adjusted(-3, -3, 3, 3).contains(p)) return {row, Part::checkbox};
    // The delete button exists only on the row under the pointer, so its place on other rows
    // counts as plain row.
    if (hovering_ == row && trashRect(r).adjusted(-3, -3, 3, 3).contains(p)) return {row, Part::trash};
    return {row, Part::row};
}

void FolderList::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the one pixel border on whole pixels and keeps it from being cut
    // at the edge.
    const QRectF frame = QRectF(viewport()->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, 8, 8);
    p.fillPath(shape, Theme::panel.withOpacity(0.55));
    const SizeNode* focus = model_.focus();
    if (focus) {
        p.save();
        p.setClipPath(shape);
        const int scroll = verticalScrollBar()->value();
        const int first = std::max(0, (scroll - topPadding) / rowHeight);
        // The count is made signed before 1 is taken off: an empty list gives -1 and the loop
        // doesn't run, where an unsigned count would wrap round. One row beyond the view is
        // allowed for, and the clip hides it.
        const int last =
            std::min<int>(static_cast<int>(rows_.size()) - 1, (scroll + viewport()->height()) / rowHeight + 1);
        for (int i = first; i <= last; ++i) {
            paintRow(p, *rows_[static_cast<std::size_t>(i)], rowRect(static_cast<std::size_t>(i)),
                     hovering_ == static_cast<std::size_t>(i));
        }
        int y = topPadding + static_cast<int>(rows_.size()) * rowHeight - scroll;
        if (rows_.empty()) {
            p.setFont(Theme::Fonts::body());
            p.setPen(Theme::ink2());
            p.drawText(QRect(14, y + 14, viewport()->width() - 28, 18), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("Nothing over 1 MB in here"));
            y += 14 + 18 + 14;
        }
        if (focus->restCount >= 1) {
            p.setFont(Theme::Fonts::micro());
            p.setPen(Theme::ink3());
            p.drawText(QRect(14, y + 10, viewport()->width() - 28, 16), Qt::AlignLeft | Qt::AlignVCenter,
                       SpaceText::text(SpaceText::smallItems(*focus)));
        }
        p.restore();
    }
    // Drawn after the clip is lifted and over the rows, so the outline stays whole along the
    // edges.
    p.setPen(QPen(Theme::line(), 1));
    p.drawPath(shape);
    // With the keyboard: the row the keys act on, or the whole list while none is chosen.
    if (FocusRing::shown(*this)) {
        const auto selected = selectedIndex();
        if (selected)
            FocusRing::paint(p, QRectF(rowRect(*selected)), 6);
        else
            FocusRing::paint(p, QRectF(viewport()->rect()), 8);
    }
}

void FolderList::paintRow(QPainter& p, const SizeNode& node, const QRect& r, bool hovering)
{
    RemovalModel& removal = model_.removal();
    const bool inspected = model_.inspectedPath() && *model_.inspectedPath() == node.path;
    const auto& hovered = model_.hovered();
    // A row also lights up when its item is hovered elsewhere through the model, but the delete
    // button needs the pointer on the row itself.
    const bool lit = hovering || (hovered && hovered->path == node.path);
    if (inspected || lit) {
        QPainterPath bg;
        bg.addRoundedRect(QRectF(r), 6, 6);
        p.fillPath(bg, inspected ? Theme::accent.withOpacity(0.12) : Theme::panel2.withOpacity(0.7));
    }
    const QColor tint = StorageStyle::tint(node.category, node.isLocked)();
    const bool disabled = controlsDisabled(node);
    const bool selected = removal.isSelected(node.path);
    const bool covered = removal.selection().covering(node.path).has_value();
    // Disabled comes before selected, so a row covered by the delete list shows a filled box in
    // grey.
    const QColor boxColor = disabled ? Theme::ink3.withOpacity(0.4) : selected ? Theme::accent() : Theme::ink3();
    Glyph::paint(p, (selected || covered) ? "checkmark.square.fill" : "square", checkboxRect(r), boxColor);
    int x = r.left() + folderRowPadX + 16 + rowSpacing;
    Glyph::paint(p,
                 node.isLocked      ? "lock.fill"
                 : node.isDirectory ? "folder.fill"
                                    : "doc.fill",
                 QRectF(x, r.center().y() - 7, iconWidth, 14), tint);
    x += iconWidth + rowSpacing;

    // From the right: chevron, size, share bar, then (under the pointer) the delete button.
    int right = r.left() + r.width() - folderRowPadX;
    if (SpaceMapModel::opens(node)) Glyph::paint(p, "chevron.right", QRectF(chevronRect(r)), Theme::ink3());
    right -= chevronWidth + rowSpacing;
    p.setFont(Theme::Fonts::metaMono());
    p.setPen(Theme::ink2());
    const int size = sizeColumnWidth(r);
    p.drawText(QRect(right - size, r.top(), size, r.height()), Qt::AlignRight | Qt::AlignVCenter, sizeText(node));
    right -= size + rowSpacing;
    if (const int bar = shareBarWidth(r); bar > 0) {
        ShareBar::paint(p, QRectF(right - bar, r.top(), bar, r.height()),
                        static_cast<double>(node.bytes) / static_cast<double>(top_), tint);
    }
    // The delete button takes its place only while shown.
    const bool trash = hovering && !disabled;
    if (trash) Glyph::paint(p, "trash", QRectF(trashRect(r)), Theme::ink3());

    const int textWidth = this->textWidth(r, trash);
    const QFont body = Theme::Fonts::body();
    const QFontMetrics bm(body);
    const QFont micro = Theme::Fonts::micro();
    const QFontMetrics mm(micro);
    // Centres the name and the detail line as one block, with a gap of 2 between them.
    const int top = r.center().y() - (bm.height() + 2 + mm.height()) / 2;
    const bool tag = rebuildable(node);
    const int tagRoom = tag ? tagGap + tagWidth(mm) : 0;
    // The tag's room is set aside before the name is shortened, so the pill fits behind even the
    // longest name. Cutting in the middle keeps the file's ending readable.
    const QString name = bm.elidedText(SpaceText::displayName(node), Qt::ElideMiddle, std::max(0, textWidth - tagRoom));
    p.setFont(body);
    p.setPen(Theme::ink());
    p.drawText(QPoint(x, top + bm.ascent()), name);
    if (tag) {
        // Placed by the width of the shortened name, so the pill follows the text directly instead
        // of standing in a column.
        const QRectF pill(x + QFontMetricsF(body).horizontalAdvance(name) + tagGap,
                          top + (bm.height() - mm.height() - 3) / 2.0, tagRoom - tagGap, mm.height() + 3);
        QPainterPath path;
        path.addRoundedRect(pill, 5, 5);
        p.fillPath(path, Theme::accent.withOpacity(0.12));
        p.setFont(micro);
        p.setPen(Theme::accent());
        p.drawText(pill, Qt::AlignCenter, tagText());
    }
    p.setFont(micro);
    p.setPen(Theme::ink3());
    p.drawText(QPoint(x, top + bm.height() + 2 + mm.ascent()),
               mm.elidedText(SpaceText::text(detail(node)), Qt::ElideRight, textWidth));
}

// Moves the hover and passes it on as the arc with the same path, so other views of the model can
// light it up. A row without an arc still lights up here, but the model's hover is then empty.
void FolderList::hoverRow(std::optional<std::size_t> row)
{
    if (row == hovering_) return;
    if (hovering_ && *hovering_ < rows_.size()) {
        // Leaving: clear the hover only when it is still this row's.
        const auto& hovered = model_.hovered();
        if (hovered && hovered->path == rows_[*hovering_]->path) model_.setHovered(std::nullopt);
    }
    hovering_ = row;
    if (row && *row < rows_.size()) {
        std::optional<SunburstArc> arc;
        for (const SunburstArc& a : model_.arcs()) {
            if (a.kind == SunburstKind::node && a.path == rows_[*row]->path) {
                arc = a;
                break;
            }
        }
        model_.setHovered(arc);
    }
    viewport()->update();
}

void FolderList::mouseMoveEvent(QMouseEvent* event)
{
    hoverRow(spotAt(event->position().toPoint()).row);
    QAbstractScrollArea::mouseMoveEvent(event);
}

void FolderList::leaveEvent(QEvent* event)
{
    hoverRow(std::nullopt);
    QAbstractScrollArea::leaveEvent(event);
}

void FolderList::mouseReleaseEvent(QMouseEvent* event)
{
    // Other buttons do nothing here; the context menu arrives as its own event.
    if (event->button() != Qt::LeftButton) return;
    const Spot spot = spotAt(event->position().toPoint());
    if (!spot.row) return;
    const SizeNode node = *rows_[*spot.row];  // the rows change under what follows
    RemovalModel& removal = model_.removal();
    switch (spot.part) {
        case Part::checkbox:
            if (!controlsDisabled(node)) removal.toggle(node);
            return;
        case Part::trash:
            // Asked again because spotAt goes by place alone and doesn't know whether the button
            // was painted.
            if (!controlsDisabled(node)) removal.deleteNow(node);
            return;
        case Part::row:
            // A folder that opens becomes the focus; anything else the selected row.
            model_.open(node.path);
            return;
        case Part::none: return;
    }
}

// Steps the selection and stops at both ends: with 5 rows, +1 from row 4 stays at 4. With nothing
// selected, going down starts at the first row and going up at the last.
void FolderList::move(int step)
{
    if (rows_.empty()) return;
    const auto selected = selectedIndex();
    std::size_t target;
    if (selected) {
        // Signed, as going up from row 0 has to give -1 for the clamp rather than wrap to a huge
        // index.
        const long long next = static_cast<long long>(*selected) + step;
        target = static_cast<std::size_t>(std::clamp<long long>(next, 0, static_cast<long long>(rows_.size()) - 1));
    } else {
        target = step < 1 ? rows_.size() - 1 : 0;
    }
    select(target);
}

void FolderList::select(std::size_t row)
{
    if (row >= rows_.size()) return;
    // Copied because setting the inspected path sends signals, and the row must not be needed
    // after that.
    const std::string path = rows_[row]->path;
    model_.setInspectedPath(path);
    model_.refreshInspected();
    scrollTo(row);
}

void FolderList::revealSelected()
{
    if (const auto selected = selectedIndex()) scrollTo(*selected);
}

void FolderList::scrollTo(std::size_t row)
{
    // Only as far as needed to show the row.
    const int y = topPadding + static_cast<int>(row) * rowHeight;
    QScrollBar* bar = verticalScrollBar();
    if (y < bar->value())
        bar->setValue(y);
    else if (y + rowHeight > bar->value() + viewport()->height())
        bar->setValue(y + rowHeight - viewport()->height());
}

void FolderList::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const auto end = KeyboardInput::listEnd(*event);
    // Keys that move the selection show where the keyboard is, after a click too.
    if (event->key() == Qt::Key_Down || (event->key() == Qt::Key_Up && !ctrl) || end) FocusRing::keyboardMoved(*this);
    if (end) {
        if (!rows_.empty()) select(*end == KeyboardInput::ListEnd::first ? 0 : rows_.size() - 1);
        return;
    }
    const auto selected = selectedIndex();
    const SizeNode* node = selected ? rows_[*selected] : nullptr;
    switch (event->key()) {
        case Qt::Key_Down: return move(+1);
        case Qt::Key_Up:
            if (ctrl) return model_.zoomOut();
            return move(-1);
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Right:
            // The path is copied because opening a folder can rebuild the rows while the call
            // still uses it.
            if (node) model_.open(std::string(node->path));
            return;
        case Qt::Key_Left: return model_.zoomOut();
        case Qt::Key_Backspace:
        case Qt::Key_Delete: {
            if (!node) return;
            const SizeNode target(*node);  // the rows change under what follows
            RemovalModel& removal = model_.removal();
            removal.deleteNow(target);
            // An open confirmation means the deletion is under way. Otherwise a refusal, if there
            // is one, is passed on with its reason, so the key press doesn't go unanswered.
            if (removal.confirming()) return;
            if (const auto refusal = removal.refusal(target)) emit deleteRefused(target, refusal->reason);
            return;
        }
        case Qt::Key_Space:
            if (node) model_.removal().toggle(SizeNode(*node));
            return;
        default: QAbstractScrollArea::keyPressEvent(event);
    }
}

void FolderList::contextMenuEvent(QContextMenuEvent* event)
{
    // Asked by the keyboard (the Menu key, Shift+F10), the menu is the
    // selected row's, at that row; asked by the pointer, the row under it.
    const bool byKey = KeyboardInput::asksByKey(*event);
    const std::optional<std::size_t> row = byKey ? selectedIndex() : spotAt(event->pos()).row;
    if (!row) return;
    // Scrolls before the place is worked out, since rowRect follows the scroll position and the
    // selected row may be out of view.
    if (byKey) scrollTo(*row);
    const QPoint at = byKey ? KeyboardInput::menuPlace(*viewport(), rowRect(*row)) : event->globalPos();
    // A copy, as the menu runs its own event loop and the rows may be rebuilt while it is open.
    const SizeNode node = *rows_[*row];
    ContextMenu menu(this);
    ItemMenu::fill(menu, model_, node);
    menu.exec(at);
}

bool FolderList::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const Spot spot = spotAt(help->pos());
        QString text;
        if (spot.row) {
            const SizeNode& node = *rows_[*spot.row];
            RemovalModel& removal = model_.removal();
            if (spot.part == Part::checkbox) {
                // Being covered by the delete list is told first, ahead of a refusal, and names
                // the listed item that covers the row.
                if (auto covering = removal.selection().covering(node.path)) {
                    text = SpaceText::shown("Already in the delete list with " + covering->name);
                } else if (auto refusal = removal.refusal(node)) {
                    text = SpaceText::shown(refusal->reason);
                } else {
                    text = QStringLiteral("Add to delete list");
                }
            } else if (spot.part == Part::trash) {
                text = QStringLiteral("Delete");
            } else {
                text = SpaceText::text(SpaceText::explanation(node, model_.home()));
            }
        }
        // Over the padding or the footer there is no text, and a tooltip left from the last row is
        // taken away.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), SpaceText::tooltip(text), viewport());
        return true;
    }
    // The range is brought up to date before the event goes on to the base class, so what handles
    // the resize next already sees the new limits.
    if (event->type() == QEvent::Resize) updateScrollRange();
    return QAbstractScrollArea::viewportEvent(event);
}

}  // namespace lumetry

#include "moc_FolderList.cpp"

/*
 * Shows the item the space map has under inspection and lets the user act on it. refresh() builds
 * the whole content anew from the model: header, actions, what can be rebuilt, the children and
 * the biggest files. Clicks go to the model or its removal list, whose signals come back through
 * scheduleRefresh(), so no button changes the panel itself. Hovering is the exception: it repaints
 * the rows without a rebuild. Rows and handlers keep copies of nodes or paths, since the tree they
 * came from can change before they are used.
 */
#include "app/space/DetailsPanel.h"

#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "app/kit/Badge.h"
#include "app/kit/ContextMenu.h"
#include "app/kit/EmptyState.h"
#include "app/kit/FilledCompactButton.h"
#include "app/kit/FocusRing.h"
#include "app/kit/Glyph.h"
#include "app/kit/GlyphButton.h"
#include "app/kit/IdentifierText.h"
#include "app/kit/LinkButton.h"
#include "app/kit/MicroLabel.h"
#include "app/kit/SchemeSignal.h"
#include "app/kit/SecondaryCompactButton.h"
#include "app/kit/Theme.h"
#include "app/kit/ThemedLabel.h"
#include "app/kit/WrappingLabel.h"
#include "app/space/ItemMenu.h"
#include "app/space/ShareBar.h"
#include "app/space/SpaceMapModel.h"
#include "app/space/SpaceText.h"
#include "app/space/StorageStyle.h"
#include "core/base/Format.h"
#include "core/base/PathParts.h"
#include "core/storage/FileKind.h"

namespace lumetry {

namespace {

// A section with a hairline over its top edge.
class Section : public QWidget {
public:
    Section(bool rule, QWidget* parent = nullptr) : QWidget(parent), rule_(rule) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!rule_) return;
        QPainter p(this);
        p.fillRect(QRect(0, 0, width(), 1), Theme::line());
    }

private:
    bool rule_;
};

QLabel* microLabel(const QString& text, QWidget* parent) { return new MicroLabel(text, Theme::ink3, parent); }

// One warning sentence after an exclamation mark.
QHBoxLayout* warningRow(const QString& text, QWidget* parent)
{
    // The widgets get their parent here because a layout that isn't installed yet can't give them
    // one; the caller adds the row to a column of that same parent. The mark lets the mouse
    // through, so it can't be pressed.
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* mark = new GlyphButton("exclamationmark.circle", 11, Theme::ink2(), parent);
    mark->setEnabled(true);
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(mark, 0, Qt::AlignTop);
    row->addWidget(new WrappingLabel(text, Theme::Fonts::body(), Theme::ink2, parent), 1);
    return row;
}

QLabel* line(const QString& text, const QFont& font, const Theme::Color& color, QWidget* parent)
{
    return new ThemedLabel(text, font, color, parent);
}

// The vertical divider along the panel's leading edge.
class Divider : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Theme::line());
    }
};

// One row of "What's inside": hover-linked to the rings, click to open.
class InsideRow : public QWidget {
public:
    // The top value is the size of the biggest entry in the list and must not be 0, as the bar
    // divides by it; inside() sees to that. The menu is kept as a function and run at each
    // opening, so its entries are made then and not with the row.
    InsideRow(SpaceMapModel& model, SizeNode node, std::uint64_t top, std::function<void(ContextMenu&)> menu,
              QWidget* parent)
        : QWidget(parent), model_(model), node_(std::move(node)), top_(top), menu_(std::move(menu))
    {
        setObjectName(QStringLiteral("insideRow"));
        setFixedHeight(36);
        setAttribute(Qt::WA_Hover);
        // Reached by Tab, so the Menu key has a row to offer the menu of; a
        // click opens the item rather than taking the keyboard.
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(SpaceText::displayName(node_));
        setToolTip(SpaceText::tooltip(
            SpaceText::text(SpaceText::kind(node_) + " \u00b7 " + SpaceText::explanation(node_, model_.home()))));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The highlight follows the model's hovered arc and not the mouse, so pointing at the
        // item's ring lights up this row as well.
        const auto& hovered = model_.hovered();
        if (hovered && hovered->path == node_.path) {
            QPainterPath bg;
            bg.addRoundedRect(QRectF(rect()), 6, 6);
            p.fillPath(bg, Theme::panel2.withOpacity(0.7));
        }
        const QColor tint = StorageStyle::tint(node_.category, node_.isLocked)();
        const QRect inner = rect().adjusted(6, 5, -6, -5);
        const QFont body = Theme::Fonts::body();
        const QFontMetrics bm(body);
        const int lineH = bm.height();
        Glyph::paint(p,
                     node_.isLocked      ? "lock.fill"
                     : node_.isDirectory ? "folder.fill"
                                         : "doc.fill",
                     QRectF(inner.left(), inner.top() + (lineH - 12) / 2.0, 14, 12), tint);
        const QString size = node_.isLocked ? QStringLiteral("Locked") : SpaceText::text(Format::disk(node_.bytes));
        const QFont mono = Theme::Fonts::metaMono();
        const QFontMetrics mm(mono);
        // The size is measured first and set at the right edge; the name gets what is left after a
        // gap of 6. In a very narrow row that rest would be negative, hence the clamps to 0 below.
        const int sizeW = mm.horizontalAdvance(size);
        p.setFont(mono);
        p.setPen(Theme::ink2());
        p.drawText(QRect(inner.right() - sizeW, inner.top(), sizeW, lineH), Qt::AlignRight | Qt::AlignVCenter, size);
        p.setFont(body);
        p.setPen(Theme::ink());
        // The glyph's 14 and a gap of 7. The bar below starts at the same place, so it lines up
        // with the name.
        const int nameX = inner.left() + 21;
        p.drawText(QRect(nameX, inner.top(), std::max(0, inner.right() - sizeW - 6 - nameX), lineH),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   bm.elidedText(SpaceText::displayName(node_), Qt::ElideMiddle,
                                 std::max(0, inner.right() - sizeW - 6 - nameX)));
        // Measured against the biggest entry, not the folder: with 800 MB on top, a 200 MB item
        // fills a quarter of the bar and the first row all of it.
        ShareBar::paint(p, QRectF(nameX, inner.top() + lineH + 4, inner.right() - nameX, 4),
                        static_cast<double>(node_.bytes) / static_cast<double>(top_), tint);
        if (FocusRing::shown(*this)) FocusRing::paint(p, QRectF(rect()), 6);
    }
    void enterEvent(QEnterEvent*) override
    {
        // The model's hover is an arc, so the row looks up the one drawn for its path. With no
        // such arc the hover is set to nothing, which also clears what another row or ring left
        // behind, and this row then gets no highlight.
        std::optional<SunburstArc> arc;
        for (const SunburstArc& a : model_.arcs()) {
            if (a.kind == SunburstKind::node && a.path == node_.path) {
                arc = a;
                break;
            }
        }
        model_.setHovered(arc);
        update();
    }
    void leaveEvent(QEvent*) override
    {
        // Clears the hover just when it is still this row's own; if the pointer has already set
        // another item, that one stays.
        if (model_.hovered() && model_.hovered()->path == node_.path) model_.setHovered(std::nullopt);
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A press that is dragged off the row and released outside it opens nothing.
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
        const std::string path = node_.path;
        // Opening can lead to a rebuild that deletes this row, so it waits until the mouse event
        // is over. The timer hangs on the model and the path is a copy, so the item still opens
        // when the row is gone by then.
        QTimer::singleShot(0, &model_, [model = &model_, path] { model->open(path); });
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // A refresh may delete this row while the menu runs: nothing of it is used after exec.
        ContextMenu menu(this);
        menu_(menu);
        menu.exec(event->globalPos());
    }

private:
    SpaceMapModel& model_;
    SizeNode node_;
    std::uint64_t top_;
    std::function<void(ContextMenu&)> menu_;
};

// A row whose context menu is the item menu.
class MenuRow : public QWidget {
public:
    MenuRow(std::function<void(ContextMenu&)> menu, QWidget* parent) : QWidget(parent), menu_(std::move(menu)) {}

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // An empty function means no menu: rebuildRow() passes one for an item that isn't in the
        // scanned tree.
        if (!menu_) return;
        // As above: the row may be gone once exec returns.
        ContextMenu menu(this);
        menu_(menu);
        menu.exec(event->globalPos());
    }

private:
    std::function<void(ContextMenu&)> menu_;
};

}  // namespace

DetailsPanel::DetailsPanel(SpaceMapModel& model, QWidget* parent) : QScrollArea(parent), model_(model)
{
    setFixedWidth(panelWidth);
    setFrameShape(QFrame::NoFrame);
    // Tab goes to the buttons inside; a stop on the panel itself would show nothing.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel fills itself with the window colour, and the viewport and the content are kept
    // unfilled so that it shows through.
    setAutoFillBackground(true);
    applySurface();
    viewport()->setAutoFillBackground(false);
    // Opening one item may raise more than one of these; scheduleRefresh() turns them into a
    // single rebuild. The loop needs all three signals to have the same signature.
    for (auto signal : {&SpaceMapModel::rootChanged, &SpaceMapModel::focusChanged, &SpaceMapModel::inspectedChanged}) {
        connect(&model_, signal, this, &DetailsPanel::scheduleRefresh);
    }
    connect(&model_.removal(), &RemovalModel::selectionChanged, this, &DetailsPanel::scheduleRefresh);
    connect(&model_.removal(), &RemovalModel::noticeChanged, this, &DetailsPanel::scheduleRefresh);
    // Made current by the model, the item is shown from the top, where the notice is.
    connect(&model_, &SpaceMapModel::inspectedRevealed, this, [this] { verticalScrollBar()->setValue(0); });
    // A new hover repaints and doesn't rebuild: new rows under the pointer would get enter events
    // of their own and set the hover again.
    connect(&model_, &SpaceMapModel::hoveredChanged, this, [this] {
        if (widget()) widget()->update();
        for (QWidget* row : findChildren<QWidget*>()) row->update();
    });
    // Resolved colours live in the rebuilt rows: build them again for the new appearance.
    connect(&SchemeSignal::shared(), &SchemeSignal::schemeChanged, this, [this] {
        applySurface();
        refresh();
    });
    auto* divider = new Divider(this);
    // Far taller than a panel on screen and clipped to it, so the divider needs no resizing along
    // with the panel.
    divider->setGeometry(0, 0, 1, 10000);
    divider->raise();
    refresh();
}

// Says whether the rings are on screen. It matters to one section: without them, refresh() leaves
// out "What's inside" for the folder in focus.
void DetailsPanel::setShowsRings(bool showsRings)
{
    if (showsRings_ == showsRings) return;
    showsRings_ = showsRings;
    refresh();
}

void DetailsPanel::applySurface()
{
    // The fill is a palette entry: set again for each scheme, not only once.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::win());
    setPalette(palette);
}

// Waits for the next turn of the event loop for two reasons. A tick box or button in the panel
// changes the list from its own click, and a rebuild on the spot would delete it while that click
// is being handled. And several signals in a row then cost one rebuild. The timer tests pending_
// again because a direct refresh() in between has already done the work.
void DetailsPanel::scheduleRefresh()
{
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (pending_) refresh();
    });
}

// Builds the new content completely before it replaces the old, so the sections can read the model
// freely and the scroll position is still there to be kept. Pointers to widgets inside the content
// don't outlive a call.
void DetailsPanel::refresh()
{
    pending_ = false;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const SizeNode* inspected = model_.inspected();
    if (!inspected) {
        column->addWidget(new EmptyState("circle.dashed", QStringLiteral("Nothing scanned yet"),
                                         QStringLiteral("Scan your computer to see what takes the space."),
                                         Theme::accent, content));
    } else {
        // A copy, because the pointer leads into the model's data. The sections get it by
        // reference for the length of this call, so a handler that runs later has to copy it once
        // more.
        const SizeNode node = *inspected;
        column->addWidget(header(node));
        column->addWidget(actions(node));
        if (!model_.rebuild().isEmpty()) column->addWidget(rebuildSection(node, model_.rebuild()));
        // With the rings off, the folder in focus counts as listed already, so its children aren't
        // repeated here. Another inspected folder still gets the section.
        const bool focusInList = model_.focusPath() && *model_.focusPath() == node.path && !showsRings_;
        if (node.isDirectory && !focusInList) column->addWidget(inside(node));
        column->addWidget(files(node));
        column->addStretch(1);
    }
    // Read before setWidget(), which sends the bar back to the top. Ticking a file far down
    // therefore leaves the view where it was, and a reveal that has just scrolled to 0 stays at 0
    // through the rebuild that follows. A value beyond the new range is cut to it by the bar.
    const int scroll = verticalScrollBar() ? verticalScrollBar()->value() : 0;
    setWidget(content);  // the old content goes with it
    content->setAutoFillBackground(false);
    verticalScrollBar()->setValue(scroll);
    // Keeps the line above the viewport. Divider has no Q_OBJECT, so qobject_cast and findChild
    // couldn't tell it from other widgets; dynamic_cast can.
    for (QObject* child : children()) {
        if (auto* divider = dynamic_cast<Divider*>(child)) divider->raise();
    }
}

// What the item is, where it lies, and its size, with its share of the folder around it when there
// is one.
QWidget* DetailsPanel::header(const SizeNode& node)
{
    auto* box = new Section(false);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(6);
    const Theme::Color& tint = StorageStyle::tint(node.category, node.isLocked);
    column->addWidget(new Badge(SpaceText::text(SpaceText::kind(node)), tint,
                                StorageStyle::ground(node.category, node.isLocked), false, false, box));
    QLabel* name = new WrappingLabel(SpaceText::displayName(node), Theme::Fonts::heading(), Theme::ink, box);
    // Room for two lines of the name and 2 pixels over; a longer name is cut off there so that it
    // can't push the size out of view.
    name->setMaximumHeight(QFontMetrics(name->font()).lineSpacing() * 2 + 2);
    column->addWidget(name);
    column->addWidget(new IdentifierText(SpaceText::shown(PathParts::tilde(node.path, model_.home())),
                                         Theme::Fonts::metaMono(), Theme::ink3, Qt::ElideMiddle, false, std::nullopt,
                                         box));

    // The folder is looked up in the scanned tree, and when it isn't there the root stands in. For
    // the root itself that gives the item back, so the test on the paths below leaves out its
    // share: with /data scanned, /data/a/b is measured against /data/a, and /data against nothing.
    const SizeNode* parent = nullptr;
    if (model_.root()) {
        parent = model_.root()->node(std::string(PathParts::parent(node.path)));
        if (!parent) parent = &*model_.root();
    }
    const bool hasParent = parent && parent->path != node.path;
    auto* sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(6);
    sizeRow->setContentsMargins(0, 2, 0, 0);
    sizeRow->addWidget(line(node.isLocked ? QStringLiteral("Locked") : SpaceText::text(Format::disk(node.bytes)),
                            Theme::Fonts::title(), Theme::ink, box),
                       0, Qt::AlignBaseline);
    if (hasParent) {
        const std::string of = parent->path == model_.home() ? std::string("Home") : parent->name;
        sizeRow->addWidget(line(SpaceText::shown(SpaceText::share(node.bytes, parent->bytes) + " of " + of),
                                Theme::Fonts::body(), Theme::ink2, box),
                           0, Qt::AlignBaseline);
    }
    sizeRow->addStretch(1);
    column->addLayout(sizeRow);
    // An empty parent would mean dividing by 0, so the bar is left out; the text beside the size
    // stays.
    if (hasParent && parent->bytes != 0) {
        column->addWidget(
            new ShareBar(static_cast<double>(node.bytes) / static_cast<double>(parent->bytes), tint(), box));
    }
    QLabel* explanation = new WrappingLabel(SpaceText::text(SpaceText::explanation(node, model_.home())),
                                            Theme::Fonts::body(), Theme::ink2, box);
    explanation->setContentsMargins(0, 4, 0, 0);
    column->addWidget(explanation);
    column->addWidget(line(SpaceText::text(model_.lastUsedLine(node)), Theme::Fonts::micro(), Theme::ink3, box));
    return box;
}

// Gives "1 item", and the plural for other counts, 0 included: "0 items".
std::string DetailsPanel::itemCount(std::int64_t n) { return std::to_string(n) + (n == 1 ? " item" : " items"); }

// The reason is put in as a sentence of its own and gets its full stop here, so it has to come
// without one.
std::string DetailsPanel::cantDelete(const SizeNode& node, const std::string& reason)
{
    std::string text = "Lumetry won't delete this. " + reason + ".";
    if (node.isDirectory) {
        // One child that may be deleted is enough for the hint, so the search stops at the first.
        // It asks about direct children and doesn't look deeper.
        for (const SizeNode& child : node.children) {
            if (!model_.removal().refusal(child)) {
                text += " You can delete what's inside it.";
                break;
            }
        }
    }
    return text;
}

// The item falls into one of three cases, tested in this order: refused, with the reason; already
// going with a listed folder, with its name; or free, with its warnings and the two buttons. The
// notice above them and "Show in Folder" below don't depend on the case.
QWidget* DetailsPanel::actions(const SizeNode& node)
{
    RemovalModel& removal = model_.removal();
    auto* box = new Section(false);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 0, 16, 14);
    column->setSpacing(8);
    const QFont body = Theme::Fonts::body();
    // Why the last item ticked or deleted was left alone: this one, or the
    // folder that holds what took its place.
    const auto& notice = removal.notice();
    if (notice) column->addLayout(warningRow(SpaceText::shown(SpaceText::leftAlone(*notice)), box));
    if (auto refusal = removal.refusal(node)) {
        // While it is measured again the notice says it already.
        if (!notice || notice->path != node.path || notice->reason != refusal->reason) {
            column->addWidget(
                new WrappingLabel(SpaceText::shown(cantDelete(node, refusal->reason)), body, Theme::ink2, box));
        }
    } else if (auto covering = removal.selection().covering(node.path)) {
        // No buttons here, since the item goes along with the folder that covers it. This relies
        // on covering() not reporting an item that is listed itself: that one has to reach the
        // last branch to get "Remove from list".
        column->addWidget(new WrappingLabel(SpaceText::shown("Already in the delete list with " + covering->name), body,
                                            Theme::ink2, box));
    } else {
        for (const std::string& caution : removal.cautions(node))
            column->addLayout(warningRow(SpaceText::shown(caution), box));
        QAbstractButton* remove = new FilledCompactButton(QStringLiteral("Delete"), box);
        const bool listed = removal.isSelected(node.path);
        QAbstractButton* toggle = new SecondaryCompactButton(
            listed ? QStringLiteral("Remove from list") : QStringLiteral("Add to delete list"), box);
        // Both handlers copy the node, as the reference leads to a local of refresh() that is gone
        // by the time of a click. The new state of the buttons comes with the rebuild that
        // selectionChanged asks for.
        connect(remove, &QAbstractButton::clicked, this, [this, node] { model_.removal().deleteNow(node); });
        connect(toggle, &QAbstractButton::clicked, this, [this, node] { model_.removal().toggle(node); });
        // Side by side when they fit the panel, else stacked with "Delete" on top.
        const bool fits = remove->sizeHint().width() + 8 + toggle->sizeHint().width() <= panelWidth - 32;
        // The test above sets both widths and the gap of 8 against the panel less this column's
        // margins, 16 on either side. Changing the margins means changing the 32 as well.
        auto* buttons = new QBoxLayout(fits ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        buttons->setSpacing(8);
        buttons->addWidget(remove, 0, Qt::AlignLeft);
        buttons->addWidget(toggle, 0, Qt::AlignLeft);
        buttons->addStretch(1);
        column->addLayout(buttons);
    }
    QPushButton* show = new LinkButton(QStringLiteral("Show in Folder"), Theme::Fonts::badge(), Theme::accent, box);
    connect(show, &QPushButton::clicked, this, [path = node.path] { SpaceText::reveal(path); });
    column->addWidget(show, 0, Qt::AlignLeft);
    return box;
}

// Names the project just when that tells something new. Inspecting the one project itself gives
// the plain sentence, inspecting a folder above it gives "In" with the project's name and label,
// and three projects give "In 3 projects."
std::string DetailsPanel::rebuildIntro(const SizeNode& node, const RebuildPlan& plan)
{
    const std::string s = "Your code and its history stay. These come back when you build or install again.";
    if (plan.projects.size() == 1) {
        const ProjectSummary& project = plan.projects.front();
        if (project.path == node.path) return s;
        return "In " + project.name + " (" + project.label + "). " + s;
    }
    // Items that belong to no project would otherwise read "In 0 projects."
    if (plan.projects.empty()) return s;
    // One project and none are dealt with above, so the number is at least 2 and the plural is
    // right.
    return "In " + std::to_string(plan.projects.size()) + " projects. " + s;
}

// Two parts that may each be missing: build output with its total and a button for all of it, then
// the models, which that button leaves alone.
QWidget* DetailsPanel::rebuildSection(const SizeNode& node, const RebuildPlan& plan)
{
    RemovalModel& removal = model_.removal();
    auto* box = new Section(true);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    if (!plan.items.empty()) {
        auto* title = new QHBoxLayout;
        title->addWidget(microLabel(QStringLiteral("Can be rebuilt"), box));
        title->addStretch(1);
        title->addWidget(
            line(SpaceText::text(Format::disk(plan.totalBytes())), Theme::Fonts::metaMono(), Theme::ink2, box));
        column->addLayout(title);
        column->addWidget(
            new WrappingLabel(SpaceText::text(rebuildIntro(node, plan)), Theme::Fonts::micro(), Theme::ink2, box));
        // Shows the first eight in the plan's order. The line below calls the others smaller, so
        // the plan has to list its items biggest first: with 11 items there are 8 rows and "3
        // more, each smaller".
        for (std::size_t i = 0; i < plan.items.size() && i < 8; ++i)
            column->addWidget(rebuildRow(plan.items[i], node.path));
        if (plan.items.size() > 8) {
            column->addWidget(line(QString::number(plan.items.size() - 8) + QStringLiteral(" more, each smaller"),
                                   Theme::Fonts::micro(), Theme::ink3, box));
        }
        // Which items could still go on the list; worked out again when pressed.
        const auto addable = [this, items = plan.items] {
            std::vector<SizeNode> nodes;
            RemovalModel& r = model_.removal();
            for (const RebuildItem& item : items) {
                // Looked up by path in the tree as it is now, so an item that has left it since
                // the plan was made is skipped. Refused items, listed ones and those inside a
                // listed folder drop out too; adding them would do nothing new or be turned down.
                const SizeNode* found = model_.root() ? model_.root()->node(item.path) : nullptr;
                if (found && !r.refusal(*found) && !r.selection().contains(item.path) &&
                    !r.selection().covering(item.path)) {
                    nodes.push_back(*found);
                }
            }
            return nodes;
        };
        // Counts over the whole plan, the items past the eighth included. Of 11 items with 2
        // already listed the button reads "Add all 9 to the delete list"; with none left to add
        // there is no button. The number stays right because a changed selection rebuilds the
        // panel.
        const std::size_t count = addable().size();
        if (count >= 1) {
            QAbstractButton* all =
                new SecondaryCompactButton(count == 1 ? QStringLiteral("Add it to the delete list")
                                                      : QStringLiteral("Add all %1 to the delete list").arg(count),
                                           box);
            connect(all, &QAbstractButton::clicked, this, [this, addable] {
                // The loop runs over copies collected before the first add, so changes to the
                // selection during the loop don't disturb it.
                for (const SizeNode& n : addable()) model_.removal().add(n);
            });
            column->addSpacing(2);
            column->addWidget(all, 0, Qt::AlignLeft);
        }
    }
    if (!plan.models.empty()) {
        // The extra gap parts the two halves, so it is needed just when both are shown.
        if (!plan.items.empty()) column->addSpacing(8);
        column->addWidget(microLabel(QStringLiteral("AI models"), box));
        for (std::size_t i = 0; i < plan.models.size() && i < 5; ++i)
            column->addWidget(rebuildRow(plan.models[i], node.path));
    }
    (void)removal;
    return box;
}

// One item of the plan with its tick box, path, reason, size and buttons. The plan's item is not a
// tree node, so the row finds the node itself and has to cope without one: ticking and deleting
// are then off and there is no menu, while "Show it in the rings" stays.
QWidget* DetailsPanel::rebuildRow(const RebuildItem& item, const std::string& base)
{
    RemovalModel& removal = model_.removal();
    const SizeNode* found = model_.root() ? model_.root()->node(item.path) : nullptr;
    // Copied out of the tree, so that the menu and the handlers below don't hold a pointer into
    // it.
    const std::optional<SizeNode> node = found ? std::optional<SizeNode>(*found) : std::nullopt;
    const auto refusal = node ? removal.refusal(*node) : std::nullopt;
    const auto covering = removal.selection().covering(item.path);
    const bool disabled = !node || refusal || covering;
    // A covering folder comes before a refusal, because it also explains the tick in the box. The
    // text becomes the tooltip of both switched-off buttons; when it is empty they say what they
    // do.
    const QString reason = covering  ? SpaceText::shown("Already in the delete list with " + covering->name)
                           : refusal ? SpaceText::shown(refusal->reason)
                                     : QString();
    std::function<void(ContextMenu&)> menu;
    if (node) menu = [this, n = *node](ContextMenu& m) { fillItemMenu(m, n); };
    auto* row = new MenuRow(menu, nullptr);
    row->setObjectName(QStringLiteral("rebuildRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const bool selected = removal.isSelected(item.path);
    // An item inside a listed folder shows a tick, as it will go too, but a faded one that can't
    // be taken off here. An accent-coloured tick means the item is listed itself.
    auto* box = new GlyphButton((selected || covering) ? "checkmark.square.fill" : "square", 13,
                                disabled   ? Theme::ink3.withOpacity(0.5)
                                : selected ? Theme::accent()
                                           : Theme::ink3(),
                                row);
    box->setEnabled(!disabled);
    box->setToolTip(SpaceText::tooltip(reason.isEmpty() ? QStringLiteral("Add to delete list") : reason));
    if (node) connect(box, &QAbstractButton::clicked, this, [this, n = *node] { model_.removal().toggle(n); });
    layout->addWidget(box, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    // Cut at the head, since the end of the path tells apart items that share the same folders
    // above them.
    text->addWidget(new IdentifierText(SpaceText::shown(item.displayPath(base)), Theme::Fonts::body(), Theme::ink,
                                       Qt::ElideLeft, false, std::nullopt, row));
    text->addWidget(new WrappingLabel(SpaceText::shown(item.reason), Theme::Fonts::micro(), Theme::ink3, row));
    layout->addLayout(text, 1);
    layout->addSpacing(4);
    layout->addWidget(line(SpaceText::text(Format::disk(item.bytes)), Theme::Fonts::metaMono(), Theme::ink2, row), 0,
                      Qt::AlignTop);
    auto* trash = new GlyphButton("trash", 11, Theme::ink3(), row);
    trash->setEnabled(!disabled);
    trash->setToolTip(SpaceText::tooltip(reason.isEmpty() ? QStringLiteral("Delete") : reason));
    if (node) connect(trash, &QAbstractButton::clicked, this, [this, n = *node] { model_.removal().deleteNow(n); });
    layout->addWidget(trash, 0, Qt::AlignTop);
    auto* show = new GlyphButton("arrow.right.circle", 11, Theme::ink3(), row);
    show->setToolTip(QStringLiteral("Show it in the rings"));
    // Put off like the click on an "inside" row: opening may rebuild the panel and delete this
    // button, so the timer hangs on the model and carries its own copy of the path.
    connect(show, &QAbstractButton::clicked, this, [this, path = item.path] {
        QTimer::singleShot(0, &model_, [model = &model_, path] { model->open(path); });
    });
    layout->addWidget(show, 0, Qt::AlignTop);
    return row;
}

// Lists the children, biggest first, and accounts for what it doesn't list: a line for the entries
// past the fourteenth and one for the small items the node merely counts.
QWidget* DetailsPanel::inside(const SizeNode& node)
{
    auto* box = new Section(true);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(10, 12, 10, 12);
    column->setSpacing(2);
    // Pointers into node.children, good for this call; each row below is given a copy of its
    // entry.
    std::vector<const SizeNode*> entries;
    for (const SizeNode& child : node.children) entries.push_back(&child);
    // The name settles equal sizes, so entries of the same size keep their places from one rebuild
    // to the next.
    std::stable_sort(entries.begin(), entries.end(), [](const SizeNode* a, const SizeNode* b) {
        if (a->bytes != b->bytes) return a->bytes > b->bytes;
        return a->name < b->name;
    });
    // At least 1, because each row divides by it: a folder whose entries all have 0 bytes then
    // shows empty bars.
    const std::uint64_t top = entries.empty() ? 1 : std::max<std::uint64_t>(entries.front()->bytes, 1);
    auto* title = new QHBoxLayout;
    title->setContentsMargins(0, 0, 0, 6);
    title->addWidget(microLabel(QStringLiteral("What's inside"), box));
    title->addStretch(1);
    // The small items count as well: 20 entries and a restCount of 35 give "55 items".
    title->addWidget(line(SpaceText::text(itemCount(static_cast<std::int64_t>(entries.size()) + node.restCount)),
                          Theme::Fonts::micro(), Theme::ink3, box));
    column->addLayout(title);
    if (entries.empty()) {
        column->addWidget(line(QStringLiteral("Nothing over 1 MB in here"), Theme::Fonts::body(), Theme::ink2, box));
    }
    for (std::size_t i = 0; i < entries.size() && i < 14; ++i) {
        column->addWidget(new InsideRow(
            model_, *entries[i], top, [this, n = *entries[i]](ContextMenu& m) { fillItemMenu(m, n); }, box));
    }
    // The limit matches the 14 rows above: 15 entries give "1 more", 20 give "6 more". The sorting
    // is what makes "each smaller" hold, apart from equal sizes.
    if (entries.size() >= 15) {
        QLabel* more = line(QString::number(entries.size() - 14) + QStringLiteral(" more, each smaller"),
                            Theme::Fonts::micro(), Theme::ink3, box);
        more->setContentsMargins(0, 4, 0, 0);
        column->addWidget(more);
    }
    if (node.restCount >= 1) {
        QLabel* small =
            new WrappingLabel(SpaceText::text(SpaceText::smallItems(node)), Theme::Fonts::micro(), Theme::ink3, box);
        small->setContentsMargins(0, 4, 0, 0);
        column->addWidget(small);
    }
    return box;
}

// The files come from the model, which has gathered them already; the node here settles the title
// and the folder each file's place is told from.
QWidget* DetailsPanel::files(const SizeNode& node)
{
    auto* box = new Section(true);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    column->addWidget(microLabel(
        node.isDirectory ? QStringLiteral("Biggest files anywhere inside") : QStringLiteral("This file"), box));
    if (model_.biggestFiles().empty()) {
        column->addWidget(line(QStringLiteral("No files over 1 MB in here"), Theme::Fonts::body(), Theme::ink2, box));
    }
    for (const SizeNode& file : model_.biggestFiles()) column->addWidget(fileRow(file, node));
    return box;
}

// Like rebuildRow(), but the file comes as a full node, so there is no lookup, and the menu and
// handlers are there for each row.
QWidget* DetailsPanel::fileRow(const SizeNode& file, const SizeNode& folder)
{
    RemovalModel& removal = model_.removal();
    const auto covering = removal.selection().covering(file.path);
    const auto refusal = removal.refusal(file);
    // Either one switches off the tick box and the trash button. Showing the file in its folder
    // changes nothing and stays possible.
    const bool blocked = covering || refusal;
    const QString reason = covering  ? SpaceText::shown("Already in the delete list with " + covering->name)
                           : refusal ? SpaceText::shown(refusal->reason)
                                     : QString();
    auto* row = new MenuRow([this, file](ContextMenu& m) { fillItemMenu(m, file); }, nullptr);
    row->setObjectName(QStringLiteral("fileRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const bool selected = removal.isSelected(file.path);
    auto* box = new GlyphButton((selected || covering) ? "checkmark.square.fill" : "square", 13,
                                blocked    ? Theme::ink3.withOpacity(0.5)
                                : selected ? Theme::accent()
                                           : Theme::ink3(),
                                row);
    box->setEnabled(!blocked);
    box->setToolTip(SpaceText::tooltip(reason.isEmpty() ? QStringLiteral("Add to delete list") : reason));
    // Connected even when blocked: a disabled button doesn't react to the user's clicks. The
    // rebuild after a change of the selection makes the row anew with its new state.
    connect(box, &QAbstractButton::clicked, this, [this, file] { model_.removal().toggle(file); });
    layout->addWidget(box, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(new IdentifierText(SpaceText::shown(file.name), Theme::Fonts::body(), Theme::ink, Qt::ElideMiddle,
                                       false, std::nullopt, row));
    // The kind and "· in" keep their width; only the place gives way, cut at its head.
    auto* where = new QHBoxLayout;
    where->setSpacing(0);
    // The kind is worked out from the file's name alone.
    QLabel* kind =
        line(SpaceText::shown(FileKind::describe(file.name) + " \u00b7 in "), Theme::Fonts::micro(), Theme::ink3, row);
    kind->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    where->addWidget(kind);
    where->addWidget(new IdentifierText(SpaceText::shown(SpaceText::place(file, folder)), Theme::Fonts::micro(),
                                        Theme::ink3, Qt::ElideLeft, false, std::nullopt, row),
                     1);
    text->addLayout(where);
    layout->addLayout(text, 1);
    layout->addSpacing(4);
    layout->addWidget(line(SpaceText::text(Format::disk(file.bytes)), Theme::Fonts::metaMono(), Theme::ink2, row), 0,
                      Qt::AlignTop);
    auto* trash = new GlyphButton("trash", 11, Theme::ink3(), row);
    trash->setEnabled(!blocked);
    trash->setToolTip(SpaceText::tooltip(reason.isEmpty() ? QStringLiteral("Delete") : reason));
    connect(trash, &QAbstractButton::clicked, this, [this, file] { model_.removal().deleteNow(file); });
    layout->addWidget(trash, 0, Qt::AlignTop);
    auto* show = new GlyphButton("magnifyingglass", 11, Theme::ink3(), row);
    show->setToolTip(QStringLiteral("Show in Folder"));
    connect(show, &QAbstractButton::clicked, this, [path = file.path] { SpaceText::reveal(path); });
    layout->addWidget(show, 0, Qt::AlignTop);
    return row;
}

// The rows of all three lists get their menu here, so they offer the same entries for the same
// item. It runs when a menu opens, with the node the row was built from.
void DetailsPanel::fillItemMenu(ContextMenu& menu, const SizeNode& node) { ItemMenu::fill(menu, model_, node); }

}  // namespace lumetry

#include "moc_DetailsPanel.cpp"

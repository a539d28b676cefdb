/*
 * Builds the confirmation for the delete list and keeps it in step with the removal model. The
 * sheet's refresh() makes its whole content anew from the model's selection, at once for a new
 * colour scheme and on the next turn of the event loop for a changed selection. Its two buttons
 * act on the model: one ends the confirming state, the other starts the move. The dialog ties
 * closing and confirming together both ways: closing it tells the model, and a model that stops
 * confirming closes it. Both hold the model by reference, so it has to outlive them.
 */
#include "app/space/ConfirmMoveSheet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/kit/ConfirmSheet.h"
#include "app/kit/FocusRing.h"
#include "app/kit/GlyphButton.h"
#include "app/kit/IdentifierText.h"
#include "app/kit/KeyboardInput.h"
#include "app/kit/SchemeSignal.h"
#include "app/kit/Theme.h"
#include "app/kit/ThemedLabel.h"
#include "app/kit/WrappingLabel.h"
#include "app/space/RemovalModel.h"
#include "app/space/RemoveTray.h"
#include "app/space/SpaceText.h"

namespace lumetry {

namespace {

// One warning sentence after an exclamation mark, wrapped, never cut.
QWidget* cautionLine(const std::string& text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The mark gets a colour already resolved for the present scheme, so a scheme change needs the
    // row built again. Mouse events pass through it, as it is a picture here and not a button.
    auto* mark = new GlyphButton("exclamationmark.circle", 11, Theme::ink2(), row);
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(mark, 0, Qt::AlignTop);
    layout->addWidget(new WrappingLabel(SpaceText::shown(text), Theme::Fonts::body(), Theme::ink2, row), 1);
    return row;
}

// The listed items, scrolling when there are more than fit. With more to
// scroll to it is a Tab stop, and a ring around the items, in the margin
// kept for it beside the scroll bar, shows while it has the keyboard.
class SheetItemList : public QScrollArea {
public:
    static constexpr int ringMargin = 4;

    // The items must already have their layout and rows, since the height is measured here once
    // and then fixed; a changed list needs a new SheetItemList. The width is what the rows get to
    // wrap in.
    SheetItemList(QWidget* items, int width, QWidget* parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidget(items);
        viewport()->setAutoFillBackground(false);
        // Has to follow setWidget(), which turns the child's background fill on; left on, it would
        // hide the sheet's own colour behind the rows.
        items->setAutoFillBackground(false);
        auto* layout = items->layout();
        // Wrapped warnings make the height depend on the width, so the layout is asked for its
        // height at that width. Rows 120 high give a list of 120 with no margins and no Tab stop;
        // rows 181 high give 180, of which the two ring margins leave 172 for the viewport.
        layout->activate();
        const int whole = layout->hasHeightForWidth() ? layout->heightForWidth(width) : layout->sizeHint().height();
        const bool scrolls = whole > maxHeight;
        if (scrolls) {
            setViewportMargins(ringMargin, ringMargin, ringMargin, ringMargin);
            setFixedHeight(maxHeight);
        } else {
            setFixedHeight(whole);
        }
        setFocusPolicy(scrolls ? Qt::StrongFocus : Qt::NoFocus);
    }

protected:
    // Home and End go to the top and the bottom, as in any list; the arrows
    // and the page keys are the scroll area's own.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (const auto end = KeyboardInput::listEnd(*event)) {
            QScrollBar* bar = verticalScrollBar();
            bar->setValue(*end == KeyboardInput::ListEnd::first ? bar->minimum() : bar->maximum());
            return;
        }
        QScrollArea::keyPressEvent(event);
    }
    bool event(QEvent* e) override
    {
        const bool handled = QScrollArea::event(e);
        // The area outside the viewport is this widget's own to paint.
        if (e->type() == QEvent::Paint && FocusRing::shown(*this)) {
            QPainter p(this);
            // Widening the viewport by the margin set aside in the constructor gives the strip
            // around the rows. The items can't cover the ring there, as they are clipped to the
            // viewport.
            const QRect around = viewport()->geometry().adjusted(-ringMargin, -ringMargin, ringMargin, ringMargin);
            FocusRing::paint(p, QRectF(around), 6);
        }
        return handled;
    }

private:
    static constexpr int maxHeight = 180;
};

}  // namespace

ConfirmMoveSheet::ConfirmMoveSheet(RemovalModel& removal, QWidget* parent) : QWidget(parent), removal_(removal)
{
    setFixedWidth(sheetWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // A change may come from a click inside content_, and refresh() deletes that content, so it
    // waits until the handler has returned. One timer serves a whole burst of changes; pending_ is
    // tested again when it fires because a scheme change may have refreshed in between.
    connect(&removal_, &RemovalModel::selectionChanged, this, [this] {
        if (pending_) return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            if (pending_) refresh();
        });
    });
    connect(&SchemeSignal::shared(), &SchemeSignal::schemeChanged, this, &ConfirmMoveSheet::refresh);
    refresh();
}

// Nothing outside may keep a pointer into content_, as the old one is deleted here at once.
void ConfirmMoveSheet::refresh()
{
    pending_ = false;
    delete content_;
    content_ = new QWidget(this);
    layout()->addWidget(content_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    const RemovalSelection& list = removal_.selection();
    const auto count = static_cast<std::int64_t>(list.count());
    column->addWidget(
        new ThemedLabel(SpaceText::text("Delete " + std::to_string(count) + (count == 1 ? " item?" : " items?")),
                        Theme::Fonts::heading(), Theme::ink, content_));

    // Made without a parent: SheetItemList takes ownership of it through setWidget().
    auto* items = new QWidget;
    auto* itemsLayout = new QVBoxLayout(items);
    itemsLayout->setContentsMargins(0, 0, 0, 0);
    itemsLayout->setSpacing(6);
    for (const SizeNode& item : list.items) {
        auto* block = new QWidget(items);
        auto* b = new QVBoxLayout(block);
        b->setContentsMargins(0, 0, 0, 0);
        b->setSpacing(4);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new IdentifierText(SpaceText::shown(item.name), Theme::Fonts::body(), Theme::ink,
                                          Qt::ElideMiddle, false, std::nullopt, block),
                       1);
        row->addSpacing(8);
        row->addWidget(
            new ThemedLabel(SpaceText::text(item.sizeLabel()), Theme::Fonts::metaMono(), Theme::ink2, block));
        b->addLayout(row);
        for (const std::string& caution : removal_.cautions(item)) b->addWidget(cautionLine(caution, block));
        itemsLayout->addWidget(block);
    }
    // 420 less the column's margins of 20 on either side leaves 380 for the rows; this 40 has to
    // change with those margins.
    auto* scroll = new SheetItemList(items, sheetWidth - 40, content_);
    column->addWidget(scroll);

    column->addWidget(new ThemedLabel(SpaceText::text(summary(count, list.totalBytes())), Theme::Fonts::bodyStrong(),
                                      Theme::ink, content_));
    column->addWidget(new WrappingLabel(count == 1 ? QStringLiteral("It goes to the Trash, so you can put it back. "
                                                                    "Empty the Trash to free the space.")
                                                   : QStringLiteral("They go to the Trash, so you can put them back. "
                                                                    "Empty the Trash to free the space."),
                                        Theme::Fonts::body(), Theme::ink2, content_));
    column->addStretch(1);
    // Cancel ends the confirming state itself before it emits, so a sheet used without the dialog
    // ends it too. Delete leaves the closing to the model, whose confirmingChanged the dialog
    // listens to.
    column->addLayout(ConfirmSheet::buttonRow(
        QStringLiteral("Delete"),
        [this] {
            removal_.setConfirming(false);
            emit cancelled();
        },
        [this] { removal_.moveToTrash(); }, content_));
    // The new list may be taller or shorter, so the sheet takes its new size here, and the
    // dialog's fixed-size layout follows it.
    adjustSize();
}

void ConfirmMoveSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::win());
}

ConfirmMoveDialog::ConfirmMoveDialog(RemovalModel& removal, QWidget* parent)
    : QDialog(parent), sheet_(new ConfirmMoveSheet(removal, this))
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Delete"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(sheet_);
    // Escape closes like "Cancel"; any way of closing ends the confirmation.
    connect(sheet_, &ConfirmMoveSheet::cancelled, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, [&removal] { removal.setConfirming(false); });
    // Opened by a key, it shows at once where the keyboard is: on "Cancel".
    FocusRing::windowOpened(*this);
    // accept() just closes the dialog here: it runs because the confirmation has ended, however
    // that came about, so the result code doesn't say whether the user agreed to delete.
    connect(&removal, &RemovalModel::confirmingChanged, this, [this, &removal] {
        if (!removal.confirming()) accept();
    });
}

}  // namespace lumetry

#include "moc_ConfirmMoveSheet.cpp"

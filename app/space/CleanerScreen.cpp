/*
 * Shows the state of a CleanerModel as one of four stacked pages: progress, nothing to clean, the
 * plan as a list of groups, or blank. The widgets keep no selection of their own: a press calls
 * the model, and the model's signals come back to the screen. A change of plan, folds or "Show
 * all" rebuilds the list with its rows and footer, while a change of ticks or phase refreshes them
 * in place. The footer swaps its own content as the phase moves from selecting through cleaning to
 * the result, and carries the keyboard focus across. Showing the screen is what starts planning,
 * so a screen that is only built, a render or a sample doesn't scan.
 */
#include "app/space/CleanerScreen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

#include "app/kit/AuroraSurface.h"
#include "app/kit/Card.h"
#include "app/kit/EmptyState.h"
#include "app/kit/FilledCompactButton.h"
#include "app/kit/FocusRing.h"
#include "app/kit/GlyphButton.h"
#include "app/kit/Hairline.h"
#include "app/kit/LinkButton.h"
#include "app/kit/ReadableWidth.h"
#include "app/kit/SchemeSignal.h"
#include "app/kit/ScrollPanel.h"
#include "app/kit/SecondaryCompactButton.h"
#include "app/kit/Spinner.h"
#include "app/kit/TabStops.h"
#include "app/kit/Theme.h"
#include "app/kit/ThemedLabel.h"
#include "app/kit/WrappingLabel.h"
#include "app/section/SectionContext.h"
#include "app/space/CleanConfirmSheet.h"
#include "app/space/ShareBar.h"
#include "app/space/SpaceText.h"
#include "core/base/PathParts.h"
#include "probe/AppDataFolder.h"

namespace lumetry {

using PhaseKind = CleanerModel::Phase::Kind;

namespace {

ThemedLabel* label(const QString& text, const QFont& font, const Theme::Color& color, QWidget* parent)
{
    return new ThemedLabel(text, font, color, parent);
}

const char* checkboxSymbol(CleanTickState state)
{
    switch (state) {
        case CleanTickState::all: return "checkmark.square.fill";
        case CleanTickState::some: return "minus.square.fill";
        case CleanTickState::none: return "square";
    }
    // Reached only by a value outside the three states; without a default case the compiler can
    // warn when a state is added.
    return "square";
}

// Gives a resolved QColor rather than a Theme::Color, so it doesn't follow a change of appearance
// by itself: the rows have to run refresh() again to pick up the new colour.
QColor checkboxColor(CleanTickState state) { return state == CleanTickState::none ? Theme::ink3() : Theme::accent(); }

// The model decides what a press does; the box is never disabled.
GlyphButton* newCheckbox(CleanTickState state, QWidget* parent)
{
    auto* box = new GlyphButton(checkboxSymbol(state), 16, checkboxColor(state), parent);
    // A checkable button would flip itself on a press. This one changes its glyph only when
    // refresh() reads the model, so a press the model ignores leaves the box as it was.
    box->setCheckable(false);
    return box;
}

// Draws the line along the top edge that parts a group row or the footer from what lies above it
// in the card.
void hairline(QWidget& w)
{
    QPainter p(&w);
    Hairline::paint(p, w.rect(), Hairline::top);
}

}  // namespace

// ---------------------------------------------------------------------------
// Texts

std::string CleanerScreen::doneText(const CleanerModel::Summary& summary)
{
    // Goes by the count, not the bytes: items found already gone count as cleaned even if they
    // gave nothing back. Problems aren't mentioned here; the footer lists them below this
    // sentence.
    if (summary.cleaned == 0) return "Nothing was cleaned.";
    std::string text = "Freed " + SpaceText::amount(summary.freed) + ".";
    if (summary.trashed != 0) {
        // It opens a sentence: "Less than 1 MB is in the Trash".
        std::string trashed = SpaceText::amount(summary.trashed);
        // A digit passes through toupper unchanged, so "4 MB" stays as it is. The cast to unsigned
        // char is needed because toupper is undefined for a negative char.
        trashed[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(trashed[0])));
        text += " " + trashed + " is in the Trash; empty the Trash to free that space too.";
    }
    return text;
}

std::string CleanerScreen::explanationText(const CleanGroup& group)
{
    // The catalogue keeps its explanations without one; on screen the last
    // sentence ends as the first does.
    const std::string& text = group.explanation;
    // An empty explanation stays empty instead of becoming a lone full stop.
    if (text.empty() || text.ends_with('.')) return text;
    return text + ".";
}

// Builds up to two sentences from one list by running the same lambda twice, first for items in
// use and then for refused ones. One open item Foo and one refused item Bar give "Left alone
// because it's open: Foo. Left alone for safety: Bar (it holds ...)". The result has no closing
// full stop and is empty when nothing was skipped.
std::string CleanerScreen::skippedText(const std::vector<CleanSkip>& skipped, const CleanerModel& model)
{
    // Up to four names, then how many more; what the removal would refuse
    // with its reason, which starts a sentence of its own ("It holds ...").
    const auto list = [&](bool refused) {
        std::string text;
        std::size_t count = 0;
        for (const CleanSkip& skip : skipped) {
            if (skip.refused != refused) continue;
            // Keeps counting after the fourth name without adding text, so the tail can tell the
            // rest: six matches give four names and "and 2 more".
            if (++count > 4) continue;
            if (count > 1) text += ", ";
            text += model.displayName(skip.name);
            if (!refused) continue;
            std::string reason = skip.reason;
            // Inside the brackets the reason no longer starts a sentence. Only "It " and "It'" are
            // lowered, so a reason that opens with a name or an abbreviation keeps its capital.
            if (reason.starts_with("It ") || reason.starts_with("It'")) reason[0] = 'i';
            text += " (" + reason + ")";
        }
        if (count > 4) text += " and " + std::to_string(count - 4) + " more";
        return std::pair(text, count);
    };
    // Each call returns the text and the full count, not the number of names listed; the counts
    // decide between "it's" and "they're" and whether a sentence appears.
    const auto [open, inUse] = list(false);
    const auto [kept, refused] = list(true);
    std::string text;
    if (inUse > 0) text = std::string("Left alone because ") + (inUse == 1 ? "it's" : "they're") + " open: " + open;
    if (refused > 0) text += (text.empty() ? "" : ". ") + std::string("Left alone for safety: ") + kept;
    return text;
}

// Serves the empty page, where no group row is there to show its own skipped line. It walks the
// plan's whole list of groups rather than the visible ones, and passes on the refused items alone,
// so the sentence about open programs can't appear. The limit of four names then holds across the
// groups together.
std::string CleanerScreen::leftAloneText(const CleanPlan& plan, const CleanerModel& model)
{
    std::vector<CleanSkip> refused;
    for (const CleanGroupPlan& group : plan.groups)
        for (const CleanSkip& skip : group.skipped)
            if (skip.refused) refused.push_back(skip);
    return skippedText(refused, model);
}

// ---------------------------------------------------------------------------
// The name and short path on one line, each cut in the middle where both
// don't fit; the shorter keeps its whole width when it can.

class CleanerScreen::ItemRow::NameLine : public QWidget {
public:
    NameLine(const QString& name, const QString& path, QWidget* parent)
        : QWidget(parent), name_(name), path_(path), pathFont_(Theme::Fonts::microMono())
    {
        setFont(Theme::Fonts::body());
        // The layout may make the line narrower or wider than its text, so a long path can't widen
        // the row; paintEvent() cuts the texts to whatever width results.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Lets the pointer through to the row, which carries the tooltip with the uncut name and
        // path.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setTicked(bool ticked)
    {
        ticked_ = ticked;
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetrics n(font()), p(pathFont_);
        return {n.horizontalAdvance(name_) + gap + p.horizontalAdvance(path_), std::max(n.height(), p.height())};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    // Splits the width between the two texts. They are drawn whole if they fit together; otherwise
    // a text no wider than half the room keeps its width and the other gets the rest, and if both
    // are wider they share it evenly. With 200 pixels of room, a name of 60 and a path of 300, the
    // name gets 61 and the path is cut to 139; at 150 each, both are cut to 100.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QFontMetrics nm(font()), pm(pathFont_);
        QString name = name_, path = path_;
        const int nameWidth = nm.horizontalAdvance(name_), pathWidth = pm.horizontalAdvance(path_);
        // The gap is set aside first, and the clamp keeps the room from going negative when the
        // line is narrower than the gap.
        const int room = std::max(0, width() - gap);
        if (nameWidth + pathWidth > room) {
            const int half = room / 2;
            int nameRoom = half, pathRoom = room - half;
            // At most one of the two can fit its half here, since two that did would have fitted
            // together and not reached this branch. The extra pixel goes to the text that stays
            // whole.
            if (nameWidth <= half) {
                nameRoom = nameWidth + 1;
                pathRoom = room - nameRoom;
            } else if (pathWidth <= half) {
                pathRoom = pathWidth + 1;
                nameRoom = room - pathRoom;
            }
            // A text that fits its share is used as it is and doesn't go through the eliding at
            // all.
            name = nameWidth <= nameRoom ? name_ : nm.elidedText(name_, Qt::ElideMiddle, nameRoom);
            path = pathWidth <= pathRoom ? path_ : pm.elidedText(path_, Qt::ElideMiddle, pathRoom);
        }
        // Centres the name's ascent and descent in the height: at height 20, ascent 12 and descent
        // 4 the baseline is 14, which leaves 2 above and 2 below. The path is drawn on the same
        // baseline, so the two fonts line up.
        const int baseline = (height() + nm.ascent() - nm.descent()) / 2;
        p.setFont(font());
        // The colour is picked first and resolved by the call, at paint time, so a repaint is
        // enough to follow the appearance.
        p.setPen((ticked_ ? Theme::ink : Theme::ink3)());
        p.drawText(QPoint(0, baseline), name);
        p.setFont(pathFont_);
        p.setPen(Theme::ink3());
        // Measures the name as drawn, not the full one, so the path follows straight after a name
        // that was cut.
        p.drawText(QPoint(nm.horizontalAdvance(name) + gap, baseline), path);
    }

private:
    static constexpr int gap = 8;
    QString name_, path_;
    QFont pathFont_;
    bool ticked_ = true;
};

// ---------------------------------------------------------------------------
// Item row

CleanerScreen::ItemRow::ItemRow(CleanerModel& model, CleanItem item, std::uint64_t top, QWidget* parent)
    : QWidget(parent),
      model_(model),
      item_(std::move(item)),
      top_(top),
      name_(SpaceText::shown(model.displayName(item_.name))),
      path_(SpaceText::shown(PathParts::tilde(item_.path, model.home())))
{
    // The line cuts the name and the path to fit; hovering shows both whole,
    // and why a row of links gives back so little.
    QString tip = name_ + "\n" + SpaceText::shown(item_.path);
    if (const std::string linked = model_.linkedText(item_); !linked.empty()) tip += "\n" + SpaceText::shown(linked);
    // Rich text treats a newline as ordinary white space, so the lines are parted by break tags,
    // put in once SpaceText::tooltip() has returned its text.
    setToolTip(SpaceText::tooltip(tip).replace("\n", "<br>"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 5, 0, 5);
    row->setSpacing(10);
    checkbox_ = newCheckbox(CleanTickState::all, this);
    checkbox_->setAccessibleName(SpaceText::shown("Clean " + item_.name));
    connect(checkbox_, &QAbstractButton::clicked, this, [this] { model_.toggle(item_.id()); });
    row->addWidget(checkbox_);

    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    line_ = new NameLine(name_, path_, this);
    text->addWidget(line_);
    // Starts with no length and no colour; refresh() at the end of the constructor gives it both.
    bar_ = new ShareBar(0, QColor(), this);
    bar_->setMaximumWidth(260);
    // Beside a stretch, so the bar's limit doesn't narrow the name above it.
    auto* barRow = new QHBoxLayout;
    barRow->setSpacing(0);
    barRow->addWidget(bar_, 1);
    barRow->addStretch(0);
    text->addLayout(barRow);
    row->addLayout(text, 1);
    row->addSpacing(12);  // a spacer takes no layout spacing beside it

    size_ = label(SpaceText::text(SpaceText::amount(item_.bytes)), Theme::Fonts::metaMono(), Theme::ink2, this);
    // The figure keeps its full width, and the name line beside it gives way when the row gets
    // narrow.
    size_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(size_);
    show_ = new GlyphButton("magnifyingglass", 10, Theme::ink3(), this);
    show_->setToolTip(QStringLiteral("Show in Folder"));
    show_->setAccessibleName(QStringLiteral("Show in Folder"));
    connect(show_, &QAbstractButton::clicked, this, [path = item_.path] { SpaceText::reveal(path); });
    row->addWidget(show_);
    row->addSpacing(10 + 18);  // the width of a group's fold button, as in the header above
    refresh();
}

QString CleanerScreen::ItemRow::sizeText() const { return size_->text(); }

// Asks the model each time instead of keeping a copy, so a row built anew after a fold shows the
// same tick as the one it replaces.
bool CleanerScreen::ItemRow::ticked() const { return model_.ticked().contains(item_.id()); }

QAbstractButton* CleanerScreen::ItemRow::checkbox() const { return checkbox_; }

void CleanerScreen::ItemRow::refresh()
{
    const bool on = ticked();
    const CleanTickState state = on ? CleanTickState::all : CleanTickState::none;
    checkbox_->setGlyph(checkboxSymbol(state), checkboxColor(state));
    line_->setTicked(on);
    // Measured against the group's first item: 50 MB beside a first item of 200 MB fills a quarter
    // of the bar. GroupRow passes at least 1 as top_, so this doesn't divide by zero, and the
    // fraction stays within 1 as long as the first item is the largest.
    const double fraction = static_cast<double>(item_.bytes) / static_cast<double>(top_);
    bar_->set(fraction, on ? Theme::accent.withOpacity(0.7) : Theme::ink3.withOpacity(0.4));
    size_->setColor(on ? Theme::ink2 : Theme::ink3);
    // The glyph is the same as before; setting it again renews its resolved colour after a change
    // of appearance.
    show_->setGlyph("magnifyingglass", Theme::ink3());
}

// ---------------------------------------------------------------------------
// Group row

CleanerScreen::GroupRow::GroupRow(CleanerModel& model, CleanGroupPlan group, QWidget* parent)
    : QWidget(parent), model_(model), group_(std::move(group))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(18, 12, 18, 12);
    header->setSpacing(12);
    checkbox_ = newCheckbox(CleanTickState::all, this);
    checkbox_->setAccessibleName(SpaceText::text("Clean all " + group_.group.title));
    connect(checkbox_, &QAbstractButton::clicked, this, [this] { model_.toggleGroup(group_); });
    header->addWidget(checkbox_, 0, Qt::AlignTop);

    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    // What was set aside can make the counts long: they wrap rather than
    // widen the screen past a narrow window.
    titleLine->addWidget(label(SpaceText::text(group_.group.title), Theme::Fonts::rowTitle(), Theme::ink, this), 0,
                         Qt::AlignTop);
    titleLine->addWidget(
        new WrappingLabel(SpaceText::text("\u00b7 " + group_.detail()), Theme::Fonts::body(), Theme::ink2, this), 1);
    text->addLayout(titleLine);
    text->addWidget(
        new WrappingLabel(SpaceText::text(explanationText(group_.group)), Theme::Fonts::micro(), Theme::ink2, this));
    // The promise follows the group's action, the same value that tells whether a clean can be
    // undone from the Trash.
    text->addWidget(label(group_.group.action == CleanAction::trash
                              ? QStringLiteral("Moved to the Trash, so you can get it back.")
                              : QStringLiteral("Deleted for good. It rebuilds on its own."),
                          Theme::Fonts::micro(), Theme::ink3, this));
    // Left blank here, like the two size labels below; refresh() fills them and hides those with
    // nothing to say.
    shared_ = new WrappingLabel(QString(), Theme::Fonts::micro(), Theme::ink3, this);
    text->addWidget(shared_);
    header->addLayout(text, 1);
    header->addSpacing(12);

    auto* sizes = new QVBoxLayout;
    sizes->setSpacing(3);
    size_ = label(QString(), Theme::Fonts::bodyMono(), Theme::ink, this);
    size_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sizes->addWidget(size_, 0, Qt::AlignRight);
    of_ = label(QString(), Theme::Fonts::micro(), Theme::ink3, this);
    of_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sizes->addWidget(of_, 0, Qt::AlignRight);
    sizes->addStretch(1);
    header->addLayout(sizes);

    // Read once while building. A fold makes the screen rebuild its list, so a row doesn't have to
    // open or close its item list in place.
    const bool folded = model_.collapsed().contains(group_.id());
    // The frame holds the fold column at 18 pixels, the width item rows leave free at their end,
    // whatever size the button asks for. No layout manages the button, so it is centred by hand: a
    // hint of 14 by 12 puts it at 2, 3, and one wider than 18 gets a negative offset and is
    // clipped evenly on both sides.
    auto* foldFrame = new QWidget(this);
    foldFrame->setFixedSize(18, 18);
    fold_ = new GlyphButton(folded ? "chevron.right" : "chevron.down", 11, Theme::ink3(), foldFrame);
    fold_->setGeometry(QRect(QPoint(0, 0), fold_->sizeHint())
                           .translated((18 - fold_->sizeHint().width()) / 2, (18 - fold_->sizeHint().height()) / 2));
    fold_->setToolTip(folded ? QStringLiteral("Show what's inside") : QStringLiteral("Hide the list"));
    fold_->setAccessibleName(fold_->toolTip());
    connect(fold_, &QAbstractButton::clicked, this, [this] { model_.toggleCollapsed(group_.id()); });
    header->addWidget(foldFrame, 0, Qt::AlignTop);
    column->addLayout(header);

    // A folded group creates no item rows, link or skipped line, so refresh() has just the header
    // to update.
    if (!folded) {
        auto* list = new QVBoxLayout;
        list->setContentsMargins(46, 0, 18, 12);
        list->setSpacing(0);
        const bool all = model_.showingAll().contains(group_.id());
        // Limits the list to its first shownItems entries unless the user asked for the whole
        // list; the cast gives both branches the same type.
        const std::size_t shown =
            all || group_.items.size() <= shownItems ? group_.items.size() : static_cast<std::size_t>(shownItems);
        // The size that counts as a full bar. An empty list or a first item of 0 bytes gives 1
        // instead, because ItemRow divides by it.
        const std::uint64_t top = group_.items.empty() || group_.items[0].bytes == 0 ? 1 : group_.items[0].bytes;
        for (std::size_t i = 0; i < shown; ++i) {
            auto* item = new ItemRow(model_, group_.items[i], top, this);
            items_.push_back(item);
            list->addWidget(item);
        }
        // Goes by the group's size, not by how many rows are shown, so the link stays after "Show
        // all" and can offer "Show fewer".
        const bool long_ = group_.items.size() > shownItems;
        if (long_ || !group_.skipped.empty()) {
            auto* more = new QHBoxLayout;
            more->setContentsMargins(0, 6, 0, 0);
            more->setSpacing(12);
            if (long_) {
                showAll_ = new LinkButton(showAllText(), Theme::Fonts::badge(), Theme::accent, this);
                connect(showAll_, &QAbstractButton::clicked, this, [this] { model_.toggleShowingAll(group_.id()); });
                more->addWidget(showAll_);
            }
            if (!group_.skipped.empty()) {
                skipped_ = static_cast<ThemedLabel*>(
                    new WrappingLabel(skippedLine(), Theme::Fonts::micro(), Theme::ink3, this));
                // Two lines at most, so a long list of names and reasons doesn't push the groups
                // below far down.
                skipped_->setMaximumHeight(2 * QFontMetrics(skipped_->font()).lineSpacing());
                more->addWidget(skipped_, 1);
            } else {
                // With no skipped line to fill the row, the stretch keeps the link at the left.
                more->addStretch(1);
            }
            list->addLayout(more);
        }
        column->addLayout(list);
    }
    // Has to come last: it writes to the labels, buttons and item rows made above.
    refresh();
}

QAbstractButton* CleanerScreen::GroupRow::checkbox() const { return checkbox_; }
QAbstractButton* CleanerScreen::GroupRow::foldButton() const { return fold_; }

// A partly ticked group shows its ticked bytes with the whole beside it: 100 MB out of 300 MB
// reads "100 MB" and "of 300 MB". Fully ticked or not ticked at all, it shows "300 MB" alone, so
// an unticked group still tells what it could give back.
QString CleanerScreen::GroupRow::sizeText() const
{
    const bool some = group_.tickState(model_.ticked()) == CleanTickState::some;
    return SpaceText::text(SpaceText::amount(some ? group_.tickedBytes(model_.ticked()) : group_.bytes()));
}

QString CleanerScreen::GroupRow::ofText() const
{
    if (group_.tickState(model_.ticked()) != CleanTickState::some) return {};
    return SpaceText::text("of " + SpaceText::amount(group_.bytes()));
}

// Needs no update in place: the press changes the model's set, the screen rebuilds, and the new
// row asks for its text again.
QString CleanerScreen::GroupRow::showAllText() const
{
    if (group_.items.size() <= shownItems) return {};
    if (model_.showingAll().contains(group_.id())) return QStringLiteral("Show fewer");
    return SpaceText::text("Show all " + std::to_string(group_.items.size()));
}

QString CleanerScreen::GroupRow::skippedLine() const
{
    return group_.skipped.empty() ? QString() : SpaceText::shown(CleanerScreen::skippedText(group_.skipped, model_));
}

QString CleanerScreen::GroupRow::sharedLine() const { return SpaceText::shown(model_.sharedText(group_)); }

void CleanerScreen::GroupRow::refresh()
{
    const CleanTickState state = group_.tickState(model_.ticked());
    checkbox_->setGlyph(checkboxSymbol(state), checkboxColor(state));
    fold_->setGlyph(model_.collapsed().contains(group_.id()) ? "chevron.right" : "chevron.down", Theme::ink3());
    size_->setText(sizeText());
    of_->setText(ofText());
    // A hidden label takes no room in the layout, while an empty one that stayed visible would
    // leave a blank line.
    of_->setVisible(!of_->text().isEmpty());
    // Asked for again at each refresh because the explanation depends on which of the group's
    // items are ticked.
    shared_->setText(sharedLine());
    shared_->setVisible(!shared_->text().isEmpty());
    for (ItemRow* item : items_) item->refresh();
}

void CleanerScreen::GroupRow::paintEvent(QPaintEvent*) { hairline(*this); }

// ---------------------------------------------------------------------------
// Footer

CleanerScreen::Footer::Footer(CleanerModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    // Holds the current content widget, which refresh() swaps for another when the phase calls for
    // a different layout.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    refresh();
}

QString CleanerScreen::Footer::selectedText() const
{
    return SpaceText::text(SpaceText::amount(model_.totals().bytes()) + " selected");
}

QString CleanerScreen::Footer::buttonText() const
{
    return SpaceText::text("Clean up " + SpaceText::amount(model_.totals().bytes()));
}

// Either updates the texts of the present content or builds a new one. The order of the rebuild
// matters: note whether the keyboard is here, build and show the new content, move the focus, and
// only then hide the old.
void CleanerScreen::Footer::refresh()
{
    const PhaseKind kind = model_.phase().kind;
    // Phases with the same number share a layout. Idle, scanning and ready all give 0, so going
    // from scanning to ready keeps the widgets; cleaning gives 3 and done gives 4, so entering
    // either one rebuilds.
    const auto family = [](PhaseKind k) {
        return k == PhaseKind::idle || k == PhaseKind::scanning || k == PhaseKind::ready ? 0 : int(k);
    };
    // Done is left out of the shortcut because its lines come from the summary and have to be
    // built from the current one.
    if (built_ && family(kind) == family(builtFor_) && kind != PhaseKind::done) {
        // Only the selection changed.
        if (selected_) {
            selected_->setText(selectedText());
            button_->setText(buttonText());
            button_->setEnabled(model_.totals().items != 0);
            // The new amount can change the button's width, and the layout has to be told to
            // measure it again.
            button_->updateGeometry();
        }
        return;
    }
    built_ = true;
    builtFor_ = kind;
    // Both point into the content about to be dropped. The cleaning layout has neither, and the
    // checks in this method rely on null to tell that.
    selected_ = nullptr;
    button_ = nullptr;
    lines_.clear();
    // The keyboard stays with the footer through a clean, and lands on "Done".
    const bool keyboard = TabStops::holdsKeyboard(*this);
    // The old content stays visible until the focus has moved; hiding a widget that has the focus
    // makes Qt pass it to another one first.
    QWidget* old = content_;
    content_ = new QWidget(this);
    layout()->addWidget(content_);
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(18, 12, 18, 12);
    row->setSpacing(12);
    switch (kind) {
        case PhaseKind::idle:
        case PhaseKind::scanning:
        case PhaseKind::ready: {
            row->addStretch(1);
            selected_ = label(selectedText(), Theme::Fonts::micro(), Theme::ink2, content_);
            row->addWidget(selected_);
            button_ = new FilledCompactButton(buttonText(), content_);
            // With nothing ticked there is nothing to confirm, so the button is off; the shortcut
            // above keeps this in step as ticks change.
            button_->setEnabled(model_.totals().items != 0);
            // Only opens the confirmation; the clean itself starts from the sheet.
            connect(button_, &QAbstractButton::clicked, this, [this] { model_.askToConfirm(); });
            row->addWidget(button_);
            break;
        }
        case PhaseKind::cleaning:
            row->addWidget(new Spinner(14, content_));
            row->addWidget(label(QStringLiteral("Cleaning"), Theme::Fonts::body(), Theme::ink2, content_));
            row->addStretch(1);
            break;
        case PhaseKind::done: {
            const CleanerModel::Summary& summary = model_.phase().summary;
            auto* lines = new QVBoxLayout;
            lines->setSpacing(4);
            // The result comes first, then one line for each problem in the summary's order, with
            // the shown texts kept in lines_ as well.
            lines_.push_back(SpaceText::text(CleanerScreen::doneText(summary)));
            lines->addWidget(new WrappingLabel(lines_.back(), Theme::Fonts::bodyStrong(), Theme::ink, content_));
            for (const std::string& problem : summary.problems) {
                lines_.push_back(SpaceText::shown(problem));
                lines->addWidget(new WrappingLabel(lines_.back(), Theme::Fonts::micro(), Theme::ink2, content_));
            }
            row->addLayout(lines, 1);
            button_ = new SecondaryCompactButton(QStringLiteral("Done"), content_);
            connect(button_, &QAbstractButton::clicked, this, [this] { model_.startOver(); });
            row->addWidget(button_, 0, Qt::AlignVCenter);
            break;
        }
    }
    // Shown now, not when the layout gets round to it: a window activated
    // before then skips a hidden focus and gives the keyboard to its first stop.
    content_->show();
    if (keyboard) {
        (button_ && button_->isEnabled() ? button_ : static_cast<QWidget*>(this))->setFocus(Qt::OtherFocusReason);
        // The keyboard was handed to "Done", not moved by a click: show where it is.
        if (kind == PhaseKind::done && button_) FocusRing::keyboardMoved(*button_);
    }
    if (old) {
        // The old buttons may be the ones being pressed right now.
        old->hide();
        old->deleteLater();
    }
}

void CleanerScreen::Footer::paintEvent(QPaintEvent*) { hairline(*this); }

// ---------------------------------------------------------------------------
// Screen

CleanerScreen::CleanerScreen(CleanerModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    // Pages are added in the order of the Page values, because refreshPhase() uses the value as
    // the index: progress 0, empty 1, plan 2, nothing 3. A page inserted in between has to be
    // added in both places.
    pages_ = new QStackedLayout(this);

    auto* progress = new QWidget(this);
    auto* progressLayout = new QVBoxLayout(progress);
    progressLayout->setSpacing(12);
    progressLayout->addStretch(1);
    progressLayout->addWidget(new Spinner(28, progress), 0, Qt::AlignHCenter);
    progressLayout->addWidget(
        label(QStringLiteral("Looking through your caches and logs"), Theme::Fonts::body(), Theme::ink2, progress), 0,
        Qt::AlignHCenter);
    progressLayout->addStretch(1);
    pages_->addWidget(progress);

    empty_ = new EmptyState("sparkles", QStringLiteral("Nothing to clean"),
                            QStringLiteral("Your caches are already small, or the apps that use them are open."),
                            Theme::accent, this);
    // With nothing to tick, the page is the one stop Tab has here: the
    // keyboard that pressed "Done" stays on it, with its ring.
    empty_->setFocusPolicy(Qt::TabFocus);
    pages_->addWidget(empty_);

    scroll_ = new ScrollPanel(Qt::Vertical, true, false, Qt::AlignTop, this);
    pages_->addWidget(scroll_);
    // The blank page, for a phase past scanning that has no plan to show.
    pages_->addWidget(new QWidget(this));

    // Signals that change which rows exist rebuild the list; ticks and phase just refresh it,
    // which keeps the widgets, their focus and the scroll position.
    connect(&model_, &CleanerModel::planChanged, this, &CleanerScreen::rebuild);
    connect(&model_, &CleanerModel::collapsedChanged, this, &CleanerScreen::rebuild);
    connect(&model_, &CleanerModel::showingAllChanged, this, &CleanerScreen::rebuild);
    connect(&model_, &CleanerModel::tickedChanged, this, &CleanerScreen::refreshTicks);
    connect(&model_, &CleanerModel::phaseChanged, this, &CleanerScreen::refreshPhase);
    connect(&model_, &CleanerModel::confirmingChanged, this, &CleanerScreen::openSheet);
    // Resolved colours (checkboxes, bars) follow the appearance.
    connect(&SchemeSignal::shared(), &SchemeSignal::schemeChanged, this, &CleanerScreen::refreshTicks);
    // Draws the state the model already has, since a sample model is ready from the start and
    // needn't signal anything.
    rebuild();
}

void CleanerScreen::rebuild()
{
    // These plain pointers belong to the content being replaced, so they are dropped first;
    // refreshPhase() and refreshTicks() skip a null footer and an empty list.
    rows_.clear();
    footer_ = nullptr;
    if (!model_.plan()) {
        if (QWidget* old = scroll_->content()) old->hide();
        scroll_->setContent(nullptr);
        refreshPhase();
        return;
    }
    // Read before the content is replaced, because the scroll range changes with it.
    const int scrolled = scroll_->verticalScrollBar()->value();
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->addWidget(label(QStringLiteral("Quick clean"), Theme::Fonts::title(), Theme::ink, column), 0,
                      Qt::AlignBottom);
    header->addStretch(1);
    header->addWidget(
        label(QStringLiteral("Nothing happens until you confirm"), Theme::Fonts::micro(), Theme::ink3, column), 0,
        Qt::AlignBottom);
    layout->addLayout(header);

    auto* card = new Card(0, Theme::bar, column);
    card->layout()->setSpacing(0);
    // Takes the visible groups alone; when there are none, refreshPhase() shows the empty page in
    // place of this list.
    for (const CleanGroupPlan& group : model_.plan()->visibleGroups()) {
        auto* row = new GroupRow(model_, group, card);
        rows_.push_back(row);
        card->layout()->addWidget(row);
    }
    // The footer is the card's last row, so it is made anew with the list and takes its state from
    // the model's phase.
    footer_ = new Footer(model_, card);
    card->layout()->addWidget(footer_);
    layout->addWidget(card);
    layout->addStretch(1);

    if (QWidget* old = scroll_->content()) old->hide();
    scroll_->setContent(readableWidth(column, contentWidth));
    // A fold or "Show all" keeps the place the user was looking at, once the new content is laid out.
    if (scrolled > 0) {
        // A zero timer waits for the event loop, when the new content can have its height. The
        // scroll bar clamps the value, so a place at 400 in a list that now ends at 250 lands on
        // 250. The timer is tied to scroll_ and the bar is held weakly, in case either goes first.
        QTimer::singleShot(0, scroll_, [bar = QPointer<QScrollBar>(scroll_->verticalScrollBar()), scrolled] {
            if (bar) bar->setValue(scrolled);
        });
    }
    // Comes after the content is set because the choice of page depends on the plan and also
    // updates the footer just made.
    refreshPhase();
}

void CleanerScreen::refreshTicks()
{
    for (GroupRow* row : rows_) row->refresh();
    if (footer_) footer_->refresh();
}

// Picks the page by the first rule that fits. Idle and scanning show progress even if a plan is
// still held. A plan without visible groups gives the empty page only while ready or cleaning;
// once done it shows the plan page, since the result is in that page's footer.
void CleanerScreen::refreshPhase()
{
    const PhaseKind kind = model_.phase().kind;
    const auto& plan = model_.plan();
    if (kind == PhaseKind::idle || kind == PhaseKind::scanning)
        page_ = Page::progress;
    else if ((kind == PhaseKind::ready || kind == PhaseKind::cleaning) && plan && plan->visibleGroups().empty())
        page_ = Page::empty;
    else if (plan)
        page_ = Page::plan;
    else
        page_ = Page::nothing;
    // The empty page is chosen only when there is a plan, so the dereference holds; on the other
    // pages the detail is cleared.
    empty_->setDetail(page_ == Page::empty ? SpaceText::shown(leftAloneText(*plan, model_)) : QString());
    pages_->setCurrentIndex(static_cast<int>(page_));
    if (footer_) footer_->refresh();
}

void CleanerScreen::openSheet()
{
    // The signal comes for closing as well as opening, and just the opening needs a sheet.
    if (!model_.confirming() || renderOnly_) return;
    auto* dialog = new CleanConfirmDialog(model_, this);
    // open() returns at once and the dialog outlives this method, so it deletes itself when
    // closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Confirmed, the clean starts and the keyboard comes back to its progress
    // and result, as it would to the button that opened the sheet.
    connect(&model_, &CleanerModel::phaseChanged, dialog, [this] {
        // The screen connected refreshPhase() to this signal earlier, and slots run in the order
        // they were connected, so the footer already shows the progress here. The footer then
        // holds the focus, which its refresh() passes on to "Done". The dialog is the connection's
        // context, so this ends with it.
        if (model_.phase().kind == PhaseKind::cleaning && footer_) footer_->setFocus(Qt::OtherFocusReason);
    });
    dialog->open();
}

// Planning starts here rather than in the constructor, so a section nobody opens costs no scan.
// With a plan at hand, or one being made, showing the screen again does nothing more.
void CleanerScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (renderOnly_ || model_.isFixture()) return;
    // Coming back to the section keeps the plan; a window closed and opened
    // again starts afresh, as a new window's model would.
    if (window() != this && window() != window_) {
        // The filter moves along when the screen ends up in another window, so the closing of the
        // earlier one no longer counts.
        if (window_) window_->removeEventFilter(this);
        window_ = window();
        window_->installEventFilter(this);
    }
    // During a clean the mark is kept rather than cleared, so the running clean and its result
    // stay and the fresh start waits for a later show. The return matters because renew() already
    // plans.
    if (windowClosed_ && model_.phase().kind != PhaseKind::cleaning) {
        windowClosed_ = false;
        model_.renew();
        return;
    }
    if (!model_.plan() && model_.phase().kind == PhaseKind::idle) model_.scan();
}

// Notes that the window was closed, for showEvent() to act on. Switching sections hides this
// screen but not the window, so it doesn't set the mark. The event is passed on, not swallowed.
bool CleanerScreen::eventFilter(QObject* watched, QEvent* event)
{
    // A minimised window hides spontaneously and keeps its plan.
    if (watched == window_ && event->type() == QEvent::Hide && !event->spontaneous()) windowClosed_ = true;
    return QWidget::eventFilter(watched, event);
}

void CleanerScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    AuroraSurface::paint(p, rect());
}

CleanerScreen* CleanerScreen::forWindow(const SectionContext& context)
{
    // Made without a parent because the screen needs the model in its constructor; setParent()
    // below hands over the ownership. Without a history or a shell in the context, the clean logs
    // nothing or reports its removals to no one.
    auto* model = new CleanerModel(AppDataFolder::userHome());
    if (context.history) model->setCleanLogger(CleanerModel::historyLogger(context.history));
    if (context.shell) model->setRemovedHandler(CleanerModel::removalsTo(context.shell));
    auto* screen = new CleanerScreen(*model);
    model->setParent(screen);  // the model lives as long as the window's screen
    // Has to be set before the screen is first shown, as showEvent() would otherwise start a scan
    // of the home folder for a mere render.
    screen->setRenderOnly(context.renderOnly);
    return screen;
}

}  // namespace lumetry

#include "moc_CleanerScreen.cpp"

/*
 * Builds one child widget from the removal model's state: the list while idle, a spinner line
 * while running, the results once done, and none for an empty idle list. The model's signals only
 * schedule a refresh, which later throws the old child away and builds a new one from the state as
 * it is by then. The buttons go the other way: they call the model, and its signals bring the next
 * refresh. The wording helpers keep no state and work from their arguments alone.
 */
#include "app/space/RemoveTray.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "app/kit/FilledCompactButton.h"
#include "app/kit/FocusRing.h"
#include "app/kit/LinkButton.h"
#include "app/kit/SchemeSignal.h"
#include "app/kit/SecondaryCompactButton.h"
#include "app/kit/Spinner.h"
#include "app/kit/TabStops.h"
#include "app/kit/Theme.h"
#include "app/kit/ThemedLabel.h"
#include "app/kit/WrappingLabel.h"
#include "app/space/RemovalList.h"
#include "app/space/RemovalModel.h"
#include "app/space/SpaceText.h"
#include "core/base/Format.h"
#include "core/base/PathParts.h"

namespace lumetry {

namespace {

// Only exactly 1 is singular, so a count of 0 reads "items".
std::string items(std::int64_t n) { return n == 1 ? "item" : "items"; }
}  // namespace

std::string summary(std::int64_t count, std::uint64_t bytes)
{
    return std::to_string(count) + " " + items(count) + ", " + Format::disk(bytes);
}

std::string RemoveTray::headline(const std::vector<TrashResult>& results)
{
    // The same two outcomes count here as in the model's finish(), so the headline agrees with
    // what it logs. One item moved, one already gone and one refused give "Deleted 1 item", with
    // the moved item's bytes alone.
    std::int64_t removed = 0;
    std::uint64_t bytes = 0;
    for (const TrashResult& r : results) {
        if (r.outcome.kind == TrashResult::Outcome::Kind::moved ||
            r.outcome.kind == TrashResult::Outcome::Kind::deleted) {
            ++removed;
            bytes += r.bytes;
        }
    }
    if (removed == 0) return "Nothing was deleted.";
    return "Deleted " + std::to_string(removed) + " " + items(removed) + ". " + Format::disk(bytes) +
           " is in the Trash; empty the Trash to free the space.";
}

std::vector<std::string> RemoveTray::problemLines(const std::vector<TrashResult>& results)
{
    using Kind = TrashResult::Outcome::Kind;
    std::vector<std::string> lines;
    // Two passes put the items already gone first, whatever their place in the list: refused A
    // followed by gone B gives B's line, then A's.
    for (const TrashResult& r : results) {
        if (r.outcome.kind == Kind::alreadyGone)
            lines.push_back(std::string(PathParts::fileName(r.path)) + " was already gone.");
    }
    for (const TrashResult& r : results) {
        if (r.outcome.kind == Kind::refused || r.outcome.kind == Kind::failed) {
            lines.push_back(SpaceText::notDeleted(r.path, r.outcome.text));
        }
    }
    return lines;
}

RemoveTray::RemoveTray(RemovalModel& removal, QWidget* parent) : QWidget(parent), removal_(removal)
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(18, 12, 18, 12);
    connect(&removal_, &RemovalModel::selectionChanged, this, &RemoveTray::scheduleRefresh);
    connect(&removal_, &RemovalModel::phaseChanged, this, &RemoveTray::scheduleRefresh);
    connect(&SchemeSignal::shared(), &SchemeSignal::schemeChanged, this, &RemoveTray::refresh);
    // The model may already hold a list or results; with neither, this first pass hides the tray.
    refresh();
}

void RemoveTray::scheduleRefresh()
{
    // One act can emit several signals: dismissing the results changes the phase and then the
    // selection. They share one rebuild.
    if (pending_) return;
    pending_ = true;
    // Waits for the event loop because a signal can come from a click on a button inside content_,
    // and rebuilding at once would delete that button during its own handler. With the tray as
    // context, the call is dropped if the tray goes first.
    QTimer::singleShot(0, this, [this] {
        // A direct refresh() in the meantime has already cleared the flag, and nothing is left to
        // do.
        if (pending_) refresh();
    });
}

void RemoveTray::refresh()
{
    pending_ = false;
    // The list is built anew: the keyboard stays on it, at the same row.
    const auto* had = content_ ? content_->findChild<RemovalList*>() : nullptr;
    const int keyboardRow = had && had->hasFocus() ? had->currentRow() : -1;
    // A confirmed removal leaves the keyboard with the tray, and on "Done"
    // once the results are in.
    const bool keyboard = TabStops::holdsKeyboard(*this);
    // Where the keyboard was must be read before this, as the focused widget may die here. done_
    // lives inside content_, so it is reset too and never dangles.
    delete content_;
    content_ = nullptr;
    done_ = nullptr;
    using Kind = RemovalModel::Phase::Kind;
    switch (removal_.phase().kind) {
        case Kind::idle: content_ = removal_.selection().isEmpty() ? nullptr : listView(); break;
        case Kind::running: content_ = progressView(); break;
        case Kind::done: content_ = resultsView(); break;
    }
    if (content_) {
        layout_->addWidget(content_);
        // Shown now, not when the layout gets round to it: a window activated
        // before then skips a hidden focus and gives the keyboard to its first stop.
        content_->show();
    }
    setVisible(content_ != nullptr);
    // While running there is no done_, so the tray itself takes the focus. An idle list rebuilt
    // with the keyboard on one of its buttons matches none of these branches.
    if (auto* list = content_ ? content_->findChild<RemovalList*>() : nullptr; list && keyboardRow >= 0) {
        list->setCurrentRow(keyboardRow);
        list->setFocus(Qt::OtherFocusReason);
    } else if (keyboard && content_ && removal_.phase().kind != Kind::idle) {
        (done_ ? static_cast<QWidget*>(done_) : this)->setFocus(Qt::OtherFocusReason);
        // The keyboard was handed here, not moved by a click: show where it is.
        if (done_) FocusRing::keyboardMoved(*done_);
    } else if (keyboard && !content_) {
        emit keyboardLeft();
    }
}

QWidget* RemoveTray::listView()
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const RemovalSelection& list = removal_.selection();
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new ThemedLabel(
        SpaceText::text("To delete: " + summary(static_cast<std::int64_t>(list.count()), list.totalBytes())),
        Theme::Fonts::bodyStrong(), Theme::ink, box));
    header->addStretch(1);
    QPushButton* clear = new LinkButton(QStringLiteral("Clear list"), Theme::Fonts::badge(), Theme::accent, box);
    connect(clear, &QPushButton::clicked, this, [this] { removal_.clearList(); });
    header->addWidget(clear);
    const auto count = static_cast<std::int64_t>(list.count());
    QAbstractButton* remove =
        new FilledCompactButton(SpaceText::text("Delete " + std::to_string(count) + " " + items(count)), box);
    // The rebuild is deferred, so this button can outlive the state it was made for.
    // setConfirming() checks neither phase nor list, hence the test here.
    connect(remove, &QAbstractButton::clicked, this, [this] {
        if (removal_.phase().kind == RemovalModel::Phase::Kind::idle && !removal_.selection().isEmpty()) {
            removal_.setConfirming(true);
        }
    });
    header->addWidget(remove);
    column->addLayout(header);

    column->addWidget(new RemovalList(removal_, list.items, box));
    return box;
}

QWidget* RemoveTray::progressView()
{
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new Spinner(14, box));
    row->addWidget(new ThemedLabel(QStringLiteral("Deleting"), Theme::Fonts::body(), Theme::ink2, box));
    row->addStretch(1);
    return box;
}

QWidget* RemoveTray::resultsView()
{
    // Refers into the model's phase, which the next phase change replaces: use it only while
    // building, never in a handler kept for later.
    const auto& results = removal_.phase().results;
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->addWidget(new WrappingLabel(SpaceText::text(headline(results)), Theme::Fonts::bodyStrong(), Theme::ink, box),
                   1);
    done_ = new SecondaryCompactButton(QStringLiteral("Done"), box);
    // Dismissing also clears the list, so items that were refused or failed leave it along with
    // their lines.
    connect(done_, &QAbstractButton::clicked, this, [this] { removal_.dismissResults(); });
    top->addWidget(done_);
    column->addLayout(top);
    for (const std::string& line : problemLines(results)) {
        QLabel* label = new WrappingLabel(SpaceText::shown(line), Theme::Fonts::body(), Theme::ink2, box);
        // Caps each problem at two text lines: a line spacing of 17 gives 17 * 2 + 2 = 36 pixels.
        label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * 2 + 2);
        column->addWidget(label);
    }
    return box;
}

void RemoveTray::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::bar());
    // Drawn after the bar, which would otherwise cover this one-pixel top edge.
    p.fillRect(QRect(0, 0, width(), 1), Theme::line());
}

}  // namespace lumetry

#include "moc_RemoveTray.cpp"

/*
 * Builds the confirmation of a quick clean and the dialog around it. The sheet discards its
 * content and builds it anew from the model whenever the ticks, the plan or the colour scheme
 * change, so its texts and its widgets come from the same state. Its buttons act on the model:
 * cancelling clears the confirming flag, and cleaning calls clean(), which clears the flag itself.
 * The dialog closes when that flag drops, and closing it clears the flag in turn.
 */
#include "app/space/CleanConfirmSheet.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/kit/ConfirmSheet.h"
#include "app/kit/FocusRing.h"
#include "app/kit/SchemeSignal.h"
#include "app/kit/Theme.h"
#include "app/kit/ThemedLabel.h"
#include "app/kit/WrappingLabel.h"
#include "app/space/CleanerModel.h"
#include "app/space/SpaceText.h"

namespace lumetry {

CleanConfirmSheet::CleanConfirmSheet(CleanerModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    setFixedWidth(sheetWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    connect(&model_, &CleanerModel::tickedChanged, this, &CleanConfirmSheet::refresh);
    connect(&model_, &CleanerModel::planChanged, this, &CleanConfirmSheet::refresh);
    connect(&SchemeSignal::shared(), &SchemeSignal::schemeChanged, this, &CleanConfirmSheet::refresh);
    refresh();
}

void CleanConfirmSheet::refresh()
{
    // deleteLater() waits for the event loop, so the old content is hidden now and doesn't show
    // beside the new one until then.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    layout()->addWidget(content_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    const CleanTotals totals = model_.totals();
    title_ = SpaceText::text("Clean up " + SpaceText::amount(totals.bytes()) + "?");
    column->addWidget(new ThemedLabel(title_, Theme::Fonts::heading(), Theme::ink, content_));

    groupLines_.clear();
    auto* groups = new QVBoxLayout;
    groups->setSpacing(6);
    // Without a plan the totals are zero, so the sheet has a title and buttons but no group lines
    // or sentences.
    if (const auto& plan = model_.plan()) {
        for (const CleanGroupPlan& group : plan->visibleGroups()) {
            if (group.tickState(model_.ticked()) == CleanTickState::none) continue;
            std::int64_t count = 0;
            // Counts the ticked items, not the group's size: 3 ticked out of 40 reads "3 items, ".
            for (const CleanItem& item : group.items) count += model_.ticked().contains(item.id()) ? 1 : 0;
            const std::string what = std::to_string(count) + (count == 1 ? " item, " : " items, ") +
                                     (group.group.action == CleanAction::delete_ ? "deleted" : "to the Trash");
            const std::string size = SpaceText::amount(group.tickedBytes(model_.ticked()));
            // The tabs keep title, action and size apart within one string, while the labels below
            // show the same three parts side by side.
            groupLines_.push_back(SpaceText::text(group.group.title + "\t" + what + "\t" + size));
            auto* line = new QHBoxLayout;
            line->setSpacing(8);
            line->addWidget(
                new ThemedLabel(SpaceText::text(group.group.title), Theme::Fonts::body(), Theme::ink, content_));
            line->addWidget(new ThemedLabel(SpaceText::text(what), Theme::Fonts::micro(), Theme::ink3, content_));
            line->addStretch(1);
            line->addWidget(new ThemedLabel(SpaceText::text(size), Theme::Fonts::metaMono(), Theme::ink2, content_));
            groups->addLayout(line);
        }
    }
    column->addLayout(groups);

    sentences_.clear();
    // Each sentence depends on its own total, so a clean that only moves things to the Trash
    // carries no warning about deletion.
    if (totals.deleteBytes != 0) {
        sentences_.push_back(SpaceText::text("Delete " + SpaceText::amount(totals.deleteBytes) +
                                             ". This can't be undone, and the files rebuild on their own."));
    }
    if (totals.trashBytes != 0) {
        sentences_.push_back(
            SpaceText::text("Move " + SpaceText::amount(totals.trashBytes) +
                            " to the Trash. You can put it back, and emptying the Trash frees the space."));
    }
    for (const QString& text : sentences_)
        column->addWidget(new WrappingLabel(text, Theme::Fonts::body(), Theme::ink2, content_));

    column->addStretch(1);
    column->addLayout(ConfirmSheet::buttonRow(
        QStringLiteral("Clean up"),
        [this] {
            model_.setConfirming(false);
            emit cancelled();
        },
        [this] { model_.clean(); }, content_));
    // The height depends on how many groups and sentences were just added, so it is worked out
    // again after each rebuild.
    adjustSize();
}

void CleanConfirmSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::win());
}

CleanConfirmDialog::CleanConfirmDialog(CleanerModel& model, QWidget* parent)
    : QDialog(parent), sheet_(new CleanConfirmSheet(model, this))
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Quick clean"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Ties the dialog to its layout's size hint, so it follows the sheet when a refresh changes
    // the height.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(sheet_);
    // Escape closes like "Cancel"; any way of closing ends the confirmation.
    connect(sheet_, &CleanConfirmSheet::cancelled, this, &QDialog::reject);
    // This can't loop with the connection below, because setConfirming() returns without a signal
    // when the value is unchanged. The dialog keeps only a reference, so the model has to outlive
    // it.
    connect(this, &QDialog::finished, this, [&model] { model.setConfirming(false); });
    // Opened by a key, it shows at once where the keyboard is: on "Cancel".
    FocusRing::windowOpened(*this);
    // Covers the closes that start in the model, such as clean() or renew() dropping the flag.
    connect(&model, &CleanerModel::confirmingChanged, this, [this, &model] {
        if (!model.confirming()) accept();
    });
}

}  // namespace lumetry

#include "moc_CleanConfirmSheet.cpp"

/*
 * Asks for a yes or no, either as a dialog of its own or as a row of two buttons placed in another
 * view. The dialog turns its buttons into accept and reject, while the row calls the caller's
 * functions. Both send Return and Enter through answerReturn, so a key press can't set off a
 * destructive action that way: the dialog from keyPressEvent, the row from an event filter on its
 * buttons.
 */
#include "app/kit/ConfirmSheet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "app/kit/FilledCompactButton.h"
#include "app/kit/FocusRing.h"
#include "app/kit/SecondaryCompactButton.h"
#include "app/kit/Theme.h"
#include "app/kit/ThemedLabel.h"

namespace lumetry {

namespace {

// Return and Enter on a button of a confirmation's row, as in the sheet.
class RowReturn : public QObject {
public:
    // Owned by the cancel button, so it goes when that button does. As a filter it sees each key
    // press before the button itself.
    RowReturn(QAbstractButton* cancel, QAbstractButton* action) : QObject(cancel), cancel_(cancel), action_(action)
    {
        cancel->installEventFilter(this);
        action->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Other events go on to the button, so Space still presses it.
        if (event->type() != QEvent::KeyPress) return false;
        // A row counts as destructive whatever its action: Return on the action button is
        // swallowed without a click.
        return ConfirmSheet::answerReturn(*static_cast<QKeyEvent*>(event), watched == cancel_, *cancel_, *action_,
                                          true);
    }

private:
    QAbstractButton* cancel_;
    QAbstractButton* action_;
};

}  // namespace

// Builds title, sentences and buttons from top to bottom, then puts the focus on the cancel button
// if the action is destructive, else on the action, so a Return right after opening gives the
// milder answer.
ConfirmSheet::ConfirmSheet(const Content& content, QWidget* parent) : QDialog(parent), destructive_(content.destructive)
{
    setWindowTitle(QStringLiteral("Lumetry"));
    setFixedWidth(sheetWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    column->setSizeConstraint(QLayout::SetFixedSize);

    title_ = new ThemedLabel(content.title, Theme::Fonts::heading(), Theme::ink, this);
    title_->setWordWrap(true);
    column->addWidget(title_);
    for (const QString& text : content.sentences) {
        auto* label = new ThemedLabel(text, Theme::Fonts::body(), Theme::ink2, this);
        label->setWordWrap(true);
        sentences_.push_back(label);
        column->addWidget(label);
    }

    // The same row as the delete confirmation: "Cancel", then the action.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new SecondaryCompactButton(content.cancel, this);
    auto* action = new FilledCompactButton(content.action, this);
    if (destructive_) action->setFill(Theme::coral);
    action_ = action;
    for (QAbstractButton* b : {cancel_, action_}) {
        // CompactButton takes the focus by Tab alone; here a click gives it too.
        b->setFocusPolicy(Qt::StrongFocus);
        buttons->addWidget(b);
    }
    column->addLayout(buttons);
    connect(cancel_, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(action_, &QAbstractButton::clicked, this, &QDialog::accept);
    (destructive_ ? cancel_ : action_)->setFocus();
    // Opened by a key, it shows at once where the keyboard is.
    FocusRing::windowOpened(*this);
}

// The buttons belong to `parent`, which must not be null: it is also the context of both
// connections, so neither function is called once it is gone. The returned layout has no parent
// until the caller adds it to one.
QHBoxLayout* ConfirmSheet::buttonRow(const QString& action, std::function<void()> onCancel,
                                     std::function<void()> onAction, QWidget* parent)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new SecondaryCompactButton(QStringLiteral("Cancel"), parent);
    QObject::connect(cancel, &QAbstractButton::clicked, parent, std::move(onCancel));
    buttons->addWidget(cancel);
    auto* act = new FilledCompactButton(action, parent);
    QObject::connect(act, &QAbstractButton::clicked, parent, std::move(onAction));
    buttons->addWidget(act);
    new RowReturn(cancel, act);
    // The keyboard starts on "Cancel", whatever stands above it, so the first
    // Tab reaches the action in every confirmation.
    cancel->setFocus(Qt::OtherFocusReason);
    return buttons;
}

// Returns whether the key was Return or Enter, not whether a button was clicked. With the focus on
// cancel it cancels; elsewhere it clicks the action, or nothing when `destructive` is set, and
// even then the key counts as handled and goes no further.
bool ConfirmSheet::answerReturn(const QKeyEvent& event, bool onCancel, QAbstractButton& cancel, QAbstractButton& action,
                                bool destructive)
{
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter) return false;
    if (onCancel) {
        cancel.click();
    } else if (!destructive) {
        action.click();
    }
    return true;
}

void ConfirmSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::win());
}

void ConfirmSheet::keyPressEvent(QKeyEvent* event)
{
    // Keys other than Return and Enter keep QDialog's handling, such as Escape to reject.
    if (answerReturn(*event, focusWidget() == cancel_, *cancel_, *action_, destructive_)) return;
    QDialog::keyPressEvent(event);
}

}  // namespace lumetry

#include "moc_ConfirmSheet.cpp"

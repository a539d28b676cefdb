#pragma once

// A modal confirmation in the screens' own look, like the delete and quick
// clean confirmations: a title, its sentences and a right-aligned row of
// "Cancel" and the action, on the window colour. Every colour is taken at
// paint, so a change of appearance shows while it is open. Escape and closing
// cancel; Return presses the action only when it isn't destructive. A
// destructive action is filled in coral, never in the accent of a default.
//     ConfirmSheet sheet({.title = "Quit Slack?", .sentences = {why}, .action = "Quit"});
//     if (sheet.exec() == QDialog::Accepted) quit();
// Texts are plain: names from the system are never read as markup.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QHBoxLayout;
class QKeyEvent;
class QLabel;

namespace lumetry {

class ConfirmSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 420;

    struct Content {
        QString title;
        QStringList sentences;
        QString action;
        QString cancel = QStringLiteral("Cancel");
        bool destructive = false;
    };

    explicit ConfirmSheet(const Content& content, QWidget* parent = nullptr);
    // The same right-aligned row for a confirmation drawn inside the window:
    // "Cancel", then the action, each calling back when pressed; "Cancel"
    // takes the keyboard. Its action is destructive: Return answers as in a
    // destructive sheet.
    static QHBoxLayout* buttonRow(const QString& action, std::function<void()> onCancel, std::function<void()> onAction,
                                  QWidget* parent);
    // What Return and Enter do in a confirmation: press "Cancel" when it has
    // the keyboard, else the action unless it is destructive. False for any
    // other key.
    static bool answerReturn(const QKeyEvent& event, bool onCancel, QAbstractButton& cancel, QAbstractButton& action,
                             bool destructive);

    QLabel* titleLabel() const { return title_; }
    const QList<QLabel*>& sentenceLabels() const { return sentences_; }
    QAbstractButton* actionButton() const { return action_; }
    QAbstractButton* cancelButton() const { return cancel_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* title_ = nullptr;
    QList<QLabel*> sentences_;
    QAbstractButton* action_ = nullptr;
    QAbstractButton* cancel_ = nullptr;
    bool destructive_ = false;
};

}  // namespace lumetry

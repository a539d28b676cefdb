#pragma once

#include <QDialog>
#include <QStringList>
#include <QWidget>

namespace lumetry {

class CleanerModel;

// The one confirmation of the quick clean: what goes per group, how much is
// deleted for good and how much moved to the Trash, and "Cancel" (Escape) or
// "Clean up" (never pressed by Return). 440 wide; keeps no state of its own.
class CleanConfirmSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 440;

    explicit CleanConfirmSheet(CleanerModel& model, QWidget* parent = nullptr);
    void refresh();

    // What it shows: the title, one line per listed group ("App caches\t3 items,
    // deleted\t1.2 GB"), then the sentences.
    QString title() const { return title_; }
    const QStringList& groupLines() const { return groupLines_; }
    const QStringList& sentences() const { return sentences_; }

signals:
    void cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CleanerModel& model_;
    QWidget* content_ = nullptr;
    QString title_;
    QStringList groupLines_;
    QStringList sentences_;
};

// The sheet as a window-modal dialog over the screen, open while the model is
// confirming; closing it in any way ends the confirmation and changes nothing.
class CleanConfirmDialog : public QDialog {
    Q_OBJECT
public:
    CleanConfirmDialog(CleanerModel& model, QWidget* parent);

    CleanConfirmSheet* sheet() const { return sheet_; }

private:
    CleanConfirmSheet* sheet_;
};

}  // namespace lumetry

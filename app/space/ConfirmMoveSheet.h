#pragma once

#include <QDialog>
#include <QWidget>

namespace lumetry {

class RemovalModel;

// The one confirmation before the delete list goes to the Trash: every
// listed item with its size and warnings, the total, what happens, and
// "Cancel" (Escape) and "Delete" (never pressed by Return). 420 wide.
class ConfirmMoveSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 420;

    explicit ConfirmMoveSheet(RemovalModel& removal, QWidget* parent = nullptr);
    void refresh();

signals:
    void cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RemovalModel& removal_;
    QWidget* content_ = nullptr;
    bool pending_ = false;
};

// The sheet as a window-modal dialog over the screen, open while the delete
// list model is confirming; closing it in any way ends the confirmation.
class ConfirmMoveDialog : public QDialog {
    Q_OBJECT
public:
    ConfirmMoveDialog(RemovalModel& removal, QWidget* parent);

    ConfirmMoveSheet* sheet() const { return sheet_; }

private:
    ConfirmMoveSheet* sheet_;
};

}  // namespace lumetry

#pragma once

// The first-run tour over the whole main window: the window dimmed, a rounded
// hole and an accent ring around the current stop's target, and a card with
// the stop's text and the buttons "Back", "Skip" and "Next" / "Done". The
// card sits beside the target, or in the middle when the stop has none.
// While it is shown, no click reaches the window beneath, the hole included,
// and the keyboard stays on the card: Tab goes round its buttons, Space,
// Return or Enter press the one with the ring, Escape skips.

#include <QWidget>

#include <optional>

class QAbstractButton;

namespace lumetry {

class SpotlightTourModel;

class SpotlightTourOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr double cardWidth = 340;
    static constexpr double margin = 16;
    static constexpr double pad = 6;

    SpotlightTourOverlay(SpotlightTourModel& model, QWidget* parent = nullptr);

    // The target in this overlay's coordinates; none centres the card.
    void setTarget(std::optional<QRectF> target);
    std::optional<QRectF> target() const { return target_; }
    // The target grown by `pad` on every side.
    std::optional<QRectF> paddedTarget() const;

    // The card's top-left corner in an overlay of `size`.
    static QPointF cardOrigin(QSizeF size, double cardHeight, std::optional<QRectF> paddedTarget);

    QWidget* card() const;
    QAbstractButton* backButton() const { return back_; }
    QAbstractButton* skipButton() const { return skip_; }
    QAbstractButton* nextButton() const { return next_; }
    // Follows the model's stop: texts, buttons and the card's place.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool forward) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    class Card;
    void place();

    SpotlightTourModel& model_;
    std::optional<QRectF> target_;
    Card* card_;
    QAbstractButton* back_;
    QAbstractButton* skip_;
    QAbstractButton* next_;
};

}  // namespace lumetry

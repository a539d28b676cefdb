/*
 * Covers the window with a dimmed layer, cuts a ringed hole around the current target and places a
 * card with the stop's text beside it. The card's buttons call the model directly and change
 * nothing here. After the model's changed(), refresh() has to be called from outside to show the
 * new stop, and setTarget() to move the hole. Both end in place(), as does a resize, because the
 * card's position depends on its text height, the target and the overlay's size. While shown, the
 * overlay keeps mouse, wheel and Tab to itself.
 */
#include "app/shell/SpotlightTourOverlay.h"

#include <QAbstractButton>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "app/kit/FocusRing.h"
#include "app/kit/Glyph.h"
#include "app/kit/ReturnPress.h"
#include "app/kit/TabStops.h"
#include "app/kit/Theme.h"
#include "app/kit/ThemedLabel.h"
#include "app/shell/SpotlightTourModel.h"

namespace lumetry {
namespace {

QString tourText(const std::string& s) { return QString::fromStdString(s); }

// The card's buttons: a filled accent capsule, or a bare label.
class TourButton : public QAbstractButton {
public:
    TourButton(const QString& label, bool filled, QWidget* parent = nullptr) : QAbstractButton(parent), filled_(filled)
    {
        setText(label);
        setCursor(Qt::PointingHandCursor);
    }
    // The arrow adds to sizeHint(), so the layout must be told as well as the painting.
    void setArrow(bool arrow)
    {
        arrow_ = arrow;
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(Theme::Fonts::badge());
        // A filled button with a 30 px label and an arrow is 30 + 28 + 14 = 72 wide: 14 of padding
        // on each side, then a 5 px gap and the 9 px glyph.
        double w = fm.horizontalAdvance(text()) + 2 * (filled_ ? 14 : 10);
        if (arrow_) w += 5 + 9;
        return {int(std::ceil(w)), int(std::ceil(fm.height() + 14))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool pressed = isDown();
        QColor ink;
        if (filled_) {
            QColor fill = Theme::accent();
            if (pressed) fill.setAlphaF(fill.alphaF() * 0.85f);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
            ink = Theme::accentInk();
        } else {
            ink = pressed ? Theme::ink() : Theme::ink2();
        }
        p.setFont(Theme::Fonts::badge());
        p.setPen(ink);
        const QRectF inner = QRectF(rect()).adjusted(filled_ ? 14 : 10, 0, filled_ ? -14 : -10, 0);
        p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, text());
        // The label is drawn from the left and the arrow from the right of the padded area; the 5
        // px gap in sizeHint() keeps them apart.
        if (arrow_) Glyph::paint(p, "arrow.right", QRectF(inner.right() - 9, (height() - 9) / 2.0, 9, 9), ink);
        // The keyboard is always on the card, from the start (a click can
        // reach nothing else), and Space or Return press the button with the
        // focus: it shows its ring whether or not a key moved it there.
        if (hasFocus()) {
            // On the fill an accent ring would vanish: the label's colour, a little inside.
            if (filled_)
                FocusRing::paint(p, QRectF(rect()).adjusted(2, 2, -2, -2), height() / 2.0 - 2, Theme::accentInk());
            else
                FocusRing::paint(p, QRectF(rect()), height() / 2.0);
        }
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // Keys that the button ignores climb to its parents, which is how Escape reaches the
        // overlay while a button has the focus.
        if (!ReturnPress::handled(*this, *event)) QAbstractButton::keyPressEvent(event);
    }

private:
    bool filled_;
    bool arrow_ = false;
};

// The round icon with the stop's glyph.
class TourIcon : public QWidget {
public:
    explicit TourIcon(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(34, 34); }
    void setSymbol(std::string symbol)
    {
        symbol_ = std::move(symbol);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::accentDim());
        p.drawEllipse(QRectF(rect()));
        Glyph::paint(p, symbol_, QRectF(9.5, 9.5, 15, 15), Theme::accent());
    }

private:
    std::string symbol_;
};

// Four dots of 5 px with 5 px gaps start at 0, 10, 20 and 30 and fill the 35 px width. The four is
// written out here, so it has to change together with the number of tour stops.
class StepDots : public QWidget {
public:
    explicit StepDots(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(4 * 5 + 3 * 5, 5); }
    void setCurrent(int current)
    {
        current_ = current;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 4; ++i) {
            p.setBrush(i == current_ ? Theme::accent() : Theme::line2());
            p.drawEllipse(QRectF(i * 10, 0, 5, 5));
        }
    }

private:
    int current_ = 0;
};

}  // namespace

// Only lays out and paints the card. Its parts are public because the overlay fills them in
// refresh() and connects the buttons; the wrapping labels make its height depend on its width,
// which place() works out.
class SpotlightTourOverlay::Card : public QWidget {
public:
    explicit Card(QWidget* parent) : QWidget(parent)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(14);
        auto* header = new QHBoxLayout;
        header->setSpacing(11);
        icon = new TourIcon;
        title = new ThemedLabel({}, Theme::Fonts::rowTitle(), Theme::ink);
        title->setWordWrap(true);
        header->addWidget(icon, 0, Qt::AlignVCenter);
        header->addWidget(title, 1, Qt::AlignVCenter);
        column->addLayout(header);
        body = new ThemedLabel({}, Theme::Fonts::micro(), Theme::ink2);
        body->setWordWrap(true);
        column->addWidget(body);
        auto* bottom = new QHBoxLayout;
        bottom->setSpacing(8);
        dots = new StepDots;
        bottom->addWidget(dots, 0, Qt::AlignVCenter);
        bottom->addStretch(1);
        back = new TourButton("Back", false);
        skip = new TourButton("Skip", false);
        next = new TourButton("Next", true);
        bottom->addWidget(back);
        bottom->addWidget(skip);
        bottom->addWidget(next);
        column->addLayout(bottom);
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(QColor(0, 0, 0, 102));
        shadow->setBlurRadius(30);
        shadow->setOffset(0, 14);
        // The widget takes ownership of the effect.
        setGraphicsEffect(shadow);
    }

    TourIcon* icon;
    ThemedLabel* title;
    ThemedLabel* body;
    StepDots* dots;
    TourButton* back;
    TourButton* skip;
    TourButton* next;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setBrush(Theme::panel());
        p.setPen(QPen(Theme::line2(), 1));
        p.drawRoundedRect(r, 14, 14);
    }
};

// Clicks go straight to the model, which is held by reference and must outlive the overlay.
// refresh() comes last because it uses the button pointers set above.
SpotlightTourOverlay::SpotlightTourOverlay(SpotlightTourModel& model, QWidget* parent)
    : QWidget(parent), model_(model), card_(new Card(this))
{
    back_ = card_->back;
    skip_ = card_->skip;
    next_ = card_->next;
    connect(back_, &QAbstractButton::clicked, &model_, &SpotlightTourModel::back);
    connect(skip_, &QAbstractButton::clicked, &model_, &SpotlightTourModel::finish);
    connect(next_, &QAbstractButton::clicked, &model_, &SpotlightTourModel::next);
    refresh();
}

QWidget* SpotlightTourOverlay::card() const { return card_; }

// The target is in the overlay's own coordinates, as paintEvent() draws it unchanged; none means
// no hole and a centred card.
void SpotlightTourOverlay::setTarget(std::optional<QRectF> target)
{
    target_ = target;
    place();
    update();
}

// Both the hole and the card's position use this padded rectangle, so the card's gap is measured
// from the ring, not from the bare target.
std::optional<QRectF> SpotlightTourOverlay::paddedTarget() const
{
    if (!target_) return std::nullopt;
    return target_->adjusted(-pad, -pad, pad, pad);
}

// Picks the card's top left corner for a card of height ch. Without a target it is centred. A
// target whose centre lies in the left 38% of the width, below x = 380 in a 1000 px window, gets
// the card on its right; others get it below, or above when there is no room below.
QPointF SpotlightTourOverlay::cardOrigin(QSizeF size, double ch, std::optional<QRectF> r)
{
    const double W = size.width(), H = size.height(), cw = cardWidth, m = margin;
    if (!r) return {(W - cw) / 2, (H - ch) / 2};
    if (r->center().x() < 0.38 * W) {
        // A target ending at x = 190 puts the card at 204 if it fits. With its centre at y = 300
        // and a card 160 high, the top is 220, then kept within the margins; if the window is too
        // low for both margins, the top one wins.
        return {std::min(W - cw - m, r->right() + 14), std::max(m, std::min(H - ch - m, r->center().y() - ch / 2))};
    }
    // Lines up the right edges of card and target, then shifts the card as far as the side margins
    // need.
    const double x = std::max(m, std::min(W - cw - m, r->right() - cw));
    // With a card 160 high, a target ending at y = 80 gets it at 94. One starting at 500 without
    // room below gets it at 500 - 14 - 160 = 326, but no higher than the margin.
    if (m + r->bottom() + 14 + ch <= H) return {x, r->bottom() + 14};
    return {x, std::max(m, r->top() - 14 - ch)};
}

void SpotlightTourOverlay::refresh()
{
    const TourStop& stop = model_.currentStop();
    const int index = model_.index();
    card_->icon->setSymbol(stop.symbol);
    card_->title->setText(tourText(stop.title));
    card_->body->setText(tourText(stop.body));
    card_->dots->setCurrent(std::min(index, SpotlightTourModel::lastStop));
    // The first stop has nothing before it, so Back is hidden and also drops out of the Tab ring.
    back_->setVisible(index != 0);
    const bool last = index >= SpotlightTourModel::lastStop;
    next_->setText(last ? "Done" : "Next");
    card_->next->setArrow(!last);
    // A new text can wrap to another number of lines, so the card is measured and placed again.
    place();
}

void SpotlightTourOverlay::place()
{
    const int w = int(cardWidth);
    // Applies pending layout changes first, such as a new text or a hidden Back button; otherwise
    // the height could be that of the previous stop.
    card_->layout()->activate();
    // heightForWidth() isn't positive when the layout has no height that follows from its width;
    // the size hint stands in then.
    const int h = card_->heightForWidth(w) > 0 ? card_->heightForWidth(w) : card_->sizeHint().height();
    const QPointF at = cardOrigin(QSizeF(size()), h, paddedTarget());
    card_->setGeometry(int(std::lround(at.x())), int(std::lround(at.y())), w, h);
}

void SpotlightTourOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The keyboard starts on the card, as a click can reach nothing else.
    if (!isAncestorOf(window()->focusWidget())) next_->setFocus(Qt::OtherFocusReason);
}

bool SpotlightTourOverlay::focusNextPrevChild(bool forward)
{
    // Tab goes round the card's buttons: the window beneath is out of reach.
    std::vector<QWidget*> ring;
    // Listed in the order drawn. On the first stop Back is hidden, so the ring is just Skip and
    // Next.
    for (QWidget* button : {static_cast<QWidget*>(back_), static_cast<QWidget*>(skip_), static_cast<QWidget*>(next_)})
        if (button->isVisibleTo(this)) ring.push_back(button);
    if (const auto to = TabStops::step(ring, window()->focusWidget(), forward, true))
        ring[*to]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // True even when no button took the focus, so Qt doesn't go on to look for a widget in the
    // rest of the window.
    return true;
}

void SpotlightTourOverlay::keyPressEvent(QKeyEvent* event)
{
    // Escape ends the tour at any stop just as Skip does, so it also counts as seen.
    if (event->key() == Qt::Key_Escape) {
        // Finishing deletes this overlay: not while it still handles the key.
        QMetaObject::invokeMethod(&model_, &SpotlightTourModel::finish, Qt::QueuedConnection);
        return;
    }
    QWidget::keyPressEvent(event);
}

void SpotlightTourOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void SpotlightTourOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath dim;
    // With the odd-even rule a point inside both the outer rectangle and the hole counts twice and
    // stays unpainted; the winding rule would dim the hole too.
    dim.setFillRule(Qt::OddEvenFill);
    dim.addRect(QRectF(rect()));
    const auto r = paddedTarget();
    if (r) dim.addRoundedRect(*r, 12, 12);
    p.fillPath(dim, QColor(0, 0, 0, 140));
    if (!r) return;
    // The ring with its glow: wider, fainter strokes under the line.
    QColor glow = Theme::accent();
    // The widths run 10, 8, 6, 4 while the alphas run 0.09, 0.18, 0.27, 0.36. The strokes overlap,
    // so the glow builds up towards the line.
    for (int i = 4; i >= 1; --i) {
        glow.setAlphaF(0.5f * 0.18f * float(5 - i));
        p.setPen(QPen(glow, 2 + 2 * i));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(*r, 12, 12);
    }
    p.setPen(QPen(Theme::accent(), 2));
    p.drawRoundedRect(*r, 12, 12);
}

// Nothing beneath the tour takes clicks while it is shown.
void SpotlightTourOverlay::mousePressEvent(QMouseEvent* event) { event->accept(); }
// QWidget's own handler would ignore the event and so pass it to the parent; accepting it ends it
// here.
void SpotlightTourOverlay::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void SpotlightTourOverlay::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
// Accepted for the same reason, so a scrolling page beneath stays put and the hole stays over its
// target.
void SpotlightTourOverlay::wheelEvent(QWheelEvent* event) { event->accept(); }

}  // namespace lumetry

#include "moc_SpotlightTourOverlay.cpp"

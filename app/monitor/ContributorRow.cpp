/*
 * Lays out and paints one app row of the tray panel, where the value and the Quit button share the
 * place at the right end. The row never swaps the two by itself: pointer and focus events only
 * emit entered or left with the app ID, and the owner answers through setHovered(). A click on the
 * button and the activation keys both end in quitRequested, so the quitting itself is up to the
 * listener. Nothing here changes row_ after construction.
 */
#include "app/monitor/ContributorRow.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

#include "app/kit/FocusRing.h"
#include "app/kit/GhostButton.h"
#include "app/kit/ThemedLabel.h"
#include "app/monitor/PanelDot.h"

namespace lumetry {

// The name, with the detail beside it only when both fit.
class ContributorRow::Name : public QWidget {
public:
    Name(QString name, std::optional<QString> detail, QWidget* parent)
        : QWidget(parent), name_(std::move(name)), detail_(std::move(detail))
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Screen readers get the detail even when paintEvent() leaves it out for lack of room.
        setAccessibleName(detail_ ? name_ + " " + *detail_ : name_);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics body(Theme::Fonts::body());
        // Asks for the name's width only; the detail has to live on what the layout's stretch
        // gives beyond that.
        return {body.horizontalAdvance(name_), body.height()};
    }
    // A minimum width of zero lets the layout squeeze a long name, which is then elided, instead
    // of widening the row.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QFont bodyFont = Theme::Fonts::body();
        const QFontMetrics body(bodyFont);
        p.setFont(bodyFont);
        p.setPen(Theme::ink());
        if (detail_ && detailFits(name_, *detail_, width())) {
            const int w = body.horizontalAdvance(name_);
            p.drawText(QRect(0, 0, w, height()), Qt::AlignLeft | Qt::AlignVCenter, name_);
            p.setFont(Theme::Fonts::micro());
            p.setPen(Theme::ink2());
            // The gap of 6 and both fonts must match those in detailFits(), or a detail judged to
            // fit would be cut off.
            p.drawText(QRect(w + 6, 0, width() - w - 6, height()), Qt::AlignLeft | Qt::AlignVCenter, *detail_);
            return;
        }
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, body.elidedText(name_, Qt::ElideRight, width()));
    }

private:
    QString name_;
    std::optional<QString> detail_;
};

bool ContributorRow::detailFits(const QString& name, const QString& detail, int width)
{
    // With a name of 80 px and a detail of 50 px the need is 136: at a width of 136 both show, at
    // 135 the detail is dropped whole.
    const int need = QFontMetrics(Theme::Fonts::body()).horizontalAdvance(name) + 6 +
                     QFontMetrics(Theme::Fonts::micro()).horizontalAdvance(detail);
    return need <= width;
}

ContributorRow::ContributorRow(PanelContent::Row row, QWidget* parent) : QWidget(parent), row_(std::move(row))
{
    setAttribute(Qt::WA_Hover);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(14, 5, 14, 5);
    line->setSpacing(9);
    line->addWidget(new PanelDot(row_.dot, this));
    const std::optional<QString> detail =
        row_.detail ? std::optional<QString>(QString::fromStdString(*row_.detail)) : std::nullopt;
    line->addWidget(new Name(QString::fromStdString(row_.name), detail, this), 1);
    value_ = new ThemedLabel(QString::fromStdString(row_.value), Theme::Fonts::metaMono(), Theme::ink2, this);
    value_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    line->addWidget(value_);
    if (row_.quittable) {
        // The row takes the keyboard for its button, which comes and goes.
        setFocusPolicy(Qt::TabFocus);
        quit_ = new GhostButton("Quit", Theme::coral, this);
        quit_->setObjectName("quit");
        quit_->setFocusPolicy(Qt::NoFocus);
        // Hidden explicitly, so that showing the row does not show the button along with it.
        quit_->hide();
        line->addWidget(quit_);
        connect(quit_, &QAbstractButton::clicked, this, [this] {
            if (row_.quittable) emit quitRequested(*row_.quittable);
        });
    }
    // Every row keeps the height of one with a Quit button, so hovering never
    // jumps and rows without a button (this app, the system) line up with the rest.
    const int button = quit_ ? quit_->sizeHint().height() : GhostButton("Quit", Theme::coral).sizeHint().height();
    // The 10 is the layout's top and bottom margins of 5 each: a value 14 px high and a button of
    // 22 give a row of 32.
    setMinimumHeight(std::max(value_->sizeHint().height(), button) + 10);
}

void ContributorRow::setHovered(bool hovered)
{
    // Without a button the value has to stay, as nothing would take its place.
    if (!quit_) return;
    quit_->setVisible(hovered);
    value_->setVisible(!hovered);
}

// Asks isHidden() and not isVisible(), so the answer holds even while the row or its window is not
// on screen.
bool ContributorRow::showsQuit() const { return quit_ && !quit_->isHidden(); }

void ContributorRow::enterEvent(QEnterEvent* event)
{
    emit entered(row_.appID);
    QWidget::enterEvent(event);
}

void ContributorRow::leaveEvent(QEvent* event)
{
    emit left(row_.appID);
    QWidget::leaveEvent(event);
}

// The keyboard on a row is the pointer resting on it: the panel offers Quit.
void ContributorRow::focusInEvent(QFocusEvent* event)
{
    emit entered(row_.appID);
    QWidget::focusInEvent(event);
    update();
}

void ContributorRow::focusOutEvent(QFocusEvent* event)
{
    emit left(row_.appID);
    QWidget::focusOutEvent(event);
    update();
}

void ContributorRow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (row_.quittable) emit quitRequested(*row_.quittable);
            return;
        // From row to row, as in a menu; the body would scroll instead.
        case Qt::Key_Up:
        // QWidget's version hands the request up the parents, so
        // MenuBarPanel::focusNextPrevChild() picks the next stop.
        case Qt::Key_Down: focusNextPrevChild(event->key() == Qt::Key_Down); return;
        default: QWidget::keyPressEvent(event);
    }
}

void ContributorRow::paintEvent(QPaintEvent*)
{
    if (!FocusRing::shown(*this)) return;
    QPainter p(this);
    FocusRing::paint(p, QRectF(rect()).adjusted(6, 1, -6, -1), 6);
}

}  // namespace lumetry

#include "moc_ContributorRow.cpp"

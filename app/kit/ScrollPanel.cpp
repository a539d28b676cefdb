#include "app/kit/ScrollPanel.h"

#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>

namespace lumetry {

ScrollPanel::ScrollPanel(Qt::Orientations axes, bool showsIndicators, bool fillsHeight, Qt::Alignment alignment,
                         QWidget* parent)
    : QScrollArea(parent), holder_(new QWidget), axes_(axes), fillsHeight_(fillsHeight), alignment_(alignment)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // Tab goes to the controls inside; a stop on the panel itself would show nothing.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    const auto policy = [&](Qt::Orientation o) {
        if (!(axes & o)) return Qt::ScrollBarAlwaysOff;
        return showsIndicators ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    };
    setHorizontalScrollBarPolicy(policy(Qt::Horizontal));
    setVerticalScrollBarPolicy(policy(Qt::Vertical));
    auto* layout = new QVBoxLayout(holder_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setWidget(holder_);
    // setWidget turns the widget's fill on: the surface behind shows through.
    holder_->setAutoFillBackground(false);
    // Tab walks the window's focus chain, which passes this area by: from the
    // sidebar it lands on a control that may be scrolled away.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
        connect(bar, &QScrollBar::rangeChanged, this, [this] { reveal(following_); });
        // The user scrolled: what shows is theirs to choose.
        connect(bar, &QScrollBar::actionTriggered, this, [this] { follow(nullptr); });
    }
}

// Children taken down with the panel move the focus; the panel no longer follows it.
ScrollPanel::~ScrollPanel() { disconnect(focusWatch_); }

void ScrollPanel::follow(QWidget* focused)
{
    if (following_) following_->removeEventFilter(this);
    following_ = focused && holder_->isAncestorOf(focused) ? focused : nullptr;
    if (!following_) return;
    following_->installEventFilter(this);
    reveal(following_);
}

bool ScrollPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == following_ &&
        (event->type() == QEvent::Show || event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        reveal(following_);
    }
    return QScrollArea::eventFilter(watched, event);
}

void ScrollPanel::reveal(QWidget* focused)
{
    if (!focused || !holder_->isAncestorOf(focused) || !focused->isVisibleTo(holder_)) return;
    // A list taller than the view keeps the line with the keyboard in view itself.
    if (focused->height() > viewport()->height()) return;
    constexpr int margin = 16;
    ensureWidgetVisible(focused, margin, margin);
}

void ScrollPanel::setContent(QWidget* content)
{
    auto* layout = static_cast<QVBoxLayout*>(holder_->layout());
    while (QLayoutItem* item = layout->takeAt(0)) delete item;
    if (content_) content_->deleteLater();
    content_ = content;
    if (!content_) return;
    // The holder is at least as tall as the visible area (the scroll area
    // resizes it so). With `fillsHeight` content that can grow fills it and
    // arranges itself; content of a fixed height is placed by the alignment.
    // Stretches rather than alignment flags, so wrapped text keeps its height.
    const bool grows = content_->sizePolicy().verticalPolicy() & QSizePolicy::GrowFlag;
    if (fillsHeight_ && grows) {
        layout->addWidget(content_, 1);
        return;
    }
    const Qt::Alignment v = fillsHeight_ ? alignment_ & Qt::AlignVertical_Mask : Qt::AlignTop;
    if (v & (Qt::AlignVCenter | Qt::AlignBottom)) layout->addStretch(1);
    if (axes_ & Qt::Horizontal)
        layout->addWidget(content_, 0, alignment_ & Qt::AlignHorizontal_Mask);
    else
        layout->addWidget(content_, 0);
    if (!(v & Qt::AlignBottom)) layout->addStretch(1);
}

}  // namespace lumetry

#include "moc_ScrollPanel.cpp"

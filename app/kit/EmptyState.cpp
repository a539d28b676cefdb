/*
 * Lays out a centred column of badge, title, message and optional detail inside a scroll panel,
 * over a surface that paintEvent() draws. Each text sits in a CentredText, which caps its width
 * and derives its height from the wrapped lines, so a new text from setContent() or setDetail()
 * makes the layout measure again. The widgets are made once in the constructor and afterwards only
 * change their text or visibility. The focus ring is measured from where they stand at paint time.
 */
#include "app/kit/EmptyState.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "app/kit/AuroraSurface.h"
#include "app/kit/FocusRing.h"
#include "app/kit/GlyphLabel.h"
#include "app/kit/ScrollPanel.h"
#include "app/kit/ThemedLabel.h"
#include "app/kit/WordBreaks.h"

namespace lumetry {

// The circle behind the glyph: the accent at 10 %.
class EmptyState::Badge : public QWidget {
public:
    Badge(const Theme::Color& accent, QWidget* parent) : QWidget(parent), accent_(accent) { setFixedSize(68, 68); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(accent_.withOpacity(0.1));
        p.drawEllipse(QRectF(rect()));
    }

private:
    Theme::Color accent_;
};

namespace {

// One wrapped line of text centred in at most `maxWidth` pixels, exactly as
// tall as its text at the width it gets.
class CentredText : public QWidget {
public:
    static constexpr int maxWidth = 340;

    explicit CentredText(ThemedLabel* label) : label_(label)
    {
        // Moves the label out of the column it was created in, so it is placed by place() and
        // deleted with this widget.
        label_->setParent(this);
        label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label_->setWordWrap(true);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    // Measured at the capped width, not the full one: given 500 px, the label is asked for its
    // height at 340.
    int heightForWidth(int width) const override { return label_->heightForWidth(lineWidth(width)); }
    QSize sizeHint() const override
    {
        // A short text keeps its own width, say 120 px; a long one asks for 340 and the height of
        // its wrapped lines.
        const int w = std::min(maxWidth, label_->sizeHint().width());
        return {w, heightForWidth(w)};
    }
    QSize minimumSizeHint() const override
    {
        const int w = std::min(maxWidth, label_->minimumSizeHint().width());
        return {w, heightForWidth(w)};
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    bool event(QEvent* e) override
    {
        // The label's text changed: new lines, new height.
        if (e->type() == QEvent::LayoutRequest) {
            // The label isn't in a layout, so Qt reports its new size hint here as a
            // LayoutRequest. place() is called as well, because no resize event follows when this
            // widget keeps its size.
            updateGeometry();
            place();
        }
        return QWidget::event(e);
    }

private:
    // At least 1, so a widget still without width never asks the label for the height of a
    // zero-width line.
    static int lineWidth(int width) { return std::max(1, std::min(maxWidth, width)); }
    void place()
    {
        // In 500 px the label gets 340 and starts at x = 80; in 200 px it takes all 200 from x =
        // 0.
        const int w = lineWidth(width());
        label_->setGeometry((width() - w) / 2, 0, w, heightForWidth(width()));
    }
    ThemedLabel* label_;
};

}  // namespace

EmptyState::EmptyState(const std::string& icon, const QString& title, const QString& message,
                       const Theme::Color& accent, QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new ScrollPanel(Qt::Vertical, false, true, Qt::AlignCenter, this);
    outer->addWidget(scroll);

    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(40, 40, 40, 40);
    stack->setSpacing(14);
    stack->addStretch(1);

    auto* badge = badge_ = new Badge(accent, column);
    auto* badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    glyph_ = new GlyphLabel(icon, 26, accent, badge);
    badgeLayout->addWidget(glyph_, 0, Qt::AlignCenter);
    stack->addWidget(badge, 0, Qt::AlignHCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    // Each text centred in at most 340 px and only as tall as its lines, so the
    // title's text and the message stand 6 px apart.
    title_ = new ThemedLabel(title, Theme::Fonts::rowTitle(), Theme::ink, column);
    message_ = new ThemedLabel(message, Theme::Fonts::body(), Theme::ink2, column);
    texts->addWidget(new CentredText(title_));
    texts->addWidget(new CentredText(message_));
    detail_ = new ThemedLabel(QString(), Theme::Fonts::micro(), Theme::ink3, column);
    detailLine_ = new CentredText(detail_);
    // Starts hidden since the detail is empty; a hidden line takes neither height nor the 6 px
    // spacing in the layout.
    detailLine_->hide();
    texts->addWidget(detailLine_);
    stack->addLayout(texts);
    stack->addStretch(1);
    scroll->setContent(column);
}

void EmptyState::setContent(const std::string& icon, const QString& title, const QString& message)
{
    glyph_->setName(icon);
    title_->setText(title);
    message_->setText(message);
}

void EmptyState::setDetail(const QString& detail)
{
    // Kept as given for detail(), because the label receives the text as breakWideWords() returns
    // it.
    detailText_ = detail;
    // A path in it may have no space to break at.
    detail_->setText(breakWideWords(detail, QFontMetrics(detail_->font()), CentredText::maxWidth));
    detailLine_->setVisible(!detail.isEmpty());
}

QString EmptyState::title() const { return title_->text(); }
QString EmptyState::message() const { return message_->text(); }
QString EmptyState::detail() const { return detailText_; }

void EmptyState::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    AuroraSurface::paint(p, rect());
    // A page that holds the keyboard itself (it has no control) rings what it says.
    if (FocusRing::shown(*this)) {
        // The badge and texts lie several parents down inside the scroll panel, so their corners
        // are mapped into this widget before being joined.
        QRect said(badge_->mapTo(this, QPoint(0, 0)), badge_->size());
        // An unset detail is left out: isVisibleTo() also counts the hidden CentredText around the
        // label.
        for (const QWidget* text :
             {static_cast<QWidget*>(title_), static_cast<QWidget*>(message_), static_cast<QWidget*>(detail_)})
            if (text->isVisibleTo(this)) said |= QRect(text->mapTo(this, QPoint(0, 0)), text->size());
        // Grows the joined area by 24 px at each side and 18 above and below: 340 by 150 becomes
        // 388 by 186.
        FocusRing::paint(p, QRectF(said.adjusted(-24, -18, 24, 18)), 12);
    }
}

}  // namespace lumetry

#include "moc_EmptyState.cpp"

/*
 * Provides the small widgets of the disk-space views: some are painted here, others come
 * ready-made from the kit through factory functions. Colours arrive in two ways: a Theme::Color is
 * resolved at painting and follows the appearance, while a QColor given to a symbol button or a
 * pill stays as it was passed in. Widgets made by the factories belong to the Qt parent they are
 * given, and the caller lays them out.
 */
#include "app/space/SpaceWidgets.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

#include "app/kit/EmptyState.h"
#include "app/kit/FilledCompactButton.h"
#include "app/kit/SecondaryCompactButton.h"
#include "app/kit/ThemedLabel.h"
#include "app/space/SpaceStyle.h"
#include "app/space/SpaceText.h"

namespace lumetry {

using SpaceStyle::Color;
using SpaceStyle::Font;

ElidedLabel::ElidedLabel(const QString& text, const QFont& font, const Theme::Color& color, Qt::TextElideMode mode,
                         QWidget* parent)
    : QWidget(parent), text_(text), color_(color), mode_(mode)
{
    setFont(font);
    // The width comes from the layout alone, so a long name can't widen its row; only the height
    // follows the font.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // However it is cut, the whole text can be read by hovering.
    setToolTip(SpaceText::tooltip(text_));
}

void ElidedLabel::setText(const QString& text)
{
    text_ = text;
    setToolTip(SpaceText::tooltip(text_));
    updateGeometry();
    update();
}

QSize ElidedLabel::sizeHint() const
{
    QFontMetrics m(font());
    return QSize(m.horizontalAdvance(text_), m.height());
}

// A width of 0 lets the layout squeeze the label as far as it needs, and paintEvent then cuts the
// text to fit.
QSize ElidedLabel::minimumSizeHint() const { return QSize(0, QFontMetrics(font()).height()); }

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(color_());
    QFontMetrics m(font());
    // Elided at each paint against the current width, so a resize leaves no outdated cut behind.
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m.elidedText(text_, mode_, width()));
}

SymbolButton::SymbolButton(const QString& symbol, int size, QColor color, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), size_(size), color_(color)
{
    setCursor(Qt::PointingHandCursor);
    // Neither Tab nor a click moves the focus here, so the widget in use keeps the keyboard.
    setFocusPolicy(Qt::NoFocus);
}

void SymbolButton::setSymbol(const QString& symbol, QColor color)
{
    symbol_ = symbol;
    color_ = color;
    update();
}

// Adds the 2 pixels per side that paintEvent takes off again: a size of 16 gives a 20-pixel button
// around a 16-pixel symbol.
QSize SymbolButton::sizeHint() const { return QSize(size_ + 4, size_ + 4); }

void SymbolButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor c = isEnabled() ? color_ : SpaceStyle::withAlpha(color_, 0.5);
    SpaceStyle::symbol(p, symbol_, QRectF(rect()).adjusted(2, 2, -2, -2), c);
}

Pill::Pill(const QString& text, const QFont& font, QColor ink, QColor ground, int padX, int padY, double radius,
           QWidget* parent)
    : QWidget(parent), text_(text), ink_(ink), ground_(ground), padX_(padX), padY_(padY), radius_(radius)
{
    setFont(font);
    // Fixed both ways, so a layout neither stretches nor squeezes the pill away from its text and
    // padding.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Pill::sizeHint() const
{
    QFontMetrics m(font());
    return QSize(m.horizontalAdvance(text_) + 2 * padX_, m.height() + 2 * padY_);
}

void Pill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half the height is the roundest a corner can get, so a large radius gives round ends: 99 on
    // a pill 18 high is drawn as 9.
    const double r = std::min(radius_, height() / 2.0);
    path.addRoundedRect(QRectF(rect()), r, r);
    p.fillPath(path, ground_);
    p.setPen(ink_);
    p.drawText(rect(), Qt::AlignCenter, text_);
}

Spinner::Spinner(int size, QWidget* parent) : QWidget(parent)
{
    setFixedSize(size, size);
    // Twelve frames of 80 ms make one turn in 960 ms.
    timer_.setInterval(80);
    connect(&timer_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % 12;
        update();
    });
}

void Spinner::showEvent(QShowEvent*)
{
    // Without a screen the timer never starts, so a drawing made there doesn't depend on when it
    // is taken.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) timer_.start();
}

// A hidden spinner would otherwise go on waking the event loop; showEvent starts it again from the
// frame it stopped at.
void Spinner::hideEvent(QHideEvent*) { timer_.stop(); }

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    const double r = width() / 2.0;
    for (int i = 0; i < 12; ++i) {
        // Spokes stand 30 degrees apart, turned back by 90 so that spoke 0 points up.
        const double a = (i * 30.0 - 90.0) * M_PI / 180.0;
        // Adding 12 keeps the remainder from going negative. At frame 3, spoke 3 gets 0 and is the
        // faintest at alpha 0.2, while spoke 2 gets 11/12 and is the strongest at about 0.93, so
        // the bright end moves clockwise.
        const double fade = ((i - frame_ + 12) % 12) / 12.0;
        QColor color = SpaceStyle::color(Color::ink2);
        color.setAlphaF(static_cast<float>(0.2 + 0.8 * fade));
        // A spinner of size 20 gets a stroke 2 wide; the floor of 1.5 keeps the spokes of a small
        // one from thinning out.
        p.setPen(QPen(color, std::max(1.5, r / 5), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(std::cos(a) * r * 0.5, std::sin(a) * r * 0.5),
                   c + QPointF(std::cos(a) * r * 0.9, std::sin(a) * r * 0.9));
    }
}

QLabel* plainLabel(const QString& text, const QFont& font, const Theme::Color& color, QWidget* parent)
{
    return new ThemedLabel(text, font, color, parent);
}

// The same label as `plainLabel` gives, except that wrapping makes its height depend on the width
// it gets.
QLabel* sentence(const QString& text, const QFont& font, const Theme::Color& color, QWidget* parent)
{
    auto* label = new ThemedLabel(text, font, color, parent);
    label->setWordWrap(true);
    return label;
}

QAbstractButton* filledButton(const QString& text, QWidget* parent) { return new FilledCompactButton(text, parent); }

QAbstractButton* secondaryButton(const QString& text, QWidget* parent)
{
    return new SecondaryCompactButton(text, parent);
}

// The layout comes back without an owner and has to be added to one, while the buttons already
// belong to `parent`. As the context of both connections, `parent` also ends them when it is
// destroyed, so neither callback runs after that.
QHBoxLayout* confirmButtons(const QString& action, std::function<void()> onCancel, std::function<void()> onAction,
                            QWidget* parent)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QAbstractButton* cancel = secondaryButton(QStringLiteral("Cancel"), parent);
    QObject::connect(cancel, &QAbstractButton::clicked, parent, std::move(onCancel));
    buttons->addWidget(cancel);
    QAbstractButton* act = filledButton(action, parent);
    QObject::connect(act, &QAbstractButton::clicked, parent, std::move(onAction));
    buttons->addWidget(act);
    return buttons;
}

namespace {

// A borderless text button whose colour follows the appearance.
class LinkButton : public QPushButton {
public:
    LinkButton(const QString& text, const QFont& font, const Theme::Color& color, QWidget* parent)
        : QPushButton(parent), color_(color)
    {
        QString escaped = text;
        // A button takes a single "&" as its shortcut mark, so the text is stored doubled and
        // `plainText` undoes that for measuring and painting.
        setText(escaped.replace(QLatin1Char('&'), QLatin1String("&&")));
        setFont(font);
        // In a dialog a push button is auto-default unless told otherwise, and Enter could then
        // press the link.
        setAutoDefault(false);
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override
    {
        QFontMetrics m(font());
        return QSize(m.horizontalAdvance(plainText()), m.height());
    }
    // The text isn't elided here, so any narrower width would cut it off.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(color_());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, plainText());
    }

private:
    QString plainText() const
    {
        QString t = text();
        return t.replace(QLatin1String("&&"), QLatin1String("&"));
    }
    // Kept as the theme's colour, not a resolved QColor, so that paintEvent reads the current
    // appearance.
    Theme::Color color_;
};

}  // namespace

QPushButton* linkButton(const QString& text, const QFont& font, const Theme::Color& color, QWidget* parent)
{
    return new LinkButton(text, font, color, parent);
}

QWidget* emptyState(const QString& symbol, const QString& title, const QString& message, QWidget* parent)
{
    return new EmptyState(symbol.toStdString(), title, message, Theme::accent, parent);
}

}  // namespace lumetry

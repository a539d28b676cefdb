#include "app/space/SpaceWidgets.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

#include "app/space/SpaceStyle.h"

namespace lumetry {

using SpaceStyle::Color;
using SpaceStyle::Font;

ElidedLabel::ElidedLabel(const QString& text, const QFont& font, QColor color, Qt::TextElideMode mode, QWidget* parent)
    : QWidget(parent), text_(text), color_(color), mode_(mode)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setToolTip(QString());
}

void ElidedLabel::setText(const QString& text)
{
    text_ = text;
    updateGeometry();
    update();
}

QSize ElidedLabel::sizeHint() const
{
    QFontMetrics m(font());
    return QSize(m.horizontalAdvance(text_), m.height());
}

QSize ElidedLabel::minimumSizeHint() const { return QSize(0, QFontMetrics(font()).height()); }

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(color_);
    QFontMetrics m(font());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m.elidedText(text_, mode_, width()));
}

SymbolButton::SymbolButton(const QString& symbol, int size, QColor color, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), size_(size), color_(color)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void SymbolButton::setSymbol(const QString& symbol, QColor color)
{
    symbol_ = symbol;
    color_ = color;
    update();
}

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
    const double r = std::min(radius_, height() / 2.0);
    path.addRoundedRect(QRectF(rect()), r, r);
    p.fillPath(path, ground_);
    p.setPen(ink_);
    p.drawText(rect(), Qt::AlignCenter, text_);
}

Spinner::Spinner(int size, QWidget* parent) : QWidget(parent)
{
    setFixedSize(size, size);
    timer_.setInterval(80);
    connect(&timer_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % 12;
        update();
    });
}

void Spinner::showEvent(QShowEvent*)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) timer_.start();
}

void Spinner::hideEvent(QHideEvent*) { timer_.stop(); }

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    const double r = width() / 2.0;
    for (int i = 0; i < 12; ++i) {
        const double a = (i * 30.0 - 90.0) * M_PI / 180.0;
        const double fade = ((i - frame_ + 12) % 12) / 12.0;
        QColor color = SpaceStyle::color(Color::ink2);
        color.setAlphaF(static_cast<float>(0.2 + 0.8 * fade));
        p.setPen(QPen(color, std::max(1.5, r / 5), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(std::cos(a) * r * 0.5, std::sin(a) * r * 0.5),
                   c + QPointF(std::cos(a) * r * 0.9, std::sin(a) * r * 0.9));
    }
}

QLabel* sentence(const QString& text, const QFont& font, QColor color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

namespace {

QString colorText(QColor c) { return c.name(QColor::HexArgb); }

QPushButton* styled(const QString& text, const QString& sheet, const QFont& font, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    QString escaped = text;
    button->setText(escaped.replace(QLatin1Char('&'), QLatin1String("&&")));
    button->setFont(font);
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(sheet);
    return button;
}

}  // namespace

QPushButton* filledButton(const QString& text, QWidget* parent)
{
    return styled(text,
                  QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:7px;padding:5px 12px;}"
                                 "QPushButton:disabled{background:%3;}")
                      .arg(colorText(SpaceStyle::color(Color::accent)), colorText(SpaceStyle::color(Color::accentInk)),
                           colorText(SpaceStyle::withAlpha(SpaceStyle::color(Color::accent), 0.4))),
                  SpaceStyle::font(Font::badge), parent);
}

QPushButton* secondaryButton(const QString& text, QWidget* parent)
{
    return styled(text,
                  QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:7px;"
                                 "padding:4px 11px;}")
                      .arg(colorText(SpaceStyle::color(Color::panel)), colorText(SpaceStyle::color(Color::ink)),
                           colorText(SpaceStyle::color(Color::line2))),
                  SpaceStyle::font(Font::badge), parent);
}

QPushButton* linkButton(const QString& text, const QFont& font, QColor color, QWidget* parent)
{
    return styled(text,
                  QStringLiteral("QPushButton{background:transparent;color:%1;border:none;padding:0px;}"
                                 "QPushButton:disabled{color:%1;}")
                      .arg(colorText(color)),
                  font, parent);
}

namespace {

class SymbolDisc : public QWidget {
public:
    SymbolDisc(const QString& symbol, QColor accent, QWidget* parent) : QWidget(parent), symbol_(symbol), accent_(accent)
    {
        setFixedSize(56, 56);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(SpaceStyle::withAlpha(accent_, 0.14));
        p.drawEllipse(rect());
        SpaceStyle::symbol(p, symbol_, QRectF(rect()).adjusted(15, 15, -15, -15), accent_);
    }

private:
    QString symbol_;
    QColor accent_;
};

}  // namespace

QWidget* emptyState(const QString& symbol, const QString& title, const QString& message, QColor accent, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(10);
    column->addStretch(1);
    column->addWidget(new SymbolDisc(symbol, accent, box), 0, Qt::AlignHCenter);
    QLabel* head = sentence(title, SpaceStyle::system(16, true), SpaceStyle::color(Color::ink), box);
    head->setAlignment(Qt::AlignHCenter);
    column->addWidget(head);
    QLabel* body = sentence(message, SpaceStyle::font(Font::body), SpaceStyle::color(Color::ink2), box);
    body->setAlignment(Qt::AlignHCenter);
    body->setMaximumWidth(420);
    column->addWidget(body, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

}  // namespace lumetry

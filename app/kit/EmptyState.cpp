#include "app/kit/EmptyState.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/kit/AuroraSurface.h"
#include "app/kit/GlyphLabel.h"
#include "app/kit/ScrollPanel.h"
#include "app/kit/ThemedLabel.h"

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

    auto* badge = new Badge(accent, column);
    auto* badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    glyph_ = new GlyphLabel(icon, 26, accent, badge);
    badgeLayout->addWidget(glyph_, 0, Qt::AlignCenter);
    stack->addWidget(badge, 0, Qt::AlignHCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    // Centred lines at most 340 px wide; stretches on both sides rather than
    // alignment flags, so the wrapped message gets its height for its width.
    const auto centred = [&](ThemedLabel* label) {
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
        label->setMaximumWidth(340);
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(label, 100);
        row->addStretch(1);
        texts->addLayout(row);
    };
    title_ = new ThemedLabel(title, Theme::Fonts::rowTitle(), Theme::ink, column);
    message_ = new ThemedLabel(message, Theme::Fonts::body(), Theme::ink2, column);
    centred(title_);
    centred(message_);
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

QString EmptyState::title() const { return title_->text(); }
QString EmptyState::message() const { return message_->text(); }

void EmptyState::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    AuroraSurface::paint(p, rect());
}

}  // namespace lumetry

/*
 * Lays out the search frame, a stretch, the inspector toggle and the health pill in one row, and
 * turns input on them into two signals. Text changes in the field, typed or set by code, show or
 * hide the clear button and go out as searchTextEdited. A click on the toggle only asks for the
 * opposite state: open_ and the button's look change when the owner calls setInspectorToggle. The
 * two file-local widgets paint themselves and evaluate their theme colours at paint time.
 */
#include "app/shell/TopBar.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

#include "app/kit/FocusRing.h"
#include "app/kit/Glyph.h"
#include "app/kit/GlyphLabel.h"
#include "app/kit/StatusPill.h"
#include "app/kit/Theme.h"

namespace lumetry {

namespace {

// A flat button showing one glyph in a colour that can change.
class TintedGlyphButton : public QAbstractButton {
public:
    TintedGlyphButton(const char* symbol, double glyphSize, double padding, QWidget* parent)
        : QAbstractButton(parent), symbol_(symbol), glyph_(glyphSize), pad_(padding)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // The padding widens the clickable square around the glyph: a 12 px glyph with padding 5
        // gives 22 px, a 10 px glyph with none stays at 10.
        const int side = int(glyph_ + 2 * pad_);
        setFixedSize(side, side);
    }
    void setColor(const Theme::Color& color)
    {
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        Glyph::paint(p, symbol_, QRectF(pad_, pad_, glyph_, glyph_), color_());
        if (FocusRing::shown(*this)) FocusRing::paint(p, QRectF(rect()), 5);
    }

private:
    const char* symbol_;
    double glyph_;
    double pad_;
    Theme::Color color_ = Theme::ink3;
};

// The search field's rounded frame; it carries the field's focus ring.
class SearchFrame : public QWidget {
public:
    using QWidget::QWidget;

    void setField(QLineEdit* field)
    {
        field_ = field;
        // A focus change in the field doesn't repaint its parent, yet the ring is drawn by the
        // frame, so the frame has to watch the field's events.
        field_->installEventFilter(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(Theme::line(), 1));
        p.setBrush(Theme::win.withOpacity(0.5));
        p.drawRoundedRect(r, 8, 8);
        if (field_ && FocusRing::shown(*field_)) FocusRing::paint(p, QRectF(rect()), 8);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) update();
        // The event is only observed: the base filter returns false, so the field still handles
        // its own focus change.
        return QWidget::eventFilter(watched, event);
    }

private:
    QLineEdit* field_ = nullptr;
};

}  // namespace

TopBar::TopBar(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(46);
    auto* row = new QHBoxLayout(this);
    // The 1 px bottom margin keeps the widgets off the rule that paintEvent draws along the last
    // pixel row.
    row->setContentsMargins(14, 0, 14, 1);
    row->setSpacing(14);

    auto* frame = new SearchFrame(this);
    search_ = frame;
    search_->setMinimumWidth(120);
    search_->setMaximumWidth(260);
    search_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* field = new QHBoxLayout(search_);
    field->setContentsMargins(10, 5, 10, 5);
    field->setSpacing(7);
    field->addWidget(new GlyphLabel("magnifyingglass", 11, Theme::ink3));
    field_ = new QLineEdit(search_);
    frame->setField(field_);
    field_->setFrame(false);
    field_->setPlaceholderText("Search app or process");
    field_->setFont(Theme::Fonts::body());
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The frame paints the field; only the field's own fill is cleared, so
    // its text colours keep following the application's palette (a style
    // sheet would pin them to the scheme it was polished under).
    QPalette clearFill = field_->palette();
    clearFill.setColor(QPalette::Base, Qt::transparent);
    field_->setPalette(clearFill);
    field->addWidget(field_, 1);
    auto* clear = new TintedGlyphButton("xmark.circle.fill", 10, 0, search_);
    clear->setToolTip("Clear search");
    clear->setAccessibleName("Clear search");
    clear_ = clear;
    clear_->hide();
    field->addWidget(clear_);
    // With a stretch of 200 against the spacer's 1, the frame takes nearly all spare width until
    // it reaches its 260 px maximum; the spacer gets the rest.
    row->addWidget(search_, 200);
    // The spacer is at least 8 px; the row's own spacing already gives more.
    row->addStretch(1);

    auto* toggle = new TintedGlyphButton("sidebar.right", 12, 5, this);
    toggle_ = toggle;
    toggle_->hide();
    row->addWidget(toggle_);

    pill_ = new StatusPill(std::nullopt, "Reading…", this);
    row->addWidget(pill_);

    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        clear_->setVisible(!text.isEmpty());
        emit searchTextEdited(text);
    });
    // Clearing runs through textChanged as well, which hides this button again and reports the
    // empty text.
    connect(clear_, &QAbstractButton::clicked, this, [this] { field_->clear(); });
    connect(toggle_, &QAbstractButton::clicked, this, [this] { emit inspectorToggled(!open_); });
}

void TopBar::setSearchText(const QString& text)
{
    // Setting the text again would move the cursor to the end, which would disturb typing when the
    // owner echoes back what was just reported.
    if (field_->text() != text) field_->setText(text);
}

QString TopBar::searchText() const { return field_->text(); }

// Hiding the frame leaves its text in place, so searchText() still returns it.
void TopBar::setShowsSearch(bool shows) { search_->setVisible(shows); }

void TopBar::setInspectorToggle(std::optional<bool> open)
{
    toggle_->setVisible(open.has_value());
    // None counts as closed, so no earlier open state is left behind while the toggle is hidden.
    open_ = open.value_or(false);
    // The unchecked cast holds because the constructor puts a TintedGlyphButton in toggle_.
    static_cast<TintedGlyphButton*>(toggle_)->setColor(open_ ? Theme::accent : Theme::ink2);
    toggle_->setToolTip(toggleHelp(open_));
    toggle_->setAccessibleName(toggleHelp(open_));
}

void TopBar::setStatus(std::optional<Health> health, const QString& status) { pill_->set(health, status); }

void TopBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::bar());
    p.fillRect(QRect(0, height() - 1, width(), 1), Theme::line());
}

}  // namespace lumetry

#include "moc_TopBar.cpp"

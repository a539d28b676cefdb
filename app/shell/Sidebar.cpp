/*
 * Builds the left column once in the constructor; later calls only change what the rows and the
 * status card show. A click, Enter or an arrow key ends in choose(), which moves the highlight
 * through setSection() and then emits sectionChosen(). setSection() emits nothing itself, so the
 * shell can set the section from outside without hearing it back. The unread count and the key
 * handling look rows up in rows_ with at(), which throws for a missing section, so the constructor
 * has to add a row for each section they name.
 */
#include "app/shell/Sidebar.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

#include "app/kit/FocusRing.h"
#include "app/kit/Glyph.h"
#include "app/kit/MicroLabel.h"
#include "app/kit/OwlMark.h"
#include "app/kit/ScrollPanel.h"
#include "app/kit/StatusDot.h"
#include "app/kit/ThemedLabel.h"

namespace lumetry {

namespace {

// A string_view need not end in a zero byte, so the length is passed along.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The owl and the word "Lumetry", as one accessible element.
QWidget* logo(double height)
{
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(0.22 * height));
    row->addWidget(new OwlMark(height));
    QFont word = Theme::Fonts::mark(height);
    row->addWidget(new ThemedLabel("Lumetry", word, Theme::ink));
    row->addStretch(1);
    w->setAccessibleName("Lumetry");
    return w;
}

}  // namespace

// A section row: glyph, title and (Alerts only) the unread count, with the
// selected look of an accent wash and a 2 px bar at the leading edge.
class Sidebar::Row : public QAbstractButton {
public:
    Row(AppSection section, QWidget* parent) : QAbstractButton(parent), section_(section)
    {
        setText(qs(rawValue(section)));
        setFont(Theme::Fonts::body());
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(text());
    }

    void setSelected(bool selected)
    {
        selected_ = selected;
        update();
    }
    bool selected() const { return selected_; }

    // The painted count stops at "99+", but the accessible description keeps the exact number: 250
    // is drawn as "99+" and described as "250 unread". Below 1 both are empty.
    void setUnread(long long unread)
    {
        unread_ = unread;
        const auto text = unreadText(unread);
        setAccessibleDescription(text ? QString::number(unread) + " unread" : QString());
        update();
    }

    QSize sizeHint() const override { return {160, QFontMetrics(font()).height() + 14}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        if (selected_) {
            QLinearGradient g(r.topLeft(), r.topRight());
            // The wash fades to the same colour at zero alpha, so only its strength changes across
            // the row, not its hue.
            QColor end = Theme::accentDim();
            end.setAlphaF(0);
            g.setColorAt(0, Theme::accentDim());
            g.setColorAt(1, end);
            QPainterPath shape;
            shape.addRoundedRect(r, 8, 8);
            p.fillPath(shape, g);
            QPainterPath bar;
            bar.addRoundedRect(QRectF(0, 0, 2, r.height()), 1, 1);
            p.fillPath(bar, Theme::accent());
        }
        const double x = 10;
        Glyph::paint(p, symbol(section_), QRectF(x + 2, r.center().y() - 7, 14, 14),
                     selected_ ? Theme::accent() : Theme::ink2());
        p.setPen(selected_ ? Theme::ink() : Theme::ink2());
        p.setFont(font());
        // The title starts at 10 + 18 + 10 = 38 and is 48 narrower than the row, so it ends 10 px
        // before the right edge, where the unread count ends too.
        p.drawText(QRectF(x + 18 + 10, 0, r.width() - 48, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        if (const auto count = unreadText(unread_)) {
            p.setFont(Theme::Fonts::metaMono());
            p.setPen(Theme::ink2());
            p.drawText(QRectF(0, 0, r.width() - 10, r.height()), Qt::AlignVCenter | Qt::AlignRight, *count);
        }
        if (FocusRing::shown(*this)) FocusRing::paint(p, r, 8);
    }

private:
    AppSection section_;
    bool selected_ = false;
    long long unread_ = 0;
};

Sidebar::Sidebar(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    // Without this margin the scroll panel would cover the line that paintEvent() draws in the
    // last pixel column.
    outer->setContentsMargins(0, 0, 1, 0);  // the 1 px rule at the trailing edge
    auto* scroll = new ScrollPanel(Qt::Vertical, false, true, Qt::AlignTop | Qt::AlignLeft, this);
    outer->addWidget(scroll);

    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(10, 10, 10, 10);
    stack->setSpacing(3);

    auto* brand = logo(40);
    brand->setContentsMargins(10, 22, 10, 10);
    stack->addWidget(brand);

    const auto caption = [&](const char* text, int top) {
        auto* label = new MicroLabel(text, Theme::ink3);
        label->setContentsMargins(10, top, 10, 4);
        stack->addWidget(label);
    };
    // Clicks reach choose() through the signal, while the event filter sees key presses before the
    // button does; that lets Up and Down change the section, not just the focus.
    const auto addRow = [&](AppSection s) {
        auto* row = new Row(s, column);
        connect(row, &QAbstractButton::clicked, this, [this, s] { choose(s); });
        row->installEventFilter(this);
        rows_[s] = row;
        stack->addWidget(row);
    };
    caption("Computer", 4);
    for (AppSection s : {AppSection::monitor, AppSection::report, AppSection::history, AppSection::alerts}) addRow(s);
    caption("Storage", 12);
    for (AppSection s : {AppSection::spaceMap, AppSection::cleaner}) addRow(s);
    // The stretch takes the spare height, which keeps the status card and the Settings row at the
    // bottom of a tall window.
    stack->addStretch(1);

    // The status card.
    auto* card = new QWidget;
    card->setObjectName("statusCard");
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(9, 9, 9, 9);
    cardRow->setSpacing(9);
    // No health is known until the first setStatus(), so the dot starts without one, beside the
    // "Reading…" headline.
    dot_ = new StatusDot(std::nullopt, 6);
    auto* dotColumn = new QVBoxLayout;
    // The 5 px on top lower the small dot towards the middle of the headline's first line; the
    // stretch below holds it there when the headline or tip wraps.
    dotColumn->setContentsMargins(0, 5, 0, 0);
    dotColumn->addWidget(dot_);
    dotColumn->addStretch(1);
    cardRow->addLayout(dotColumn);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    headline_ = new ThemedLabel("Reading…", Theme::Fonts::body(), Theme::ink);
    headline_->setWordWrap(true);
    tip_ = new ThemedLabel(QString(), Theme::Fonts::micro(), Theme::ink2);
    tip_->setWordWrap(true);
    tip_->hide();
    texts->addWidget(headline_);
    texts->addWidget(tip_);
    cardRow->addLayout(texts, 1);
    auto* cardHolder = new QVBoxLayout;
    cardHolder->setContentsMargins(0, 0, 0, 6);
    cardHolder->addWidget(card);
    stack->addLayout(cardHolder);

    addRow(AppSection::settings);
    scroll->setContent(column);

    // The card paints its own rounded panel.
    struct CardPainter : QObject {
        using QObject::QObject;
        // Runs before the card's own paint event and returns false, so normal handling goes on.
        // The labels are child widgets and are painted after the card, on top of this panel.
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) {
                auto* w = static_cast<QWidget*>(o);
                QPainter p(w);
                p.setRenderHint(QPainter::Antialiasing);
                // Moving the edges in by half a pixel centres the 1 px pen on whole pixels, so the
                // border stays sharp and inside the card.
                const QRectF r = QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
                p.setPen(QPen(Theme::line(), 1));
                p.setBrush(Theme::panel());
                p.drawRoundedRect(r, 9, 9);
            }
            return false;
        }
    };
    // The card is the filter's parent, so both are deleted together.
    card->installEventFilter(new CardPainter(card));

    // These come last because setSection() goes through rows_, which must be filled by then.
    // Neither call emits sectionChosen().
    setSize(ShellSize::regular);
    setSection(AppSection::monitor);
}

// 0 and negative counts give no text, 99 gives "99" and 100 gives "99+".
std::optional<QString> Sidebar::unreadText(long long unread)
{
    if (unread < 1) return std::nullopt;
    if (unread >= 100) return QString("99+");
    return QString::number(unread);
}

// Uses find() so that asking for a section without a row returns null and adds no entry to the
// map.
QWidget* Sidebar::row(AppSection section) const
{
    const auto it = rows_.find(section);
    return it == rows_.end() ? nullptr : it->second;
}

void Sidebar::setSection(AppSection section)
{
    section_ = section;
    // Every row is told, so the old highlight goes off in the same pass that turns the new one on.
    for (auto& [s, row] : rows_) row->setSelected(s == section);
}

void Sidebar::choose(AppSection section)
{
    // The section changes before the signal goes out, so a listener that asks section() already
    // gets the new one.
    setSection(section);
    emit sectionChosen(section);
}

bool Sidebar::eventFilter(QObject* watched, QEvent* event)
{
    // Other events leave here, before the row lookup below, so those sent while the constructor is
    // still adding rows can't hit a missing one.
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const auto key = static_cast<QKeyEvent*>(event)->key();
    // The rows top to bottom, as drawn.
    static constexpr AppSection order[] = {AppSection::monitor, AppSection::report,   AppSection::history,
                                           AppSection::alerts,  AppSection::spaceMap, AppSection::cleaner,
                                           AppSection::settings};
    // This order must match the order in which the constructor adds the rows, or the arrows would
    // jump about on screen.
    const auto at =
        std::find_if(std::begin(order), std::end(order), [&](AppSection s) { return rows_.at(s) == watched; });
    if (at == std::end(order)) return QWidget::eventFilter(watched, event);
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter and Return are handled here and consumed; Space goes on to the button, which turns
        // it into a click.
        choose(*at);
        return true;
    }
    if (key != Qt::Key_Up && key != Qt::Key_Down) return QWidget::eventFilter(watched, event);
    // The ends don't wrap: Down on Alerts steps over the "Storage" caption to the space map, while
    // Up on Monitor stays on Monitor.
    const auto next =
        key == Qt::Key_Up ? (at == std::begin(order) ? at : at - 1) : (at + 1 == std::end(order) ? at : at + 1);
    Row* row = rows_.at(*next);
    FocusRing::keyboardMoved(*row);
    row->setFocus(Qt::OtherFocusReason);
    // At either end the next row can be the section already shown; then the signal isn't sent
    // again.
    if (*next != section_) choose(*next);
    return true;
}

void Sidebar::setStatus(std::optional<Health> health, const QString& headline, const std::optional<QString>& tip)
{
    dot_->setHealth(health);
    headline_->setText(headline);
    tip_->setText(tip.value_or(QString()));
    // Without a tip the label is hidden, not just emptied, so the card's layout leaves no room for
    // it.
    tip_->setVisible(tip.has_value());
}

void Sidebar::setSize(ShellSize size) { setFixedWidth(widthFor(size)); }

void Sidebar::setUnread(long long unread) { rows_.at(AppSection::alerts)->setUnread(unread); }

void Sidebar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::bar());
    // The rule lies in the 1 px margin that the constructor left free.
    p.fillRect(QRect(width() - 1, 0, 1, height()), Theme::line());
}

}  // namespace lumetry

#include "moc_Sidebar.cpp"

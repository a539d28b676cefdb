/*
 * Keeps the full value apart from the elided text that QLabel shows. setValue and each resize go
 * through relayout, which cuts value_ to the current width, while the tooltip, the accessible name
 * and the Copy entry take the full value. The colour is resolved at paint time and reaches QLabel
 * through the palette.
 */
#include "app/kit/IdentifierText.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QTextDocument>

#include "app/kit/ContextMenu.h"

namespace lumetry {

IdentifierText::IdentifierText(const QString& value, const QFont& font, const Theme::Color& color,
                               Qt::TextElideMode mode, bool selectable, const std::optional<QString>& help,
                               QWidget* parent)
    : QLabel(parent), color_(color), mode_(mode), selectable_(selectable), help_(help)
{
    setTextFormat(Qt::PlainText);
    setFont(font);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (selectable) setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Comes last because it elides with the font and builds the tooltip from help_.
    setValue(value);
}

QString IdentifierText::tooltipText(const QString& value, const std::optional<QString>& help)
{
    const QString text = help ? *help + "\n" + value : value;
    // A tooltip that looks like markup is shown as rich text: names and paths
    // come from other programs, so such a one is escaped to read as written.
    if (!Qt::mightBeRichText(text)) return text;
    // Escaping comes before the line breaks are put in, or the <br> tags would be escaped too and
    // show as text.
    return "<qt>" + text.toHtmlEscaped().replace("\n", "<br>") + "</qt>";
}

void IdentifierText::setValue(const QString& value)
{
    value_ = value;
    setToolTip(tooltipText(value, help_));
    setAccessibleName(value);
    relayout();
}

QSize IdentifierText::sizeHint() const
{
    const QMargins m = contentsMargins();
    // Measured from value_, not the shown text, so a label that was elided still asks for the room
    // its whole value needs.
    return {fontMetrics().horizontalAdvance(value_) + m.left() + m.right() + 1, QLabel::sizeHint().height()};
}

// Zero width lets a layout squeeze the label, and relayout then elides.
QSize IdentifierText::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void IdentifierText::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    relayout();
}

void IdentifierText::relayout()
{
    const QString shown = fontMetrics().elidedText(value_, mode_, std::max(0, contentsRect().width()));
    // Setting a QLabel's text makes it update its geometry, so an unchanged text is left alone.
    if (shown != text()) setText(shown);
}

void IdentifierText::paintEvent(QPaintEvent* event)
{
    const QColor wanted = color_();
    // Setting the palette schedules another repaint, so it is done just when the colour differs;
    // otherwise each paint would cause the next.
    if (palette().color(QPalette::WindowText) != wanted) {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, wanted);
        p.setColor(QPalette::Text, wanted);
        setPalette(p);
    }
    QLabel::paintEvent(event);
}

void IdentifierText::contextMenuEvent(QContextMenuEvent* event)
{
    if (!selectable_) return QLabel::contextMenuEvent(event);
    ContextMenu menu(this);
    menu.add("Copy", [value = value_] { QGuiApplication::clipboard()->setText(value); });
    menu.exec(event->globalPos());
}

}  // namespace lumetry

#include "moc_IdentifierText.cpp"

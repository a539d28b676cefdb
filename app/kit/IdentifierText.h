#pragma once

// A one-line identifier or path: elided at the head, middle or tail instead of
// shrinking, its whole value in the tooltip (after `help` and a line break
// when given) and as its accessible name; when selectable, the user can
// select it and "Copy" copies the whole value, not the elided text.
//     new IdentifierText(path, Theme::Fonts::metaMono(), Theme::ink3, Qt::ElideMiddle, true);

#include <QLabel>

#include <optional>

#include "app/kit/Theme.h"

namespace lumetry {

class IdentifierText : public QLabel {
    Q_OBJECT
public:
    IdentifierText(const QString& value, const QFont& font, const Theme::Color& color, Qt::TextElideMode mode,
                   bool selectable, const std::optional<QString>& help = std::nullopt, QWidget* parent = nullptr);

    QString value() const { return value_; }
    void setValue(const QString& value);
    // The tooltip: help, a line break and the value; the value alone without help.
    static QString tooltipText(const QString& value, const std::optional<QString>& help);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void relayout();

    QString value_;
    Theme::Color color_;
    Qt::TextElideMode mode_;
    bool selectable_;
    std::optional<QString> help_;
};

}  // namespace lumetry

#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>
#include <string>

#include "core/base/Date.h"
#include "core/storage/SizeNode.h"
#include "core/storage/SunburstArc.h"

namespace lumetry {

// The small card that describes the ring segment under the pointer: kind
// with a swatch, name, place, size and share, what it is for, when it was
// last used, and what a click does. Ignores the pointer.
class ArcTooltip : public QWidget {
public:
    static constexpr int cardWidth = 260;
    static constexpr int assumedHeight = 170;

    struct Content {
        QString kind;
        QColor tint;
        QString title;
        QString path;
        QString size;
        std::optional<QString> share;
        QString detail;
        std::optional<QString> lastUsed;
        std::optional<QString> hint;
    };

    // The card's texts for an arc, from the tree shown (null without one).
    static Content content(const SunburstArc& arc, const SizeNode* root, const std::string& home, Date now);
    // Where the card's top-left corner goes for a pointer in a view of this size.
    static QPoint placement(QPointF pointer, QSize view);

    explicit ArcTooltip(QWidget* parent = nullptr);
    void setContent(Content content);
    const Content& shown() const { return content_; }
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int layout(QPainter* painter) const;
    Content content_;
};

}  // namespace lumetry

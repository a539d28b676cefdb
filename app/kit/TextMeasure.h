#pragma once

// Sizes of text as the kit's labels lay it out, for delegates that paint
// their rows instead of placing labels.

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QString>

#include <cmath>
#include <string>

namespace lumetry::TextMeasure {

// The height of one line of text as a label lays it out, which can be a pixel
// more than the font's rounded height.
inline int lineHeight(const QFont& font)
{
    return QFontMetrics(font).boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::AlignLeft, QStringLiteral("Ag")).height();
}

inline int width(const QFont& font, const std::string& text)
{
    return QFontMetrics(font).horizontalAdvance(QString::fromStdString(text));
}

// The least whole width a text shows whole in: elided to it, the text stays
// as it is. The rounded advance can be a fraction of a pixel short of it.
inline int wholeWidth(const QFontMetricsF& metrics, const QString& text)
{
    return static_cast<int>(std::ceil(metrics.horizontalAdvance(text)));
}

}  // namespace lumetry::TextMeasure

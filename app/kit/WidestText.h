#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <cstdint>
#include <vector>

namespace lumetry {

// The widest of many texts in one font, for a layout that only changes once
// a text passes some limit: a text that can't be wider than the limit, nor
// than one already measured, is never shaped. Only texts of printable ASCII
// are bounded unshaped, by their length; any other is measured when asked.
class WidestText {
public:
    explicit WidestText(const QFont& font);

    void clear();
    // A text, with the room it takes beside it (a tag after a name).
    void add(const QString& text, int beside = 0);
    // The widest text with the room beside it, whole width (TextMeasure::
    // wholeWidth): exact when it is above `limit`, else at most `limit`.
    int widest(int limit) const;

private:
    struct Text {
        std::int64_t bound;
        QString text;
        int beside;
    };
    QFontMetricsF metrics_;
    int perCharacter_;  // no printable ASCII character is wider, kerned or not
    // Measured only as asked, the widest bound first: a cache, so `widest`
    // stays a question.
    mutable std::vector<Text> unmeasured_;
    mutable bool ordered_ = true;
    mutable int widest_ = 0;
};

}  // namespace lumetry

/*
 * Finds the widest of many texts while shaping as few as it can. Each text gets an upper bound on
 * its width, and a query measures from the largest bound down until the rest can't matter.
 * Measured texts leave the list, so later queries only do what is still open.
 */
#include "app/kit/WidestText.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/kit/TextMeasure.h"

namespace lumetry {

WidestText::WidestText(const QFont& font) : metrics_(font), perCharacter_(0)
{
    double widest = 0;
    for (char16_t c = 0x20; c <= 0x7e; ++c) widest = std::max(widest, metrics_.horizontalAdvance(QChar(c)));
    // A pixel more for kerning or a contextual form, which may widen a pair.
    perCharacter_ = static_cast<int>(std::ceil(widest)) + 1;
}

void WidestText::clear()
{
    unmeasured_.clear();
    ordered_ = true;
    widest_ = 0;
}

void WidestText::add(const QString& text, int beside)
{
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7e; });
    // Any other script may shape wider than its characters: it is measured.
    const std::int64_t bound = ascii ? static_cast<std::int64_t>(text.size()) * perCharacter_ + beside
                                     : std::numeric_limits<std::int64_t>::max();
    // It can't beat a width already measured, so it need not be kept.
    if (bound <= widest_) return;
    unmeasured_.push_back({bound, text, beside});
    ordered_ = false;
}

int WidestText::widest(int limit) const
{
    const auto byBound = [](const Text& a, const Text& b) { return a.bound < b.bound; };
    if (!ordered_) {
        std::make_heap(unmeasured_.begin(), unmeasured_.end(), byBound);
        ordered_ = true;
    }
    // With 12 per character, a text of 5 and 20 beside has bound 80; at limit 100 it is left
    // unmeasured.
    while (!unmeasured_.empty() && unmeasured_.front().bound > std::max(widest_, limit)) {
        std::pop_heap(unmeasured_.begin(), unmeasured_.end(), byBound);
        const Text& text = unmeasured_.back();
        widest_ = std::max(widest_, TextMeasure::wholeWidth(metrics_, text.text) + text.beside);
        unmeasured_.pop_back();
    }
    return widest_;
}

}  // namespace lumetry

#include "app/kit/WidestText.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/kit/TextMeasure.h"
#include "app/kit/Theme.h"

namespace lumetry {
namespace {

// Texts that shape otherwise than their characters one by one: kerned pairs,
// ligatures, contextual forms, other scripts, combining marks and emoji; and
// texts of few but wide characters, which a bound by their count would pass
// over: capitals, Chinese and full-width letters.
QStringList awkwardTexts()
{
    return {"AVAVAVAV",
            "WWWWWWWW",
            QString(30, QChar('W')),
            QString(24, QChar('M')),
            QString::fromUtf8("\u6570\u636e\u6587\u4ef6\u5939\u5907\u4efd\u4e8c\u3007\u4e8c\u56db\u5e74\u7167\u7247"),
            QString::fromUtf8("\uff22\uff21\uff23\uff2b\uff35\uff30\uff3f\uff12\uff10\uff12\uff14"),
            "To.Ty.Yo.Wa",
            "ffi ffl fifi",
            "->=>>><--",
            "1920x1080",
            "www...@@@mm",
            "Quarterly financial statements and supporting docs 2025 fina",
            QString::fromUtf8("\u03a9\u03bc\u03ad\u03b3\u03b1"),
            QString::fromUtf8("\u6570\u636e\u5907\u4efd"),
            QString::fromUtf8("cafe\u0301 cre\u0300me"),
            QString::fromUtf8("\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"),
            QString::fromUtf8("\U0001F642\U0001F642\U0001F642")};
}

std::vector<QFont> listFonts() { return {Theme::Fonts::body(), Theme::Fonts::micro(), Theme::Fonts::metaMono()}; }

// Elided to its whole width a text stays as it is, and a pixel less cuts it,
// in the middle as at the end.
TEST(TextMeasure, ATextElidedToItsWholeWidthStaysWhole)
{
    for (const QFont& font : listFonts())
        for (const QString& text : awkwardTexts()) {
            SCOPED_TRACE(text.toStdString());
            const int whole = TextMeasure::wholeWidth(QFontMetricsF(font), text);
            const QFontMetrics metrics(font);
            for (const Qt::TextElideMode mode : {Qt::ElideRight, Qt::ElideMiddle}) {
                EXPECT_EQ(metrics.elidedText(text, mode, whole), text);
                EXPECT_NE(metrics.elidedText(text, mode, whole - 1), text);
            }
        }
}

// The widest text, with the room beside it, is exact wherever it is above
// the limit asked (just above it too) and otherwise no more than the limit:
// each text alone, so none is passed over unmeasured for a bound short of its
// width, and all of them together.
TEST(WidestText, ExactAboveTheLimitAndWithinItBelow)
{
    for (const QFont& font : listFonts()) {
        const QFontMetricsF metrics(font);
        std::vector<QStringList> lists;
        for (const QString& text : awkwardTexts()) lists.push_back({text, "a"});
        lists.push_back(awkwardTexts());
        for (const QStringList& list : lists)
            for (const int beside : {0, 60}) {
                SCOPED_TRACE(list.join(" | ").toStdString() + " beside " + std::to_string(beside));
                int exact = 0;
                for (const QString& text : list)
                    exact = std::max(exact, TextMeasure::wholeWidth(metrics, text) + beside);
                for (const int limit : {0, exact - 1, exact, exact + 1, 100'000}) {
                    WidestText widest(font);
                    for (const QString& text : list) widest.add(text, beside);
                    const int got = widest.widest(limit);
                    if (exact > limit)
                        EXPECT_EQ(got, exact) << "limit " << limit;
                    else
                        EXPECT_LE(got, limit);
                }
            }
    }
}

// Asked again under a lower limit it measures what it passed over; a text
// added after a question counts; cleared, it holds nothing.
TEST(WidestText, FollowsLaterQuestionsAndTexts)
{
    const QFont font = Theme::Fonts::body();
    const QFontMetricsF metrics(font);
    const QString shorter = "Downloads", longer = "photos-from-the-old-laptop-backup-of-summer-2019-unsorted";
    WidestText widest(font);
    int shorters = 0;
    for (int i = 0; i < 1000; ++i) {
        widest.add(shorter + QString::number(i));
        shorters = std::max(shorters, TextMeasure::wholeWidth(metrics, shorter + QString::number(i)));
    }
    EXPECT_LE(widest.widest(100'000), 100'000);
    EXPECT_EQ(widest.widest(0), shorters);
    widest.add(longer, 12);
    EXPECT_EQ(widest.widest(0), TextMeasure::wholeWidth(metrics, longer) + 12);
    widest.clear();
    EXPECT_EQ(widest.widest(0), 0);
}

}  // namespace
}  // namespace lumetry

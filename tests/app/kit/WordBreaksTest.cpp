#include "app/kit/WordBreaks.h"

#include <QFont>
#include <QFontMetrics>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

namespace lumetry {
namespace {

constexpr QChar zeroWidthSpace(0x200B);

// Each piece between the breaks added: one grapheme or a word left whole.
QStringList pieces(const QString& text) { return text.split(zeroWidthSpace); }

// Only a word wider than the width is broken, and then between each of its
// characters and nowhere else; a word ends where a line may (after a space,
// a hyphen or a slash). A word exactly as wide as the width fits.
TEST(WordBreaks, OnlyAWordWiderThanTheWidthIsBroken)
{
    QFont font;
    font.setPixelSize(16);
    const QFontMetrics metrics(font);
    const QString longWord = "a_really_long_application_name_for_testing";
    const int fits = metrics.horizontalAdvance(longWord);
    struct Case {
        const char* what;
        QString text;
        int width;
        QString brokenWord;  // the one word to be broken, none where nothing is
    };
    const Case cases[] = {
        {"words that fit", "Quitting Slack would free about 1 MB.", 200, {}},
        {"a word as wide as the width", longWord, fits, {}},
        {"a word a pixel wider", longWord, fits - 1, longWord},
        {"in a sentence", "Quitting " + longWord + " would free about 1 MB.", 200, longWord},
        {"parts that fit between hyphens", "gnome-shell-calendar-server-and-more", 120, {}},
        {"a path of short folders", "/home/someone/projects/lumetry/build/tests", 120, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString shown = breakWideWords(c.text, metrics, c.width);
        EXPECT_EQ(QString(shown).remove(zeroWidthSpace), c.text) << "nothing else changes";
        if (c.brokenWord.isEmpty()) {
            EXPECT_EQ(shown, c.text);
            continue;
        }
        const qsizetype at = c.text.indexOf(c.brokenWord);
        EXPECT_EQ(shown.left(at), c.text.left(at)) << "the words before are whole";
        const QStringList parts = pieces(shown.mid(at, 2 * c.brokenWord.size() - 1));
        EXPECT_EQ(parts.size(), c.brokenWord.size());
        for (const QString& part : parts) EXPECT_EQ(part.size(), 1) << part.toStdString();
    }
}

// A letter and its combining accent are one character: never parted.
TEST(WordBreaks, AnAccentStaysWithItsLetter)
{
    QFont font;
    font.setPixelSize(16);
    const QString word = QString("e\u0301").repeated(40);
    const QString shown = breakWideWords(word, QFontMetrics(font), 50);
    const QStringList parts = pieces(shown);
    EXPECT_EQ(parts.size(), 40);
    for (const QString& part : parts) EXPECT_EQ(part, QString("e\u0301"));
}

}  // namespace
}  // namespace lumetry

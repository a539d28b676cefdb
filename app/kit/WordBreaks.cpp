#include "app/kit/WordBreaks.h"

#include <QFontMetrics>
#include <QTextBoundaryFinder>

namespace lumetry {

namespace {

constexpr QChar zeroWidthSpace(0x200B);

// `word` with a break after each of its characters but the last; a
// character is a whole grapheme, so no accent is parted from its letter.
QString brokenAnywhere(const QString& word)
{
    QString out;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
    qsizetype from = 0;
    for (qsizetype to = graphemes.toNextBoundary(); to != -1; to = graphemes.toNextBoundary()) {
        if (from > 0) out += zeroWidthSpace;
        out += word.mid(from, to - from);
        from = to;
    }
    return out;
}

}  // namespace

QString breakWideWords(const QString& text, const QFontMetrics& metrics, int width)
{
    // A word here is what lies between two places a line may end (spaces,
    // and after a hyphen or a slash), as the label itself breaks.
    QString out;
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    qsizetype from = 0;
    for (qsizetype to = lines.toNextBoundary(); to != -1; to = lines.toNextBoundary()) {
        const QString word = text.mid(from, to - from);
        out += metrics.horizontalAdvance(word.trimmed()) > width ? brokenAnywhere(word) : word;
        from = to;
    }
    return out;
}

}  // namespace lumetry

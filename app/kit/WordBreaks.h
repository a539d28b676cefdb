#pragma once

// A wrapping label breaks lines between words only, so one word wider than
// the label (a long program name without spaces) would stick out past it and
// push its panel wider than the window. Such a word is given a zero-width
// break between its characters; words that fit are left whole.
//     name->setText(breakWideWords(appName, QFontMetrics(name->font()), 235));

#include <QString>

class QFontMetrics;

namespace lumetry {

// `text` with U+200B between the characters of each word wider than `width`
// in `metrics`; a word ends where the label may end a line.
QString breakWideWords(const QString& text, const QFontMetrics& metrics, int width);

}  // namespace lumetry

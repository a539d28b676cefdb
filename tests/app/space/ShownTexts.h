#pragma once

// The texts a widget shows in its labels and buttons, each whole (a label's
// own text, not the part that fits), in reading order: line by line from the
// top, and along a line from the left (what stands beside the first of a line,
// within its height, is on that line). Lay the widget out (show it) first.
//     EXPECT_TRUE(test::shownTexts(&tray).contains("Done"));

#include <QAbstractButton>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "app/kit/IdentifierText.h"

namespace lumetry::test {

inline QStringList shownTexts(QWidget* root)
{
    struct Shown {
        QRect box;
        QString text;
    };
    std::vector<Shown> shown;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root)) continue;
        QString text;
        if (auto* identifier = qobject_cast<IdentifierText*>(w))
            text = identifier->value();
        else if (auto* label = qobject_cast<QLabel*>(w))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = button->text();
        if (!text.isEmpty()) shown.push_back({QRect(w->mapTo(root, QPoint(0, 0)), w->size()), text});
    }
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Shown& a, const Shown& b) { return a.box.center().y() < b.box.center().y(); });
    QStringList texts;
    for (std::size_t first = 0; first < shown.size();) {
        std::size_t end = first + 1;
        const QRect& lead = shown[first].box;
        while (end < shown.size() && shown[end].box.center().y() <= lead.bottom()) ++end;
        std::stable_sort(shown.begin() + static_cast<std::ptrdiff_t>(first),
                         shown.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const Shown& a, const Shown& b) { return a.box.x() < b.box.x(); });
        for (std::size_t i = first; i < end; ++i) texts << shown[i].text;
        first = end;
    }
    return texts;
}

// Texts as UTF-8, which a failed comparison prints as text.
inline std::vector<std::string> utf8(const QStringList& texts)
{
    std::vector<std::string> out;
    for (const QString& t : texts) out.push_back(t.toStdString());
    return out;
}

}  // namespace lumetry::test

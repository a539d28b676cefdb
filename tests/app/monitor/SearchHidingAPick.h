#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QString>

#include <algorithm>
#include <optional>
#include <vector>

#include "app/live/WaitFor.h"
#include "core/health/AppUsage.h"

namespace lumetry::test {

// An app to pick (neither a browser nor part of the system) and a search, a
// browser's name in `upper` or lower case, that lists the browser and hides
// the pick.
struct SearchHidingAPick {
    AppUsage picked;
    AppUsage listed;
    QString search;
};

inline std::optional<SearchHidingAPick> searchHidingAPick(const std::vector<AppUsage>& apps, bool upper)
{
    const auto picked = std::find_if(apps.begin(), apps.end(), [](const AppUsage& a) {
        return a.category != AppCategory::browsers && a.category != AppCategory::system;
    });
    const auto browser =
        std::find_if(apps.begin(), apps.end(), [](const AppUsage& a) { return a.category == AppCategory::browsers; });
    if (picked == apps.end() || browser == apps.end()) return std::nullopt;
    const QString name = QString::fromStdString(browser->name);
    const QString search = upper ? name.toUpper() : name.toLower();
    if (QString::fromStdString(picked->name + "\n" + picked->detail).contains(search, Qt::CaseInsensitive))
        return std::nullopt;
    return SearchHidingAPick{.picked = *picked, .listed = *browser, .search = search};
}

// Content an inspector replaced goes once the event loop turns, as it does in the app.
inline void settleReplacedContent()
{
    spin(10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace lumetry::test

#pragma once

class QWidget;

namespace lumetry {

struct SectionContext;

// The History, Alerts and Report screens and the history inspector as the
// window shell builds them: bound to the window's models and following the
// recorder's revision, unread count and failure text.
namespace HistorySections {

QWidget* history(const SectionContext& context);
QWidget* historyInspector(const SectionContext& context);
QWidget* alerts(const SectionContext& context);
QWidget* report(const SectionContext& context);

}  // namespace HistorySections

}  // namespace lumetry

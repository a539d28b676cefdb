/*
 * Loads the switch from UserDefaults once and writes each later toggle back under the same key.
 */
#include "app/shell/NotifyRow.h"

#include <QHBoxLayout>

#include "app/kit/ThemedLabel.h"
#include "app/live/UserDefaults.h"
#include "app/shell/ToggleSwitch.h"

namespace lumetry {
namespace {

QString text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

QString NotifyRow::key(Resource resource) { return "notify." + text(rawValue(resource)); }

NotifyRow::NotifyRow(Resource resource, UserDefaults& defaults, QWidget* parent)
    : QWidget(parent), resource_(resource), switch_(new ToggleSwitch("Notify me about " + text(title(resource)), this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new ThemedLabel(text(title(resource)), Theme::Fonts::body(), Theme::ink));
    row->addSpacing(12);
    row->addStretch(1);
    row->addWidget(switch_, 0, Qt::AlignVCenter);
    // Set before the connection below is made, so that showing the default true for an absent key
    // stores nothing.
    switch_->setCheckedQuietly(defaults.boolValue(key(resource), true));
    // The lambda holds `defaults` by reference: it must outlive the row, whose destruction ends
    // the connection.
    connect(switch_, &QAbstractButton::toggled, this,
            [&defaults, resource](bool on) { defaults.setValue(key(resource), on); });
}

}  // namespace lumetry

#include "moc_NotifyRow.cpp"

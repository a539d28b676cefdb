/*
 * Lays out the battery part of the panel from a reading and a session, all in the constructor. A
 * status row comes first, then either a note that measuring is under way or a heading, one row for
 * each leading app and a footnote. The figures become label text once and no label is kept for
 * later, so new figures need a newly built section.
 */
#include "app/monitor/BatterySection.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

#include "app/kit/MicroLabel.h"
#include "app/kit/ThemedLabel.h"
#include "app/monitor/PanelContent.h"
#include "app/monitor/PanelDot.h"
#include "core/base/Format.h"

namespace lumetry {

BatterySection::BatterySection(const BatteryReading& battery, const BatterySession& session, QWidget* parent)
    : Hairline(Hairline::top, parent)
{
    auto* column = new QVBoxLayout(this);
    // The column adds no space of its own: the rows bring it, 14 at each side, and two
    // neighbouring app rows stand 5 + 5 = 10 apart.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(14, 12, 14, 6);
    statusRow->addWidget(new MicroLabel("On battery", Theme::ink3, this), 0, Qt::AlignBaseline);
    statusRow->addSpacing(8);
    statusRow->addStretch(1);
    statusRow->addWidget(new ThemedLabel(QString::fromStdString(BatteryText::status(battery)), Theme::Fonts::metaMono(),
                                         Theme::ink2, this),
                         0, Qt::AlignBaseline);
    column->addLayout(statusRow);

    auto wrapped = [this](const QString& text, const QFont& font, const Theme::Color& color, QMargins margins) {
        auto* label = new ThemedLabel(text, font, color, this);
        label->setWordWrap(true);
        label->setContentsMargins(margins);
        return label;
    };

    const std::vector<EnergyShare> leaders = session.leaders(3);
    // Without leaders the section ends here, so heading and footnote never stand over an empty
    // list.
    if (leaders.empty()) {
        column->addWidget(wrapped("Lumetry is measuring which apps use the most energy.", Theme::Fonts::micro(),
                                  Theme::ink2, {14, 0, 14, 12}));
        return;
    }
    std::optional<std::string> since;
    if (session.since()) {
        // Qt counts in milliseconds, hence the factor 1000. Only the local time of day is shown,
        // so a start yesterday at 18:05 reads like one today.
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(session.since()->secondsSince1970 * 1000));
        since = QLocale::system().toString(at.time(), QLocale::ShortFormat).toStdString();
    }
    column->addWidget(wrapped(QString::fromStdString(BatteryText::heading(since)), Theme::Fonts::micro(), Theme::ink2,
                              {14, 0, 14, 2}));
    for (const EnergyShare& leader : leaders) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(14, 5, 14, 5);
        row->setSpacing(9);
        row->addWidget(new PanelDot(std::nullopt, this));
        auto* name = new ThemedLabel(QString::fromStdString(leader.name), Theme::Fonts::body(), Theme::ink, this);
        // Ignoring the width hint keeps a long app name from widening the panel; the name gets
        // what the dot and the percentage leave.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(name, 1);
        row->addWidget(new ThemedLabel(QString::fromStdString(Format::percent(leader.share)), Theme::Fonts::metaMono(),
                                       Theme::ink2, this));
        column->addLayout(row);
    }
    column->addWidget(wrapped("Shares of what your apps used. The screen and Linux itself aren't counted.",
                              Theme::Fonts::micro(), Theme::ink3, {14, 4, 14, 12}));
}

}  // namespace lumetry

#include "moc_BatterySection.cpp"

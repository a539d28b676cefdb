/*
 * Stacks the panel's closing menu rows in one column, with a thin line that sets quitting apart
 * from the rest. Each callback is moved out of the by-value actions into its row, which runs it on
 * a click.
 */
#include "app/monitor/PanelFooter.h"

#include <QVBoxLayout>

#include "app/monitor/PanelMenuRow.h"

namespace lumetry {

PanelFooter::PanelFooter(Actions actions, QWidget* parent) : Hairline(Hairline::top, parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(5, 5, 5, 5);
    column->setSpacing(0);
    open_ = new PanelMenuRow("Open Lumetry", std::nullopt, std::nullopt, std::move(actions.openWindow), this);
    open_->setObjectName("openLumetry");
    column->addWidget(open_);
    feedback_ = new PanelMenuRow("Send feedback…", std::nullopt, std::nullopt, std::move(actions.sendFeedback), this);
    column->addWidget(feedback_);
    // The line sits in a layout of its own for its margins: 9 px at the sides matches the rows'
    // text padding, so it starts level with the titles.
    auto* divider = new Hairline(Hairline::none, this);
    divider->setFill(Theme::line);
    divider->setFixedHeight(1);
    auto* dividerBox = new QVBoxLayout;
    dividerBox->setContentsMargins(9, 4, 9, 4);
    dividerBox->addWidget(divider);
    column->addLayout(dividerBox);
    quit_ = new PanelMenuRow("Quit Lumetry", std::nullopt, QStringLiteral("Ctrl+Q"), std::move(actions.quit), this);
    quit_->setObjectName("quitLumetry");
    column->addWidget(quit_);
}

}  // namespace lumetry

#include "moc_PanelFooter.cpp"

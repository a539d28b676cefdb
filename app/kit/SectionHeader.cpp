/*
 * Puts a title and an optional trailing text in one row, with a stretch between them that pushes
 * them to opposite edges.
 */
#include "app/kit/SectionHeader.h"

#include <QHBoxLayout>

#include "app/kit/MicroLabel.h"

namespace lumetry {

SectionHeader::SectionHeader(const QString& title, const std::optional<QString>& trailing, QWidget* parent)
    : QWidget(parent),
      title_(new MicroLabel(title, Theme::ink2, this)),
      trailing_(new ThemedLabel(QString(), Theme::Fonts::microMono(), Theme::ink3, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(title_);
    row->addStretch(1);
    row->addWidget(trailing_);
    setTrailing(trailing);
}

void SectionHeader::setTrailing(const std::optional<QString>& trailing)
{
    trailing_->setText(trailing.value_or(QString()));
    // Only nullopt hides the label; an empty string leaves it visible, though without text.
    trailing_->setVisible(trailing.has_value());
}

}  // namespace lumetry

#include "moc_SectionHeader.cpp"

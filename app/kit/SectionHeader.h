#pragma once

// A caption row above a card or list: the title as a MicroLabel in
// Theme::ink2 at the leading edge and, when given, a trailing text in 11 px
// monospaced Theme::ink3 at the trailing edge.
//     new SectionHeader("Slow periods", QString("3 today"));

#include <QWidget>

#include <optional>

namespace lumetry {

class MicroLabel;
class ThemedLabel;

class SectionHeader : public QWidget {
    Q_OBJECT
public:
    explicit SectionHeader(const QString& title, const std::optional<QString>& trailing = std::nullopt,
                           QWidget* parent = nullptr);

    void setTrailing(const std::optional<QString>& trailing);
    MicroLabel* titleLabel() const { return title_; }
    ThemedLabel* trailingLabel() const { return trailing_; }

private:
    MicroLabel* title_;
    ThemedLabel* trailing_;
};

}  // namespace lumetry

#pragma once

// What a screen or side panel shows instead of its content: nothing yet,
// nothing found, or a failure. A glyph in a tinted circle, a title and a
// message (wrapped within 340 px, never cut), and a detail when given, centred on the aurora surface;
// in a small area it scrolls without indicators. Given the keyboard (a page
// with no control of its own), it rings its texts.
//     new EmptyState("waveform.path.ecg", "Reading your computer",
//                    "The first readings take a few seconds.", Theme::accent);

#include <QWidget>

#include <string>

#include "app/kit/Theme.h"

namespace lumetry {

class GlyphLabel;
class ThemedLabel;

class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(const std::string& icon, const QString& title, const QString& message, const Theme::Color& accent,
               QWidget* parent = nullptr);

    void setContent(const std::string& icon, const QString& title, const QString& message);
    // A smaller line beneath the message, such as what the system said; none when empty.
    void setDetail(const QString& detail);
    QString title() const;
    QString message() const;
    QString detail() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Badge;
    Badge* badge_ = nullptr;
    GlyphLabel* glyph_;
    ThemedLabel* title_;
    ThemedLabel* message_;
    ThemedLabel* detail_;
    QWidget* detailLine_;
    QString detailText_;
};

}  // namespace lumetry

#pragma once

// A scroll area without frame or background of its own. The content spans the
// visible width; with `fillsHeight` it is at least as tall as the visible area
// (a content that can grow fills it and places its parts with stretches; one
// of fixed height is placed by `alignment`), while long content scrolls.
// Without indicators it still scrolls by wheel and keys. A control inside that
// takes the keyboard focus is scrolled into view, wherever the focus came from,
// and kept there while the content settles around it (a control just made is
// shown and laid out later), until the user scrolls.
//     auto* panel = new ScrollPanel(Qt::Vertical, false, true, Qt::AlignCenter);
//     panel->setContent(column);

#include <QPointer>
#include <QScrollArea>

namespace lumetry {

class ScrollPanel : public QScrollArea {
    Q_OBJECT
public:
    ScrollPanel(Qt::Orientations axes, bool showsIndicators, bool fillsHeight, Qt::Alignment alignment,
                QWidget* parent = nullptr);
    ~ScrollPanel() override;

    // Takes ownership; replaces any earlier content.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reveal(QWidget* focused);
    void follow(QWidget* focused);

    QWidget* holder_;
    QPointer<QWidget> following_;  // the control with the keyboard, kept in view
    QWidget* content_ = nullptr;
    Qt::Orientations axes_;
    bool fillsHeight_;
    Qt::Alignment alignment_;
    QMetaObject::Connection focusWatch_;
};

}  // namespace lumetry

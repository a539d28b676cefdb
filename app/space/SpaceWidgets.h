#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "app/kit/Theme.h"

namespace lumetry {

// Small widgets the disk-space views share.

// One line of plain text, cut with an ellipsis where it doesn't fit.
class ElidedLabel : public QWidget {
public:
    ElidedLabel(const QString& text, const QFont& font, const Theme::Color& color, Qt::TextElideMode mode,
                QWidget* parent = nullptr);
    void setText(const QString& text);
    const QString& text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    Theme::Color color_;
    Qt::TextElideMode mode_;
};

// A plain button showing one symbol; dims when disabled.
class SymbolButton : public QAbstractButton {
public:
    SymbolButton(const QString& symbol, int size, QColor color, QWidget* parent = nullptr);
    void setSymbol(const QString& symbol, QColor color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    int size_;
    QColor color_;
};

// A rounded pill of text on a tinted ground (kind badges, tags).
class Pill : public QWidget {
public:
    Pill(const QString& text, const QFont& font, QColor ink, QColor ground, int padX, int padY, double radius,
         QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor ink_, ground_;
    int padX_, padY_;
    double radius_;
};

// An indeterminate activity mark; `still` draws one fixed frame (captures).
class Spinner : public QWidget {
public:
    Spinner(int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer timer_;
    int frame_ = 0;
};

// One line of plain text in a theme colour that follows the appearance.
QLabel* plainLabel(const QString& text, const QFont& font, const Theme::Color& color, QWidget* parent = nullptr);
// Wrapping plain text for sentences taken from the disk or the rules.
QLabel* sentence(const QString& text, const QFont& font, const Theme::Color& color, QWidget* parent = nullptr);

// The compact buttons of a primary and a secondary action.
QAbstractButton* filledButton(const QString& text, QWidget* parent = nullptr);
QAbstractButton* secondaryButton(const QString& text, QWidget* parent = nullptr);
// A confirmation's button row, right-aligned: "Cancel", then the action.
QHBoxLayout* confirmButtons(const QString& action, std::function<void()> onCancel, std::function<void()> onAction,
                            QWidget* parent);
// A flat text button ("Scan again", "Cancel", breadcrumb entries).
QPushButton* linkButton(const QString& text, const QFont& font, const Theme::Color& color, QWidget* parent = nullptr);

// The shared empty or failure state: a symbol on a tinted circle, a title and a message.
QWidget* emptyState(const QString& symbol, const QString& title, const QString& message, QWidget* parent = nullptr);

}  // namespace lumetry

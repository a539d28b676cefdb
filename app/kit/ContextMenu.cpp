/*
 * Collects entries through add(), then runs them as one menu in exec(), which opens nothing if
 * QPointer shows that the menu or its source has gone.
 */
#include "app/kit/ContextMenu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace lumetry {

ContextMenu::ContextMenu(QWidget* source) : source_(source), menu_(new QMenu)
{
    // Gone with its source, so no entry can act on a row that was replaced.
    if (source_) QObject::connect(source_.data(), &QObject::destroyed, menu_.data(), &QWidget::close);
}

ContextMenu::~ContextMenu() { delete menu_.data(); }

QAction* ContextMenu::add(const QString& text, std::function<void()> run, bool enabled)
{
    QAction* action = menu_->addAction(text);
    action->setEnabled(enabled);
    // The handler holds its own weak copy of the source and its own `run`, so it uses nothing of
    // this object when it fires.
    QObject::connect(action, &QAction::triggered, menu_.data(), [source = source_, run = std::move(run)] {
        if (source && run) run();
    });
    return action;
}

void ContextMenu::addSeparator() { menu_->addSeparator(); }

bool ContextMenu::isEmpty() const { return !menu_ || menu_->isEmpty(); }

void ContextMenu::exec(const QPoint& globalPos)
{
    if (!menu_ || !source_) return;
    menu_->exec(globalPos);
}

}  // namespace lumetry

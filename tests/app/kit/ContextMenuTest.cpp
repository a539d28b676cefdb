/*
 * Checks what a text's context menu does when the text is deleted or changed while the menu is
 * open. Both tests go through test::runMenuWhile with one callback that alters the source and one
 * that triggers "Copy", then use the clipboard to tell whether the entry ran and with which value.
 */
#include "app/kit/ContextMenu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>

#include <gtest/gtest.h>

#include "app/kit/IdentifierText.h"
#include "app/kit/Theme.h"
#include "tests/app/kit/MenuRun.h"

namespace lumetry {
namespace {

// A selectable path in a row that a refresh replaces.
struct PathRow {
    QWidget row;
    // Parented to `row`, which must therefore be declared first. A test may delete it early: Qt
    // then takes it off its parent's list, so it isn't deleted twice.
    IdentifierText* text = new IdentifierText("/home/me/notes.txt", Theme::Fonts::metaMono(), Theme::ink3,
                                              Qt::ElideMiddle, true, std::nullopt, &row);
    PathRow()
    {
        auto* layout = new QHBoxLayout(&row);
        layout->addWidget(text);
        row.setAttribute(Qt::WA_DontShowOnScreen);
        row.resize(300, 30);
        row.show();
        QCoreApplication::processEvents();
    }
};

TEST(ContextMenu, ALabelReplacedWhileItsMenuRunsTakesTheMenuWithItAndRunsNothing)
{
    PathRow row;
    // A known value, so finding it unchanged afterwards shows that nothing was copied.
    QGuiApplication::clipboard()->setText("before");
    IdentifierText* text = row.text;
    const test::MenuRun run = test::runMenuWhile(
        text, {5, 5}, [&] { delete text; }, [](QMenu& menu) { test::trigger(menu, "Copy"); });
    EXPECT_EQ(run.entries, QStringList{"Copy"});
    EXPECT_FALSE(run.openAfterChange);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
}

TEST(ContextMenu, AnEntryRunsWhileItsSourceStays)
{
    PathRow row;
    const test::MenuRun run = test::runMenuWhile(
        row.text, {5, 5}, [&] { row.text->setValue("/home/me/other.txt"); },
        [](QMenu& menu) { test::trigger(menu, "Copy"); });
    EXPECT_TRUE(run.openAfterChange);
    // The value the menu was opened on, not the one shown since.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "/home/me/notes.txt");
}

}  // namespace
}  // namespace lumetry

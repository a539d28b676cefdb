#include "app/space/DetailsPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>

#include "app/kit/FocusRing.h"
#include "app/kit/GlyphButton.h"
#include "app/kit/Theme.h"
#include "app/space/SpaceMapFixture.h"
#include "app/space/SpaceMapModel.h"
#include "core/storage/RemovalRules.h"
#include "tests/app/kit/KeyboardWalk.h"
#include "tests/app/space/ShownTexts.h"

namespace lumetry {
namespace {

const std::string panelHome = "/home/me";
const QString rebuildSentence =
    QStringLiteral("Your code and its history stay. These come back when you build or install again.");

SizeNode panelFolder(const std::string& path, std::uint64_t rest, std::vector<SizeNode> children = {},
                     std::optional<std::vector<std::string>> markers = std::nullopt)
{
    std::uint64_t bytes = rest;
    for (const SizeNode& child : children) bytes += child.bytes;
    return SizeNode{.name = path.substr(path.rfind('/') + 1),
                    .path = path,
                    .bytes = bytes,
                    .isDirectory = true,
                    .children = SizeNodeList(std::move(children)),
                    .restBytes = rest,
                    .restCount = rest > 0 ? 3 : 0,
                    .markers = std::move(markers)};
}

// ~/code with `projects` JavaScript projects, app-0 the smallest, each with
// its dependencies, and `notes` plain folders beside them.
std::unique_ptr<SpaceMapModel> codeModel(int projects, int notes, const std::string& inspecting)
{
    const std::string code = panelHome + "/code";
    std::vector<SizeNode> children;
    for (int i = 0; i < projects; ++i) {
        const std::string project = code + "/app-" + std::to_string(i);
        children.push_back(panelFolder(project, 1'000'000,
                                       {panelFolder(project + "/node_modules", 100'000'000 + i * 1'000'000)},
                                       std::vector<std::string>{"package.json"}));
    }
    for (int i = 0; i < notes; ++i) children.push_back(panelFolder(code + "/notes-" + std::to_string(i), 8'000'000));
    SizeNode root = panelFolder(panelHome, 0, {panelFolder(code, 0, std::move(children))});
    return std::make_unique<SpaceMapModel>(std::move(root), Date{2e9}, panelHome, inspecting);
}

void layOutPanel(DetailsPanel& panel)
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    panel.setAttribute(Qt::WA_DontShowOnScreen);
    panel.resize(DetailsPanel::panelWidth, 3000);
    panel.show();
    QCoreApplication::processEvents();
}

int visibleNamed(DetailsPanel& panel, const char* name)
{
    int n = 0;
    for (QWidget* w : panel.findChildren<QWidget*>(name))
        if (w->isVisibleTo(&panel)) ++n;
    return n;
}

QAbstractButton* panelButton(DetailsPanel& panel, const QString& text)
{
    for (QAbstractButton* b : panel.findChildren<QAbstractButton*>())
        if (b->text() == text && b->isVisibleTo(&panel)) return b;
    return nullptr;
}

// What's inside lists 14 entries at most, and "Can be rebuilt" 8, each
// saying how many more there are; the add-all button counts every folder
// that may still go on the list, listed or not.
TEST(DetailsPanel, InsideShowsFourteenRowsRebuildEightAndAddAllCountsEveryAddableFolder)
{
    struct Case {
        int notes;
        int insideRows;
        const char* more;  // under what's inside, or nothing
    };
    for (const Case& c : {Case{4, 14, nullptr}, Case{5, 14, "1 more, each smaller"}}) {
        SCOPED_TRACE(c.notes);
        auto model = codeModel(10, c.notes, panelHome + "/code");
        DetailsPanel panel(*model);
        layOutPanel(panel);
        const QStringList texts = test::shownTexts(&panel);
        EXPECT_EQ(visibleNamed(panel, "insideRow"), c.insideRows);
        EXPECT_EQ(texts.contains("1 more, each smaller"), c.more != nullptr);
        EXPECT_EQ(visibleNamed(panel, "rebuildRow"), 8);
        EXPECT_TRUE(texts.contains("2 more, each smaller")) << texts.join(" | ").toStdString();
        EXPECT_TRUE(texts.contains("In 10 projects. " + rebuildSentence));
        EXPECT_TRUE(texts.contains("Add all 10 to the delete list"));
    }

    auto model = codeModel(10, 5, panelHome + "/code");
    DetailsPanel panel(*model);
    layOutPanel(panel);
    // app-9, the biggest, listed whole: its dependencies are covered and no longer counted.
    model->removal().toggle(*model->root()->node(panelHome + "/code/app-9"));
    layOutPanel(panel);
    ASSERT_TRUE(panelButton(panel, "Add all 9 to the delete list"));
    QWidget* covered = panel.findChildren<QWidget*>("rebuildRow").value(0);
    ASSERT_TRUE(covered);
    auto* box = covered->findChild<GlyphButton*>();
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(box->name(), "checkmark.square.fill");
    EXPECT_EQ(box->toolTip().toStdString(), "<qt>Already in the delete list with app-9</qt>");

    panelButton(panel, "Add all 9 to the delete list")->click();
    layOutPanel(panel);
    EXPECT_EQ(model->removal().selection().count(), 10u) << "app-9 and the other nine's dependencies";
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(
            model->removal().selection().contains(panelHome + "/code/app-" + std::to_string(i) + "/node_modules"));
    for (const QString& text : test::shownTexts(&panel)) EXPECT_FALSE(text.startsWith("Add all")) << text.toStdString();
    EXPECT_FALSE(panelButton(panel, "Add it to the delete list"));
}

// "Can be rebuilt" lists every folder up to 8; past 8 it lists 8 and counts
// the rest, never "0 more".
TEST(DetailsPanel, TheRebuildListCountsOnlyFoldersPastEight)
{
    struct Case {
        int projects;
        int rows;
        std::string more;  // every "… more, each smaller" line shown
    };
    const Case cases[] = {{7, 7, ""}, {8, 8, ""}, {9, 8, "1 more, each smaller"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.projects);
        auto model = codeModel(c.projects, 0, panelHome + "/code");
        DetailsPanel panel(*model);
        layOutPanel(panel);
        EXPECT_EQ(visibleNamed(panel, "rebuildRow"), c.rows);
        QStringList more;
        for (const QString& text : test::shownTexts(&panel))
            if (text.endsWith(" more, each smaller")) more << text;
        EXPECT_EQ(more.join(" | ").toStdString(), c.more);
    }
}

// The sentence under "Can be rebuilt": the project's own folder needs no
// introduction; a folder above one project names it; above several, counts them.
TEST(DetailsPanel, TheRebuildIntroNamesTheProjectOrCountsThem)
{
    struct Case {
        int projects;
        std::string inspecting;
        QString intro;
        const char* add;
    };
    const std::vector<Case> cases{
        {1, panelHome + "/code/app-0", rebuildSentence, "Add it to the delete list"},
        {1, panelHome + "/code", "In app-0 (JavaScript project). " + rebuildSentence, "Add it to the delete list"},
        {3, panelHome + "/code", "In 3 projects. " + rebuildSentence, "Add all 3 to the delete list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inspecting + " of " + std::to_string(c.projects));
        auto model = codeModel(c.projects, 0, c.inspecting);
        DetailsPanel panel(*model);
        layOutPanel(panel);
        const QStringList texts = test::shownTexts(&panel);
        EXPECT_TRUE(texts.contains(c.intro)) << texts.join(" | ").toStdString();
        EXPECT_TRUE(texts.contains(c.add));
        EXPECT_FALSE(texts.contains("1 more, each smaller") || texts.contains("0 more, each smaller"));
    }
}

// The removal actions, or why there are none: a refused item says so, with
// an invitation to delete inside when a kept child may go; an item inside a
// listed folder names that folder; otherwise the two buttons.
TEST(DetailsPanel, ActionsOrTheReasonThereAreNone)
{
    const std::string home = SpaceMapFixture::home;
    struct Case {
        const char* path;   // below the home folder
        const char* after;  // what follows "Lumetry won't delete this. " and the reason; none when not refused
        QStringList shown;  // texts that must show
    };
    const std::vector<Case> cases{
        {"Downloads", ". You can delete what's inside it.", {"Show in Folder"}},
        {"Pictures", ".", {"Show in Folder"}},
        {"Library/Mail", ".", {"Show in Folder"}},
        {"work/site", nullptr, {"Already in the delete list with work", "Show in Folder"}},
        {"work", nullptr, {"Delete", "Remove from list", "Show in Folder"}},
        {".cache/uv", nullptr, {"Delete", "Add to delete list", "Show in Folder"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto model = SpaceMapFixture::model({home + "/work"}, Date{2e9});
        const std::string path = home + "/" + c.path;
        model->setInspectedPath(path);
        model->refreshInspected();
        DetailsPanel panel(*model);
        layOutPanel(panel);
        const QStringList texts = test::shownTexts(&panel);
        for (const QString& text : c.shown) EXPECT_TRUE(texts.contains(text)) << text.toStdString();
        const bool buttons = texts.contains("Delete");
        const auto refusal = model->removal().refusal(*model->root()->node(path));
        EXPECT_EQ(refusal.has_value(), c.after != nullptr);
        if (c.after) {
            EXPECT_TRUE(
                texts.contains(QString::fromStdString("Lumetry won't delete this. " + refusal->reason + c.after)))
                << texts.join(" | ").toStdString();
            EXPECT_FALSE(buttons);
            EXPECT_FALSE(texts.contains("Add to delete list"));
        }
        if (QString(c.path) == "work/site") {
            EXPECT_FALSE(buttons);
            EXPECT_FALSE(texts.contains("Remove from list"));
        }
    }
}

// A folder holding folders this account can't open is refused with the move's
// own words, before anyone confirms; what else it holds may still go.
TEST(DetailsPanel, AFolderHoldingALockedOneSaysTheMoveWouldRefuseIt)
{
    const std::string home = SpaceMapFixture::home;
    auto model = SpaceMapFixture::model({}, Date{2e9});
    model->setInspectedPath(home + "/Library");
    model->refreshInspected();
    DetailsPanel panel(*model);
    layOutPanel(panel);
    const QStringList texts = test::shownTexts(&panel);
    EXPECT_TRUE(texts.contains(QString::fromStdString(
        "Lumetry won't delete this. " + RemovalRules::unseenInside("Messages") + ". You can delete what's inside it.")))
        << texts.join(" | ").toStdString();
    EXPECT_FALSE(texts.contains("Delete"));
    EXPECT_FALSE(texts.contains("Add to delete list"));
    EXPECT_TRUE(texts.contains("Show in Folder"));
}

// Under "Biggest files" a file's line says its kind and where it lies: when
// the place is too long for the panel only the place is cut, at its head, so
// "File · in " stays whole; the whole place is in its tooltip.
TEST(DetailsPanel, AFilesLineKeepsItsKindAndCutsOnlyItsPlace)
{
    const std::string trash = panelHome + "/.local/share/Trash/files/victim";
    SizeNode file{.name = "core", .path = trash + "/core", .bytes = 50'000'000};
    SizeNode root =
        panelFolder(panelHome, 0,
                    {panelFolder(panelHome + "/.local", 0,
                                 {panelFolder(panelHome + "/.local/share", 0,
                                              {panelFolder(panelHome + "/.local/share/Trash", 0,
                                                           {panelFolder(panelHome + "/.local/share/Trash/files", 0,
                                                                        {panelFolder(trash, 0, {file})})})})})});
    struct Case {
        std::string inspecting;
        QString place;  // whole
        bool cut;
    };
    const std::vector<Case> cases{
        {panelHome, ".local/share/Trash/files/victim", true},
        {trash, "this folder", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inspecting);
        SpaceMapModel model(root, Date{2e9}, panelHome, c.inspecting);
        ASSERT_EQ(model.biggestFiles().size(), 1u);
        DetailsPanel panel(model);
        layOutPanel(panel);
        QWidget* row = panel.findChild<QWidget*>("fileRow");
        ASSERT_TRUE(row);
        // The labels below the name, as drawn, from the left.
        auto* name = row->findChild<IdentifierText*>();
        ASSERT_TRUE(name && name->value() == "core");
        std::vector<QLabel*> below;
        for (QLabel* label : row->findChildren<QLabel*>())
            if (label->isVisibleTo(row) && label->geometry().top() >= name->geometry().bottom()) below.push_back(label);
        std::sort(below.begin(), below.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
        QString drawn;
        for (QLabel* label : below) drawn += label->text();
        EXPECT_TRUE(drawn.startsWith(QStringLiteral("File \u00b7 in "))) << drawn.toStdString();
        if (c.cut) {
            EXPECT_TRUE(drawn.startsWith(QStringLiteral("File \u00b7 in \u2026"))) << drawn.toStdString();
            EXPECT_TRUE(drawn.endsWith(QStringLiteral("/files/victim"))) << drawn.toStdString();
        } else {
            EXPECT_EQ(drawn, QStringLiteral("File \u00b7 in ") + c.place);
        }
        ASSERT_FALSE(below.empty());
        EXPECT_TRUE(below.back()->toolTip().contains(c.place)) << below.back()->toolTip().toStdString();
        EXPECT_LE(below.back()->geometry().right(), row->width()) << "the line stays inside the row";
    }
}

// The rows of "What's inside" take Tab (for the Menu key): the row with the
// keyboard is ringed in the accent, in Light and Dark, and only while it has it.
TEST(DetailsPanel, ARowOfWhatsInsideWithTheKeyboardIsRinged)
{
    for (const Theme::Scheme scheme : {Theme::Scheme::light, Theme::Scheme::dark}) {
        SCOPED_TRACE(scheme == Theme::Scheme::dark ? "dark" : "light");
        Theme::ScopedScheme shown(scheme);
        auto model = codeModel(0, 3, panelHome + "/code");
        QWidget window;
        auto* panel = new DetailsPanel(*model);
        test::showWithStart(window, panel, 1);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QWidget* row = test::tabUntil(window, [](QWidget* w) { return w->objectName() == "insideRow"; });
        ASSERT_TRUE(row);
        ASSERT_TRUE(FocusRing::shown(*row));
        const QRect at(row->mapTo(&window, QPoint(0, 0)), row->size());
        const QImage focused = window.grab().toImage();
        row->clearFocus();
        QCoreApplication::processEvents();
        const QImage plain = window.grab().toImage();
        EXPECT_GE(test::changedPixels(focused, plain, at), 400) << "the ring goes round the row";
        // Its left edge, half way down, in the accent; not so without the keyboard.
        const QPoint edge(at.left(), at.center().y());
        EXPECT_EQ(focused.pixelColor(edge).rgb(), Theme::accent().rgb());
        EXPECT_NE(plain.pixelColor(edge).rgb(), Theme::accent().rgb());
    }
}

}  // namespace
}  // namespace lumetry

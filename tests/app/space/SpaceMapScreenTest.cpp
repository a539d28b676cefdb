#include "app/space/SpaceMapScreen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <sstream>
#include <stop_token>

#include "app/entry/Capture.h"
#include "app/entry/CaptureRows.h"
#include "app/kit/FocusRing.h"
#include "app/kit/IdentifierText.h"
#include "app/kit/Theme.h"
#include "app/live/UserDefaults.h"
#include "app/shell/Sidebar.h"
#include "app/space/ConfirmMoveSheet.h"
#include "app/space/DetailsPanel.h"
#include "app/space/FolderList.h"
#include "app/space/RemovalList.h"
#include "app/space/RemoveTray.h"
#include "app/space/SpaceMapCapture.h"
#include "app/space/SpaceMapFixture.h"
#include "app/space/SpaceText.h"
#include "app/space/SunburstView.h"
#include "probe/disk/NestedCheck.h"
#include "tests/app/kit/DrawnTexts.h"
#include "tests/app/kit/KeyboardWalk.h"
#include "tests/app/kit/MenuRun.h"
#include "tests/app/space/ShownTexts.h"

// Delivers a key to the shortcut map as the window system does; part of Qt's
// GUI library, where its own test tools reach it.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text = QString(), bool autorep = false, ushort count = 1);

namespace lumetry {
namespace {

// Lays a screen out at a size without a window system, as the capture does.
void layOutScreen(QWidget& w, QSize size)
{
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.resize(size);
    w.show();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Every move the delete list makes finds its item changed at the act.
void refuseEveryMoveAsChanged(RemovalModel& removal)
{
    removal.setTrashRunner([](const std::vector<TrashItem>& items) {
        std::vector<TrashResult> results;
        for (const TrashItem& item : items)
            results.push_back(
                {item.path, item.bytes, TrashResult::Outcome::refused(std::string(NestedCheck::changed))});
        return results;
    });
}

void saveScreenShot(QWidget& w, const QString& name)
{
    const QByteArray dir = qgetenv("LUMETRY_SHOTS");
    const QPixmap shot = w.grab();
    EXPECT_FALSE(shot.isNull());
    if (!dir.isEmpty()) shot.save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
}

TEST(SpaceMapScreen, TextsOfTheHeader)
{
    struct CountCase {
        std::int64_t n;
        const char* text;
    };
    for (const CountCase& c : std::initializer_list<CountCase>{{0, "0"},
                                                               {999, "999"},
                                                               {1'000, "1k"},
                                                               {1'999, "1k"},
                                                               {999'999, "999k"},
                                                               {1'000'000, "1.0M"},
                                                               {2'500'000, "2.5M"},
                                                               {12'345'678, "12.3M"}}) {
        EXPECT_EQ(SpaceMapScreen::count(c.n), c.text);
    }
    const std::string home = "/Users/me";
    EXPECT_EQ(SpaceMapScreen::place("/Users/me/Library/Caches/x", home), "~/Library");
    EXPECT_EQ(SpaceMapScreen::place("/Users/me/Documents", home), "~/Documents");
    EXPECT_EQ(SpaceMapScreen::place("/Applications/Xcode.app/Contents", home), "/Applications");
    EXPECT_EQ(SpaceMapScreen::place("/", home), "/");
    EXPECT_EQ(SpaceMapScreen::place("/Users/me", home), "/Users");
    EXPECT_EQ(SpaceMapScreen::place("/Users/mea/x", home), "/Users");

    auto model = SpaceMapFixture::model({}, Date{2e9});
    SpaceMapScreen screen(*model, false);
    EXPECT_EQ(screen.rootName(), "Home");
    EXPECT_EQ(screen.rootLabel(Date{2e9 - 120 + 59}), "~/ · scanned just now");
    EXPECT_EQ(screen.rootLabel(Date{2e9 - 120 + 60}), "~/ · scanned 1 min ago");
    EXPECT_EQ(screen.progressText(), "Scanning");
}

TEST(SpaceMapScreen, APinnedChoiceNeverWritesTheSettingAndAFreeOneDoes)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("Lumetry.json"));
    auto model = SpaceMapFixture::model({}, Date{2e9});
    {
        SpaceMapScreen pinned(*model, true, &defaults);
        pinned.setShowsRings(false);
        EXPECT_FALSE(pinned.showsRings());
        EXPECT_FALSE(defaults.value("storage.showsRings").isValid());
    }
    SpaceMapScreen free(*model, std::nullopt, &defaults);
    EXPECT_FALSE(free.showsRings());
    free.setShowsRings(true);
    EXPECT_EQ(defaults.value("storage.showsRings"), QVariant(true));
}

TEST(SpaceMapScreen, DetailsFromSixHundredFortyAndOverviewFromSevenHundredTwenty)
{
    auto model = SpaceMapFixture::model({}, Date{2e9});
    SpaceMapScreen screen(*model, false);
    layOutScreen(screen, {639, 600});
    EXPECT_FALSE(screen.details()->isVisible());
    screen.resize(640, 600);
    EXPECT_TRUE(screen.details()->isVisible());
    screen.resize(310 + 719, 600);
    EXPECT_FALSE(screen.overview()->isVisible());
    screen.resize(310 + 720, 600);
    EXPECT_TRUE(screen.overview()->isVisible());
}

TEST(SpaceMapScreen, AScreenFirstShownBesideItsDetailsPanelHidesTheOverviewBelowSevenHundredTwenty)
{
    // The first layout happens while the screen is being shown, before any child counts as visible.
    auto model = SpaceMapFixture::model({}, Date{2e9});
    SpaceMapScreen screen(*model, false);
    layOutScreen(screen, {1000, 600});
    ASSERT_TRUE(screen.details()->isVisible());
    EXPECT_FALSE(screen.overview()->isVisible()) << "690 px are left for the list";
}

// A chain of folders, each the only child of the one before, under the home folder.
std::unique_ptr<SpaceMapModel> deepModel(const std::vector<std::string>& names, bool endsInFolder = true)
{
    const std::string home = SpaceMapFixture::home;
    std::vector<std::string> paths{home};
    for (const std::string& name : names) paths.push_back(paths.back() + "/" + name);
    SizeNode node{.name = names.back(), .path = paths.back(), .bytes = 50'000'000, .isDirectory = endsInFolder};
    if (endsInFolder) {
        node.restBytes = 50'000'000;
        node.restCount = 3;
    }
    for (std::size_t i = paths.size() - 1; i-- > 0;) {
        SizeNode parent{.name = i == 0 ? std::string("me") : names[i - 1],
                        .path = paths[i],
                        .bytes = 50'000'000,
                        .isDirectory = true};
        parent.children = SizeNodeList({std::move(node)});
        node = std::move(parent);
    }
    auto model = std::make_unique<SpaceMapModel>(std::move(node), Date{2e9 - 300}, home, std::nullopt);
    if (endsInFolder) model->zoom(paths.back());
    return model;
}

TEST(DetailsPanel, OneItemAndABiggestFileThatKeepsItsKindBeforeAFarLocation)
{
    // Movies holds one folder, and deep inside it one big video.
    const std::vector<std::string> names{"Movies", "holiday-footage-from-the-mountains", "raw-camera-cards",
                                         "card-number-three-of-four", "clip.mov"};
    auto model = deepModel(names, false);
    model->setInspectedPath("/Users/me/Movies");
    model->refreshInspected();
    DetailsPanel panel(*model);
    layOutScreen(panel, {DetailsPanel::panelWidth, 900});
    QStringList texts;
    for (const QLabel* label : panel.findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains("1 item")) << texts.join(" | ").toStdString();
    EXPECT_FALSE(texts.contains("1 items"));

    QLabel* kind = nullptr;
    IdentifierText* where = nullptr;
    for (QLabel* label : panel.findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Video \u00b7 in ")) kind = label;
        auto* place = dynamic_cast<IdentifierText*>(label);
        if (place && place->value().contains("card-number-three-of-four")) where = place;
    }
    ASSERT_TRUE(kind) << "the file's kind stands on its own, with \"· in\"";
    ASSERT_TRUE(where);
    EXPECT_GE(kind->width(), kind->sizeHint().width()) << "the kind is never cut";
    EXPECT_LT(where->width(), where->sizeHint().width()) << "the location is what gives way";
    // What is cut can be read whole by hovering.
    EXPECT_TRUE(where->toolTip().contains(where->value().toHtmlEscaped()));
}

TEST(SpaceMapScreen, TheBreadcrumbKeepsItsButtonsThroughProgressAndGivesWayInTheMiddle)
{
    const std::vector<std::string> names{"Projects",           "client-work-archive", "2024-spring-campaign",
                                         "deliverables-final", "exported-assets",     "high-resolution-renders"};
    auto model = deepModel(names);
    SpaceMapScreen screen(*model, false);
    layOutScreen(screen, {1800, 700});
    ASSERT_EQ(model->breadcrumb().size(), names.size() + 1);

    // Wide enough: every crumb, no "…".
    QWidget* bar = screen.breadcrumb();
    for (std::size_t i = 0; i <= names.size(); ++i) EXPECT_TRUE(screen.crumb(i)->isVisible()) << i;
    EXPECT_FALSE(screen.crumbEllipsis()->isVisible());

    // Progress reports arrive many times a second during "Scan again": the
    // buttons under the pointer must live through them, or clicks are lost.
    QPointer<QWidget> root = screen.crumb(0);
    for (int i = 0; i < 10; ++i) emit model->progressChanged();
    QCoreApplication::processEvents();
    EXPECT_TRUE(root) << "the breadcrumb was built again without a change of path";

    for (int width : {1100, 900, 760}) {
        screen.resize(width, 700);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        SCOPED_TRACE(width);
        // The focused folder keeps its whole name; the root stays; the middle gives way.
        QWidget* last = screen.crumb(names.size());
        ASSERT_TRUE(last->isVisible());
        EXPECT_GE(last->width(), last->sizeHint().width());
        EXPECT_TRUE(screen.crumb(0)->isVisible());
        EXPECT_TRUE(screen.crumbEllipsis()->isVisible());
        EXPECT_FALSE(screen.crumb(1)->isVisible());
        // Nothing lies outside the bar or over another crumb.
        int right = -1;
        std::vector<QWidget*> shown;
        for (QWidget* w : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible()) shown.push_back(w);
        std::sort(shown.begin(), shown.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
        for (QWidget* w : shown) {
            EXPECT_GE(w->x(), right);
            EXPECT_LE(w->geometry().right(), bar->width() - 1);
            EXPECT_GT(w->width(), 0);
            right = w->geometry().right() + 1;
        }
    }
}

// The screen beside the sidebar in `window`, shown and active, as in the
// main window.
std::pair<Sidebar*, SpaceMapScreen*> besideTheSidebar(QWidget& window, SpaceMapModel& model)
{
    auto* layout = new QHBoxLayout(&window);
    auto* sidebar = new Sidebar;
    layout->addWidget(sidebar);
    auto* screen = new SpaceMapScreen(model, false);
    layout->addWidget(screen, 1);
    sidebar->setSection(AppSection::spaceMap);
    window.resize(1180, 760);
    window.show();
    QApplication::setActiveWindow(&window);
    return {sidebar, screen};
}

// The list's keys act only while the list has the keyboard: with the
// keyboard on the sidebar's "Monitor" row, Return goes to Monitor, Down goes
// down the sidebar, and Delete opens no confirmation for the row the list
// has chosen.
TEST(SpaceMapScreen, TheListsKeysActOnlyWhileTheListHasTheKeyboard)
{
    auto model = SpaceMapFixture::model({}, Date{2e9});
    QWidget window;
    auto [sidebar, screen] = besideTheSidebar(window, *model);
    std::vector<AppSection> chosen;
    QObject::connect(sidebar, &Sidebar::sectionChosen, [&](AppSection s) { chosen.push_back(s); });
    QCoreApplication::processEvents();
    model->open("/Users/me/work");
    screen->list()->move(+1);
    const auto focused = model->focusPath();
    const auto inspected = model->inspectedPath();
    ASSERT_TRUE(inspected);
    ASSERT_FALSE(model->removal().refusal(*screen->list()->rows().front()).has_value()) << "a row Delete may take";

    // A key as the window system delivers it: shortcuts first, then the focused widget.
    const auto press = [&](int key) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        if (qt_sendShortcutOverrideEvent(target, 0, key, Qt::NoModifier)) return;
        test::pressKey(target, key);
    };
    QWidget* monitorRow = sidebar->row(AppSection::monitor);
    for (int key : {Qt::Key_Return, Qt::Key_Down, Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Space, Qt::Key_Left}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        chosen.clear();
        monitorRow->setFocus(Qt::TabFocusReason);
        press(key);
        QCoreApplication::processEvents();
        EXPECT_EQ(model->focusPath(), focused);
        EXPECT_EQ(model->inspectedPath(), inspected);
        EXPECT_TRUE(model->removal().selection().isEmpty());
        EXPECT_FALSE(model->removal().confirming()) << "no sheet opens";
        EXPECT_EQ(window.findChild<ConfirmMoveDialog*>(), nullptr);
        if (key == Qt::Key_Return) {
            EXPECT_EQ(chosen, std::vector<AppSection>{AppSection::monitor}) << "Return goes to Monitor";
        }
        if (key == Qt::Key_Down) {
            EXPECT_EQ(chosen, std::vector<AppSection>{AppSection::report}) << "Down goes down the sidebar";
        }
    }

    // With the keyboard on the list, the same keys reach it.
    screen->list()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Down);
    EXPECT_NE(model->inspectedPath(), inspected);
    press(Qt::Key_Left);
    EXPECT_NE(model->focusPath(), focused);

    // In rings mode the list is off screen and takes no keys.
    screen->setShowsRings(true);
    QCoreApplication::processEvents();
    const auto now = model->inspectedPath();
    press(Qt::Key_Down);
    EXPECT_EQ(model->inspectedPath(), now);
}

// Tab reaches the List/Rings switch, the folder list and the delete list,
// and each shows where the keyboard is: the folder list rings its chosen row
// (the whole list while none is), the delete list the button of its row. In
// the delete list Up and Down go from row to row, not through the folders,
// and Space takes the row off the list with the keyboard staying on what is
// left.
TEST(SpaceMapScreen, TheKeyboardReachesBothListsAndSeesWhereItIs)
{
    auto model = SpaceMapFixture::model({}, Date{2e9});
    model->open("/Users/me/work");
    for (const SizeNode& child : model->focus()->children) model->removal().add(child);
    ASSERT_GE(model->removal().selection().count(), 2u);
    QWidget window;
    auto* screen = new SpaceMapScreen(*model, false);
    QPushButton* start = test::showWithStart(window, screen);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    const std::vector<test::TabStop> stops = test::tabStops(window, start);
    for (const test::TabStop& stop : stops) EXPECT_GE(stop.changed, 30) << stop.name;
    const auto reached = [&](auto isIt) {
        return std::any_of(stops.begin(), stops.end(), [&](const test::TabStop& s) { return isIt(s.widget); });
    };
    EXPECT_TRUE(reached([](QWidget* w) { return qobject_cast<FolderList*>(w) != nullptr; }));
    EXPECT_TRUE(reached([](QWidget* w) { return qobject_cast<RemovalList*>(w) != nullptr; }));
    for (const char* half : {"List", "Rings"}) {
        EXPECT_TRUE(reached([&](QWidget* w) {
            auto* button = qobject_cast<QAbstractButton*>(w);
            return button && button->text() == QString::fromUtf8(half);
        })) << half
            << " of the List/Rings switch";
    }

    auto* rows = window.findChild<RemovalList*>();
    ASSERT_TRUE(rows);
    rows->setFocus(Qt::TabFocusReason);
    const auto inspected = model->inspectedPath();
    const auto press = [&](int key) {
        QWidget* target = QApplication::focusWidget();
        if (qt_sendShortcutOverrideEvent(target, 0, key, Qt::NoModifier)) return;
        test::pressKey(target, key);
    };
    const std::vector<RemovalList::Row> listed = rows->rows();
    press(Qt::Key_Down);
    EXPECT_EQ(model->inspectedPath(), inspected) << "the folders' keys wait";
    press(Qt::Key_Space);
    QCoreApplication::processEvents();
    // The second row went; the first and the rest stay.
    EXPECT_EQ(model->removal().selection().count(), listed.size() - 1);
    for (std::size_t i = 0; i < listed.size(); ++i)
        EXPECT_EQ(model->removal().selection().contains(listed[i].path), i != 1) << listed[i].path;
    auto* left = qobject_cast<RemovalList*>(QApplication::focusWidget());
    ASSERT_TRUE(left) << "the keyboard stays on the delete list";
    EXPECT_TRUE(FocusRing::shown(*left));
    // Space again takes the row now in its place.
    if (listed.size() > 2) {
        press(Qt::Key_Space);
        QCoreApplication::processEvents();
        EXPECT_FALSE(model->removal().selection().contains(listed[2].path));
    }
}

// By keyboard, twice in one screen: the delete sheet, opened from the tray's
// "Delete" or the details panel's, and confirmed, hands the keyboard to the
// tray while the items go (the button that opened it is gone) and to its
// "Done" once they have, also when another window had it meanwhile; Escape
// instead gives it back to the tray's button. "Done" gives the keyboard back
// to the folder list, its row in view, where the next delete begins (with
// the rings shown, to their half of the switch).
TEST(SpaceMapScreen, AfterTheDeleteSheetTheKeyboardIsOnTheTraysResultThenOnTheList)
{
    struct Case {
        const char* opener;
        bool listedFirst;  // the tray's button, else the details panel's "Delete now"
        bool rings;
    };
    for (const Case& c :
         {Case{"Delete 1 item", true, false}, Case{"Delete", false, false}, Case{"Delete", false, true}}) {
        SCOPED_TRACE(std::string(c.opener) + (c.rings ? ", rings" : ", list"));
        auto model = SpaceMapFixture::model({}, Date{2e9});
        RemovalModel& removal = model->removal();
        removal.setCheckRunner([](const std::string&, const std::optional<SeenItem>&, std::stop_token) {
            return std::optional<std::string>();
        });
        std::atomic<bool> release = false;
        removal.setTrashRunner([&](const std::vector<TrashItem>& items) {
            for (QDeadlineTimer deadline(30000); !release && !deadline.hasExpired();) QThread::msleep(2);
            std::vector<TrashResult> results;
            for (const TrashItem& item : items)
                results.push_back({item.path, item.bytes, TrashResult::Outcome::failed("Busy")});
            return results;
        });
        QWidget window;
        auto* screen = new SpaceMapScreen(*model, c.rings);
        QPushButton* start = test::showWithStart(window, screen);
        window.resize(1180, 560);
        FolderList* list = screen->list();
        model->setInspectedPath("/Users/me/work");
        model->refreshInspected();
        const auto row = list->selectedIndex();
        ASSERT_TRUE(row);
        QCoreApplication::processEvents();
        start->setFocus(Qt::TabFocusReason);

        // The second time with the keys from where "Done" left them, and
        // another window has the keyboard while the items go.
        for (const bool again : {false, true}) {
            SCOPED_TRACE(again ? "second delete" : "first delete");
            release = false;
            if (c.listedFirst && !again) removal.add(*model->inspected());
            if (c.listedFirst && again) test::pressKey(QApplication::focusWidget(), Qt::Key_Space);
            QCoreApplication::processEvents();
            ASSERT_EQ(removal.selection().count(), c.listedFirst ? 1u : 0u);
            QWidget* opener = test::tabUntil(window, test::buttonNamed(c.opener));
            ASSERT_TRUE(opener) << "Tab reaches the opener";
            const auto openSheet = [] {
                test::pressKey(QApplication::focusWidget(), Qt::Key_Space);
                return test::waitForSheet();
            };
            if (c.listedFirst) {
                ASSERT_TRUE(openSheet());
                test::pressKey(QApplication::focusWidget(), Qt::Key_Escape);
                ASSERT_TRUE(test::backFromSheet(window));
                EXPECT_EQ(QApplication::focusWidget(), opener) << "cancelled, the keyboard is back on the opener";
            }
            ASSERT_TRUE(openSheet());
            ASSERT_TRUE(test::tabUntil(*QApplication::activeModalWidget(), test::buttonNamed("Delete"), 6));
            test::pressKey(QApplication::focusWidget(), Qt::Key_Space);
            ASSERT_TRUE(test::backFromSheet(window));
            ASSERT_TRUE(removal.isRunning());
            QCoreApplication::processEvents();
            auto* tray = window.findChild<RemoveTray*>();
            ASSERT_TRUE(tray);
            QWidget* during = QApplication::focusWidget();
            EXPECT_TRUE(during && (during == tray || tray->isAncestorOf(during)))
                << "while the items go the keyboard is on " << (during ? test::describe(*during) : "nothing");

            std::optional<test::ElsewhereWindow> elsewhere;
            QMetaObject::Connection comingBack;
            if (again) {
                elsewhere.emplace(window);
                ASSERT_TRUE(elsewhere->active());
                // The user comes back right after the tray shows the results,
                // before its new buttons have been shown.
                comingBack = QObject::connect(&removal, &RemovalModel::phaseChanged, &window, [&] {
                    if (removal.phase().kind == RemovalModel::Phase::Kind::done)
                        QTimer::singleShot(0, &window, [&] { elsewhere.reset(); });
                });
            }
            release = true;
            ASSERT_TRUE(waitFor([&] { return removal.phase().kind == RemovalModel::Phase::Kind::done; }));
            QCoreApplication::processEvents();
            QObject::disconnect(comingBack);
            elsewhere.reset();
            auto* done = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
            EXPECT_TRUE(done && done->text() == "Done" && tray->isAncestorOf(done) && FocusRing::shown(*done))
                << "the keyboard is on "
                << (QApplication::focusWidget() ? test::describe(*QApplication::focusWidget()) : "nothing");
            if (!done || done->text() != "Done") break;
            // The list was scrolled meanwhile: its row is out of view.
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
            ASSERT_TRUE(c.rings || !list->viewport()->rect().contains(list->checkbox(*row)));

            test::pressKey(done, Qt::Key_Space);
            EXPECT_EQ(removal.phase().kind, RemovalModel::Phase::Kind::idle)
                << "Space on \"Done\" dismisses the results";
            ASSERT_TRUE(waitFor([&] { return !tray->isVisible(); }));
            QWidget* back = QApplication::focusWidget();
            QWidget* expected = list;
            if (c.rings) {
                for (auto* b : screen->findChildren<QAbstractButton*>())
                    if (b->text() == "Rings") expected = b;
            }
            EXPECT_TRUE(back && back == expected && FocusRing::shown(*back))
                << "after \"Done\" the keyboard is on " << (back ? test::describe(*back) : "nothing");
            EXPECT_EQ(list->selectedIndex(), row);
            EXPECT_TRUE(c.rings || list->viewport()->rect().contains(list->checkbox(*row))) << "its row is in view";
            if (back != expected) break;
        }
        // The next Tab stays in the screen.
        test::pressKey(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        EXPECT_TRUE(next && screen->isAncestorOf(next)) << "Tab goes to " << (next ? test::describe(*next) : "nothing");
    }
}

// Every item checks as unchanged and moves to the Trash.
void movesWhateverItIsGiven(RemovalModel& removal)
{
    removal.setCheckRunner([](const std::string&, const std::optional<SeenItem>&, std::stop_token) {
        return std::optional<std::string>();
    });
    removal.setTrashRunner([](const std::vector<TrashItem>& items) {
        std::vector<TrashResult> results;
        for (const TrashItem& item : items)
            results.push_back({item.path, item.bytes, TrashResult::Outcome::moved("/Users/me/.Trash/x")});
        return results;
    });
}

// The folder list of Downloads in a window, the keyboard on its row `row`
// as after a click, and a move to the Trash that moves whatever it is given.
struct DeleteByKeys {
    std::unique_ptr<SpaceMapModel> model = SpaceMapFixture::model({}, Date{2e9});
    QWidget window;
    SpaceMapScreen* screen = new SpaceMapScreen(*model, false);
    std::vector<std::string> rows;

    explicit DeleteByKeys(std::size_t row)
    {
        RemovalModel& removal = model->removal();
        movesWhateverItIsGiven(removal);
        test::showWithStart(window, screen);
        model->open("/Users/me/Downloads");
        for (const SizeNode* node : screen->list()->rows()) rows.push_back(node->path);
        model->setInspectedPath(rows.at(row));
        model->refreshInspected();
        screen->list()->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
    }

    // Delete on the list, Tab to the sheet's "Delete" and Space; then the
    // widget with the keyboard once the results are in.
    QWidget* deleteRow()
    {
        test::pressKey(screen->list(), Qt::Key_Delete);
        if (!test::waitForSheet()) return nullptr;
        if (!test::tabUntil(*QApplication::activeModalWidget(), test::buttonNamed("Delete"), 6)) return nullptr;
        test::pressKey(QApplication::focusWidget(), Qt::Key_Space);
        if (!test::backFromSheet(window)) return nullptr;
        if (!waitFor([&] { return model->removal().phase().kind == RemovalModel::Phase::Kind::done; })) return nullptr;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return QApplication::focusWidget();
    }
};

// The delete sheet opened by Delete on a row of the folder list, in a
// window with the sidebar before the screen: when it closes the keyboard is
// back on the list, at the row it came from when cancelled; confirmed, at
// the row beside the deleted one once the results are dismissed, never on
// the sidebar.
TEST(SpaceMapScreen, AfterTheDeleteSheetOfARowTheKeyboardIsBackOnTheList)
{
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
        auto model = SpaceMapFixture::model({}, Date{2e9});
        RemovalModel& removal = model->removal();
        movesWhateverItIsGiven(removal);
        QWidget window;
        SpaceMapScreen* screen = besideTheSidebar(window, *model).second;
        model->open("/Users/me/Downloads");
        FolderList* list = screen->list();
        std::vector<std::string> rows;
        for (const SizeNode* node : list->rows()) rows.push_back(node->path);
        ASSERT_EQ(rows.size(), 4u);
        model->setInspectedPath(rows[1]);
        model->refreshInspected();
        list->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        const auto focusIs = [] {
            QWidget* w = QApplication::focusWidget();
            return w ? test::describe(*w) : std::string("nothing");
        };

        test::pressKey(list, Qt::Key_Delete);
        ASSERT_TRUE(test::waitForSheet());
        if (confirm) {
            ASSERT_TRUE(test::tabUntil(*QApplication::activeModalWidget(), test::buttonNamed("Delete"), 6));
            test::pressKey(QApplication::focusWidget(), Qt::Key_Space);
        } else {
            test::pressKey(QApplication::focusWidget(), Qt::Key_Escape);
        }
        ASSERT_TRUE(test::backFromSheet(window));
        if (confirm) {
            ASSERT_TRUE(waitFor([&] { return removal.phase().kind == RemovalModel::Phase::Kind::done; }));
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            auto* done = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
            ASSERT_TRUE(done && done->text() == "Done") << focusIs();
            test::pressKey(done, Qt::Key_Space);
            waitFor([&] { return QApplication::focusWidget() == list; });
        }
        EXPECT_EQ(QApplication::focusWidget(), list) << focusIs();
        EXPECT_EQ(model->inspectedPath(), rows[confirm ? 2 : 1]);
        EXPECT_TRUE(FocusRing::shown(*list));
    }
}

// A row clicked and deleted with the keys: the tray's "Done", which then
// holds the keyboard, shows it with its ring, though Tab was never pressed
// in this window.
TEST(SpaceMapScreen, DoneAfterADeleteByKeysShowsItsRing)
{
    DeleteByKeys d(1);
    auto* done = qobject_cast<QAbstractButton*>(d.deleteRow());
    ASSERT_TRUE(done && done->text() == "Done");
    EXPECT_FALSE(d.model->root()->node(d.rows[1])) << "the row went";
    EXPECT_TRUE(FocusRing::shown(*done));
    for (const int width : {720, 1100}) {
        d.window.resize(width, 726);
        QCoreApplication::processEvents();
        const QString name = QStringLiteral("done-ring-%1").arg(width);
        saveScreenShot(d.window, name + "-light.png");
        Theme::ScopedScheme dark(Theme::Scheme::dark);
        QCoreApplication::processEvents();
        saveScreenShot(d.window, name + "-dark.png");
    }
}

// After "Done" the row beside the deleted one is the current row, where the
// keys go on: the one that took its place, or the one before it when the
// last row went.
TEST(SpaceMapScreen, AfterDoneTheRowBesideTheDeletedOneIsCurrent)
{
    for (const bool last : {false, true}) {
        SCOPED_TRACE(last ? "the last row" : "a middle row");
        DeleteByKeys d(last ? 3 : 1);
        ASSERT_EQ(d.rows.size(), 4u);
        FolderList* list = d.screen->list();
        QWidget* done = d.deleteRow();
        ASSERT_TRUE(done);
        test::pressKey(done, Qt::Key_Space);
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == list; }));
        const std::string beside = d.rows[2];  // after the middle row, before the last
        EXPECT_EQ(d.model->inspectedPath(), beside);
        ASSERT_TRUE(list->selectedIndex());
        EXPECT_EQ(list->rows()[*list->selectedIndex()]->path, beside);
        EXPECT_TRUE(FocusRing::shown(*list));
        saveScreenShot(d.window, QStringLiteral("beside-%1.png").arg(last ? "last" : "middle"));
        test::pressKey(list, Qt::Key_Up);
        EXPECT_EQ(d.model->inspectedPath(), d.rows[last ? 1 : 0]) << "Up goes on from there";
    }
}

// With the details panel folded away (a 720-pixel window), Delete on a row
// Lumetry won't delete says why where the key hint stands, until the row
// changes; beside the panel (1100 pixels) the panel says it and the hint stays.
TEST(SpaceMapScreen, DeleteOnAProtectedRowSaysWhyWithoutTheDetailsPanel)
{
    const QString why =
        QStringLiteral("Lumetry won't delete this. It's one of your main folders. You can delete what's inside it.");
    for (const int window : {720, 1100}) {
        SCOPED_TRACE(window);
        auto model = SpaceMapFixture::model({}, Date{2e9});
        SpaceMapScreen screen(*model, false);
        layOutScreen(screen, {window - (window < 900 ? 180 : 200), 726 - 46});
        const bool panel = window >= 1100;
        ASSERT_EQ(screen.details()->isVisible(), panel);
        QApplication::setActiveWindow(&screen);
        model->setInspectedPath("/Users/me/Downloads");
        model->refreshInspected();
        ASSERT_TRUE(model->removal().refusal(*model->inspected()));
        screen.details()->refresh();
        auto* hint = screen.findChild<QLabel*>("keyHint");
        ASSERT_TRUE(hint);
        const QString keys = hint->text();
        screen.list()->setFocus(Qt::OtherFocusReason);
        test::pressKey(screen.list(), Qt::Key_Delete);
        QCoreApplication::processEvents();
        EXPECT_FALSE(model->removal().confirming());
        EXPECT_EQ(hint->text(), panel ? keys : why);
        EXPECT_EQ(test::shownTexts(&screen).count(why), 1)
            << ::testing::PrintToString(test::utf8(test::shownTexts(&screen)));
        for (const std::string& cut : test::cut(test::drawnTexts(hint))) ADD_FAILURE() << "cut: " << cut;
        const QString name = QStringLiteral("refused-%1").arg(window);
        saveScreenShot(screen, name + "-light.png");
        {
            Theme::ScopedScheme dark(Theme::Scheme::dark);
            QCoreApplication::processEvents();
            saveScreenShot(screen, name + "-dark.png");
        }
        test::pressKey(screen.list(), Qt::Key_Down);
        QCoreApplication::processEvents();
        EXPECT_EQ(hint->text(), keys) << "another row, the key hint again";
    }
}

// What the hint line says in the details panel's place (why a row was left
// alone at the move, why Delete did nothing on a protected row) is said
// once at every width, wherever the user acted: a window resized across the
// width where the panel folds away moves it between the panel and the hint
// line, which says the keys again beside the panel.
TEST(SpaceMapScreen, WhatTheHintSaysForThePanelMovesBetweenThemAsTheWindowIsResized)
{
    enum class Said { leftAloneAtTheMove, deleteRefused };
    struct Case {
        const char* what;
        Said said;
        int actedAt;  // the screen's width
    };
    const Case cases[] = {
        {"left alone, beside the panel", Said::leftAloneAtTheMove, 900},
        {"left alone, the panel folded", Said::leftAloneAtTheMove, 540},
        {"Delete refused, beside the panel", Said::deleteRefused, 900},
        {"Delete refused, the panel folded", Said::deleteRefused, 540},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto model = SpaceMapFixture::model({}, Date{2e9});
        SpaceMapScreen screen(*model, false);
        layOutScreen(screen, {c.actedAt, 726 - 46});
        QApplication::setActiveWindow(&screen);
        auto* hint = screen.findChild<QLabel*>("keyHint");
        ASSERT_TRUE(hint);
        const QString keys = hint->text();
        RemovalModel& removal = model->removal();
        QString said;
        if (c.said == Said::leftAloneAtTheMove) {
            refuseEveryMoveAsChanged(removal);
            model->open("/Users/me/work");
            removal.toggle(*model->focus()->node("/Users/me/work/site"));
            removal.moveToTrash();
            ASSERT_TRUE(waitFor([&] {
                return removal.notice() && removal.notice()->measure != RemovalModel::Notice::Measure::pending;
            }));
            said = SpaceText::shown(SpaceText::leftAlone(*removal.notice()));
        } else {
            model->setInspectedPath("/Users/me/Downloads");
            model->refreshInspected();
            screen.list()->setFocus(Qt::OtherFocusReason);
            test::pressKey(screen.list(), Qt::Key_Delete);
            said = QStringLiteral(
                "Lumetry won't delete this. It's one of your main folders. You can delete what's inside it.");
        }
        // The screen's widths beside the sidebar, across 640 each way and back.
        for (const int width : {c.actedAt, 540, 700, 639, 640, 1180, 520, 900}) {
            SCOPED_TRACE(width);
            screen.resize(width, 726 - 46);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            const bool panel = width >= 640;
            ASSERT_EQ(screen.details()->isVisible(), panel);
            EXPECT_EQ(hint->text().toStdString(), (panel ? keys : said).toStdString());
            EXPECT_EQ(test::shownTexts(&screen).count(said), 1)
                << ::testing::PrintToString(test::utf8(test::shownTexts(&screen)));
        }
        // Another row: the keys again, at every width.
        test::pressKey(screen.list(), Qt::Key_Down);
        for (const int width : {540, 900}) {
            screen.resize(width, 726 - 46);
            QCoreApplication::processEvents();
            EXPECT_EQ(hint->text().toStdString(), keys.toStdString()) << width;
        }
    }
}

// An item the move refused as changed is said to be so in the same words in
// the tray's results and beside it in the details.
TEST(SpaceMapScreen, TheTrayAndTheDetailsSayAMoveRefusedAlike)
{
    auto model = SpaceMapFixture::model({}, Date{2e9});
    SpaceMapScreen screen(*model, false);
    layOutScreen(screen, {1180 - 200, 726 - 46});
    RemovalModel& removal = model->removal();
    refuseEveryMoveAsChanged(removal);
    model->open("/Users/me/work");
    removal.toggle(*model->focus()->node("/Users/me/work/site"));
    removal.moveToTrash();
    ASSERT_TRUE(waitFor(
        [&] { return removal.notice() && removal.notice()->measure != RemovalModel::Notice::Measure::pending; }));
    auto* tray = screen.findChild<RemoveTray*>();
    ASSERT_TRUE(tray);
    const QString line = QStringLiteral("site wasn't deleted. ") + QString::fromUtf8(NestedCheck::changed);
    // The tray and the details are built again on the next turn.
    EXPECT_TRUE(waitFor([&] { return test::shownTexts(tray).contains(line); }))
        << ::testing::PrintToString(test::utf8(test::shownTexts(tray)));
    const QStringList inDetails = test::shownTexts(screen.details());
    EXPECT_TRUE(std::any_of(inDetails.begin(), inDetails.end(), [&](const QString& t) {
        return t.startsWith(line + ".");
    })) << ::testing::PrintToString(test::utf8(inDetails));
}

// Wherever a right-click opens a menu (the folder list, the rings, the details
// panel's lists), the Menu key and Shift+F10 open it for the current row or
// the selected segment, at it; with the keyboard elsewhere, or on the rings
// with no segment selected, nothing opens.
TEST(SpaceMapScreen, TheMenuKeyOpensTheMenuOfTheCurrentRowOrSegmentAtIt)
{
    const auto ask = [](QWidget* on, bool menuKey) {
        return test::menuOpenedBy([&] {
            on->setFocus(Qt::TabFocusReason);
            if (menuKey)
                test::pressMenuKey(on);
            else
                test::pressKey(on, Qt::Key_F10, Qt::ShiftModifier);
        });
    };
    const auto onScreen = [](const QWidget& w, const QRect& r) { return QRect(w.mapToGlobal(r.topLeft()), r.size()); };
    // At the height of a row in the details panel: the test's screen is
    // narrower than the window, which moves a menu at the panel leftwards.
    const auto rowHeight = [&](const QWidget& row, QPoint at) {
        const QRect r = onScreen(row, row.rect());
        return at.y() >= r.top() && at.y() <= r.bottom();
    };
    for (const bool menuKey : {true, false}) {
        SCOPED_TRACE(menuKey ? "the Menu key" : "Shift+F10");
        for (const bool rings : {false, true}) {
            SCOPED_TRACE(rings ? "rings" : "list");
            auto model = SpaceMapFixture::model({}, Date{2e9});
            QWidget window;
            auto* screen = new SpaceMapScreen(*model, rings);
            QPushButton* start = test::showWithStart(window, screen);
            model->open("/Users/me/Downloads");
            QCoreApplication::processEvents();
            EXPECT_TRUE(ask(start, menuKey).entries.isEmpty()) << "the keyboard elsewhere";
            const std::string zip = "/Users/me/Downloads/archive.zip";
            if (!rings) {
                FolderList* list = screen->list();
                std::optional<std::size_t> row;
                for (std::size_t i = 0; i < list->rows().size(); ++i)
                    if (list->rows()[i]->path == zip) row = i;
                ASSERT_TRUE(row);
                model->setInspectedPath(zip);
                model->refreshInspected();
                const test::OpenedMenu opened = ask(list, menuKey);
                ASSERT_FALSE(opened.entries.isEmpty());
                EXPECT_EQ(opened.entries.front(), QStringLiteral("Delete archive.zip\u2026"));
                // The row, from its checkbox to its chevron.
                const QRect box = list->checkbox(*row);
                const QRect span(box.left(), box.center().y() - 18, list->chevron(*row).right() - box.left(), 36);
                EXPECT_TRUE(onScreen(*list->viewport(), span).contains(opened.at)) << "the menu opens at the row";
                continue;
            }
            SunburstView* view = nullptr;
            for (SunburstView* v : screen->findChildren<SunburstView*>())
                if (v->isVisible() && v->focusPolicy() != Qt::NoFocus) view = v;
            ASSERT_TRUE(view);
            // The focus itself inspected: no segment is selected, and the
            // details panel lists what's inside.
            EXPECT_TRUE(ask(view, menuKey).entries.isEmpty()) << "no segment selected";
            screen->details()->refresh();
            // Reached by Tab, as the keyboard reaches it.
            QWidget* inside = test::tabUntil(window, [](QWidget* w) { return w->objectName() == "insideRow"; });
            ASSERT_TRUE(inside);
            const test::OpenedMenu insideMenu = ask(inside, menuKey);
            ASSERT_FALSE(insideMenu.entries.isEmpty());
            EXPECT_TRUE(insideMenu.entries.front().startsWith("Delete "));
            EXPECT_TRUE(rowHeight(*inside, insideMenu.at)) << "the menu opens at the row";

            // A file's row in the details panel, asked on one of its buttons.
            QWidget* fileRow = screen->details()->findChild<QWidget*>("fileRow");
            ASSERT_TRUE(fileRow);
            QAbstractButton* button = fileRow->findChild<QAbstractButton*>();
            ASSERT_TRUE(button && button->isEnabled());
            const test::OpenedMenu fileMenu = ask(button, menuKey);
            ASSERT_FALSE(fileMenu.entries.isEmpty());
            EXPECT_TRUE(fileMenu.entries.front().startsWith("Delete "));
            EXPECT_TRUE(rowHeight(*fileRow, fileMenu.at)) << "the menu opens at the row";

            model->setInspectedPath(zip);
            model->refreshInspected();
            const SunburstArc* arc = nullptr;
            for (const SunburstArc& a : model->arcs())
                if (a.path == zip && a.kind == SunburstKind::node) arc = &a;
            ASSERT_TRUE(arc);
            const QPoint middle = view->mapToGlobal(view->geometry().middle(*arc).toPoint());
            const test::OpenedMenu segment = ask(view, menuKey);
            ASSERT_FALSE(segment.entries.isEmpty());
            EXPECT_EQ(segment.entries.front(), QStringLiteral("Delete archive.zip\u2026"));
            EXPECT_LE((segment.at - middle).manhattanLength(), 2) << "the menu opens at the segment";
        }
    }
}

// With the keyboard on a half of the List/Rings switch, Space or Return
// picks it, and pressing the half already shown keeps it (Tab reaches both
// halves: see the test above).
TEST(SpaceMapScreen, TheListOrRingsSwitchTakesTheKeys)
{
    auto model = SpaceMapFixture::model({}, Date{2e9});
    SpaceMapScreen screen(*model, false);
    layOutScreen(screen, {1180, 726});
    QApplication::setActiveWindow(&screen);

    QAbstractButton* rings = nullptr;
    QAbstractButton* list = nullptr;
    for (auto* b : screen.findChildren<QAbstractButton*>()) {
        if (b->text() == "Rings") rings = b;
        if (b->text() == "List") list = b;
    }
    ASSERT_TRUE(rings && list);
    struct Step {
        QAbstractButton* on;
        int key;
        bool showsRings;
    };
    const Step steps[] = {{rings, Qt::Key_Return, true},
                          {rings, Qt::Key_Space, true},
                          {list, Qt::Key_Space, false},
                          {list, Qt::Key_Return, false},
                          {rings, Qt::Key_Enter, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.on->text().toStdString() + " " + QKeySequence(step.key).toString().toStdString());
        step.on->setFocus(Qt::TabFocusReason);
        test::pressKey(step.on, step.key);
        QCoreApplication::processEvents();
        EXPECT_EQ(screen.showsRings(), step.showsRings);
        EXPECT_EQ(rings->isChecked(), step.showsRings);
        EXPECT_EQ(list->isChecked(), !step.showsRings);
    }
}

TEST(SpaceMapScreen, TheListsKeysMoveOpenClimbAndList)
{
    auto model = SpaceMapFixture::model({}, Date{2e9});
    SpaceMapScreen screen(*model, false);
    layOutScreen(screen, {1180, 726});
    FolderList* list = screen.list();
    ASSERT_EQ(list->rows().front()->path, "/Users/me/Library");
    const auto press = [&](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, mods);
        QCoreApplication::sendEvent(list, &event);
    };
    model->open("/Users/me/work");
    ASSERT_EQ(model->focusPath(), "/Users/me/work");
    press(Qt::Key_Up);  // nothing selected: Up takes the last row
    EXPECT_EQ(model->inspectedPath(), "/Users/me/work/api");
    press(Qt::Key_Down);
    EXPECT_EQ(model->inspectedPath(), "/Users/me/work/api") << "the last row stays";
    press(Qt::Key_Up);
    EXPECT_EQ(model->inspectedPath(), "/Users/me/work/site");
    press(Qt::Key_Up);
    EXPECT_EQ(model->inspectedPath(), "/Users/me/work/site") << "the first row stays";
    press(Qt::Key_Space);
    EXPECT_TRUE(model->removal().selection().contains("/Users/me/work/site"));
    press(Qt::Key_Return);
    EXPECT_EQ(model->focusPath(), "/Users/me/work/site");
    press(Qt::Key_Left);
    EXPECT_EQ(model->focusPath(), "/Users/me/work");
    EXPECT_EQ(model->inspectedPath(), "/Users/me/work/site");
    press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(model->focusPath(), "/Users/me");
    press(Qt::Key_Backspace);  // "work" inspected and may go: listed and confirmed
    EXPECT_TRUE(model->removal().confirming());
}

TEST(SpaceMapScreen, ANameThatIsNotUtf8ShowsReplacementsButKeepsItsBytes)
{
    const std::string bad = std::string("/Users/me/caf\xE9") + " & <b>x</b>";
    EXPECT_EQ(SpaceText::text(bad), QString::fromUtf8("/Users/me/caf\uFFFD & <b>x</b>"));
    EXPECT_EQ(SpaceText::fileUri(bad), QByteArray("file:///Users/me/caf%E9%20%26%20%3Cb%3Ex%3C/b%3E"));
    EXPECT_EQ(SpaceText::menuText("a & b"), "a && b");
    EXPECT_EQ(SpaceText::tooltip("<b>x</b>"), "<qt>&lt;b&gt;x&lt;/b&gt;</qt>");
}

// At every width the shell gives the screen, the folder list shows each
// name whole (the share bar narrows first, and the delete button's place is
// taken only while it shows) and the key hint wraps instead of being cut.
TEST(SpaceMapScreen, NamesAndTheKeyHintStayWholeAtEveryWidth)
{
    for (const int window : {720, 900, 1000, 1100, 1180, 1400}) {
        SCOPED_TRACE(window);
        const int width = window - (window < 900 ? 180 : window < 1280 ? 200 : 220);
        auto model = SpaceMapFixture::model({}, Date{2e9});
        SpaceMapScreen screen(*model, false);
        layOutScreen(screen, {width, 726 - 46});
        const std::vector<test::DrawnText> rows = test::drawnTexts(screen.list());
        ASSERT_NE(model->focus(), nullptr);
        for (const SizeNode& child : model->focus()->children) {
            const QString name = SpaceText::displayName(child);
            EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                                    [&](const test::DrawnText& t) { return t.text == name && t.whole(); }))
                << "not whole: " << name.toStdString();
        }
        auto* hint = screen.findChild<QLabel*>("keyHint");
        ASSERT_TRUE(hint);
        const std::vector<test::DrawnText> hintTexts = test::drawnTexts(hint);
        for (const std::string& cut : test::cut(hintTexts)) ADD_FAILURE() << "cut: " << cut;
        QStringList words;
        for (const test::DrawnText& t : hintTexts) words << t.text.trimmed();
        EXPECT_EQ(words.join(' '), hint->text());
    }
}

using NamedSize = std::pair<const char*, std::uint64_t>;

// A row of a home: a folder of small items, or a file where the name has an
// ending (".cache" is a folder).
SizeNode homeRow(const std::string& home, const std::string& name, std::uint64_t bytes, Date lastUsed)
{
    const bool folder = name.find('.') == std::string::npos || name[0] == '.';
    return SizeNode{.name = name,
                    .path = home + "/" + name,
                    .bytes = bytes,
                    .isDirectory = folder,
                    .restBytes = folder ? bytes : 0,
                    .restCount = folder ? 4 : 0,
                    .lastUsed = lastUsed,
                    .category = StorageCategory::yourFiles};
}

// A home whose rows have names of everyday length, each used `ago` seconds
// before `now`.
std::unique_ptr<SpaceMapModel> everydayNames(Date now, double ago)
{
    const std::string home = SpaceMapFixture::home;
    std::vector<SizeNode> rows;
    std::vector<NamedSize> items = {
        {"filesystem.dat", 12'300'000'000},  {"Application Support", 8'400'000'000},
        {"installer-2024.dmg", 950'000'000}, {"node_modules", 120'000'000},
        {"Screenshots", 45'000'000},
    };
    std::uint64_t total = 0;
    for (const auto& [name, bytes] : items) {
        rows.push_back(homeRow(home, name, bytes, now - ago));
        total += bytes;
    }
    SizeNode root{.name = "me", .path = home, .bytes = total, .isDirectory = true};
    root.children = SizeNodeList(std::move(rows));
    auto model = std::make_unique<SpaceMapModel>(std::move(root), now, home, std::nullopt);
    model->setClock([now] { return now; });
    model->refreshInspected();
    return model;
}

enum class HomeNames { everyday, long_, wide };

const char* homeNamesText(HomeNames names)
{
    switch (names) {
        case HomeNames::everyday: return "home";
        case HomeNames::long_: return "long";
        case HomeNames::wide: return "wide";
    }
    return "";
}

// A home of short names, whose detail lines are its widest texts, or one
// with a project, whose detail line says what can be rebuilt inside, and
// names that are long or, in few characters, wide (capitals, Chinese,
// full-width letters). Each row was used a day before `now`, but for
// "Downloads" and the project, used 5 minutes and a half before.
std::unique_ptr<SpaceMapModel> homeRows(HomeNames names, Date now)
{
    const std::string home = SpaceMapFixture::home;
    std::vector<NamedSize> items = {{"Documents", 9'100'000'000}, {"Downloads", 4'200'000'000},
                                    {"Pictures", 2'600'000'000},  {"Music", 880'000'000},
                                    {".cache", 610'000'000},      {"notes.txt", 2'000'000}};
    std::string project = "web";
    if (names == HomeNames::long_)
        items = {{"filesystem.dat", 12'300'000'000},
                 {"Quarterly financial statements and supporting docs 2025 fina", 5'400'000'000},
                 {"some folder with spaces", 2'300'000'000},
                 {"photos-from-the-old-laptop-backup-of-summer-2019-unsorted", 310'000'000},
                 {"Screenshots", 45'000'000}};
    if (names == HomeNames::wide) {
        items = {
            {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 12'300'000'000},
            {"\u6570\u636e\u6587\u4ef6\u5939\u5907\u4efd\u4e8c\u3007\u4e8c\u56db\u5e74\u7167\u7247", 5'400'000'000},
            {"\uff22\uff21\uff23\uff2b\uff35\uff30\uff3f\uff12\uff10\uff12\uff14", 2'300'000'000},
            {"Screenshots", 45'000'000}};
        project = "MMMMMMMMMMMMMMMMMMMMMM";
    }
    const auto used = [&](std::string_view name) { return now - (name == "Downloads" ? 330 : 90'000); };
    std::vector<SizeNode> rows;
    for (const auto& [name, bytes] : items) rows.push_back(homeRow(home, name, bytes, used(name)));
    if (names != HomeNames::everyday) {
        SizeNode deps{.name = "node_modules",
                      .path = home + "/" + project + "/node_modules",
                      .bytes = 1'200'000'000,
                      .isDirectory = true,
                      .restBytes = 1'200'000'000,
                      .restCount = 900,
                      .lastUsed = now - 330};
        rows.push_back(SizeNode{.name = project,
                                .path = home + "/" + project,
                                .bytes = 1'300'000'000,
                                .isDirectory = true,
                                .children = SizeNodeList({std::move(deps)}),
                                .restBytes = 100'000'000,
                                .restCount = 40,
                                .lastUsed = now - 330,
                                .markers = std::vector<std::string>{"package.json"}});
    }
    std::uint64_t total = 0;
    for (const SizeNode& row : rows) total += row.bytes;
    SizeNode root{.name = "me", .path = home, .bytes = total, .isDirectory = true};
    root.children = SizeNodeList(std::move(rows));
    return std::make_unique<SpaceMapModel>(std::move(root), now, home, std::nullopt);
}

// At every width of the window from its least, Light and Dark, with the
// details panel beside the list where it shows, a row's name or detail line
// is cut only when no room is left: no share bar is drawn in its row, and no
// more than the spacing and what the cut left of its room lie between it and
// the sizes, whose column is then at its narrowest. This holds for long
// names, and wide ones of few characters, at wide windows and for detail
// lines that grew after the rows were made: used 5 minutes before, a row
// reads "15 min ago" once the clock has moved on and the user moved the
// selection.
TEST(SpaceMapScreen, ARowsTextsAreCutOnlyWhereNoBarIsLeftAtEveryWidth)
{
    struct Case {
        int window;  // the main window's width; the sidebar takes its part
        HomeNames names;
        bool panel;
        bool bars;       // the rows draw their share bars
        bool wholeRows;  // every name and detail line shows whole
    };
    using enum HomeNames;
    const Case cases[] = {
        {720, everyday, false, true, true}, {900, everyday, true, true, true},  {1100, everyday, true, true, true},
        {1180, everyday, true, true, true}, {1400, everyday, true, true, true}, {720, long_, false, false, false},
        {900, long_, true, false, false},   {1100, long_, true, false, false},  {1180, long_, true, true, true},
        {1400, long_, true, false, true},   {720, wide, false, false, false},   {900, wide, true, false, false},
        {1100, wide, true, false, true},    {1180, wide, true, true, true},     {1400, wide, true, true, true},
    };
    // The spacing and the spacer before the sizes, and less than two of the
    // text's characters: a cut in the middle drops one from each end at a time.
    const auto mostBlank = [](const QString& text, const QFont& font) {
        const QFontMetricsF metrics(font);
        double widest = 0;
        for (const QChar c : text) widest = std::max(widest, metrics.horizontalAdvance(c));
        return 18 + 2 * widest + 1;
    };
    const Date start{2e9};
    for (const Case& c : cases)
        for (const Theme::Scheme scheme : {Theme::Scheme::light, Theme::Scheme::dark}) {
            SCOPED_TRACE(std::to_string(c.window) + " " + homeNamesText(c.names) + " names" +
                         (scheme == Theme::Scheme::dark ? " dark" : " light"));
            const Theme::ScopedScheme in(scheme);
            Date clock = start;
            auto model = homeRows(c.names, start);
            model->setClock([&] { return clock; });
            model->refreshInspected();
            SpaceMapScreen screen(*model, false);
            layOutScreen(screen, {c.window - (c.window < 900 ? 180 : c.window < 1280 ? 200 : 220), 726 - 46});
            ASSERT_EQ(screen.details()->isVisible(), c.panel);
            FolderList* list = screen.list();
            for (const char* moment : {"made", "later"}) {
                SCOPED_TRACE(moment);
                const std::vector<test::DrawnText> drawn = test::drawnTexts(list);
                const QImage image = list->grab().toImage();
                const auto all = [&] {
                    std::string out;
                    for (const test::DrawnText& t : drawn) out += t.describe() + "\n";
                    return out;
                };
                std::optional<double> sizesLeft;
                for (const test::DrawnText& t : drawn)
                    if (t.text.endsWith(" GB") || t.text.endsWith(" MB"))
                        sizesLeft = std::min(sizesLeft.value_or(t.box.left()), t.box.left());
                ASSERT_TRUE(sizesLeft) << all();
                const bool made = std::string_view(moment) == "made";
                // The row used lately says so as of the moment the user last moved.
                const QString lately = QStringLiteral("Last used %1 min ago").arg(made ? 5 : 15) +
                                       (c.names != everyday ? " \u00b7 1.2 GB can be rebuilt inside" : "");
                bool anyBar = false, anyCut = false, saidLately = false;
                for (std::size_t i = 0; i < list->rows().size(); ++i) {
                    const SizeNode& row = *list->rows()[i];
                    const QString name = SpaceText::displayName(row);
                    const QString detail = SpaceText::text(list->detail(row));
                    EXPECT_TRUE(detail == lately || detail == "Last used 1 day ago") << detail.toStdString();
                    saidLately = saidLately || detail == lately;
                    const int middle = list->checkbox(i).center().y();
                    std::vector<test::DrawnText> texts;
                    for (const test::DrawnText& t : drawn)
                        if (t.box.left() < 100 && std::abs(t.box.center().y() - middle) < FolderList::rowHeight / 2)
                            texts.push_back(t);
                    ASSERT_EQ(texts.size(), 2u) << all();
                    double textsEnd = 0;
                    for (const test::DrawnText& t : texts) textsEnd = std::max(textsEnd, t.box.right());
                    // Anything drawn between the texts and the sizes is the share bar.
                    bool bar = false;
                    const QColor ground = image.pixelColor(int(textsEnd) + 2, middle);
                    for (int x = int(textsEnd) + 2; x < int(*sizesLeft) - 2 && !bar; ++x)
                        bar = image.pixelColor(x, middle) != ground;
                    anyBar = anyBar || bar;
                    for (const test::DrawnText& t : texts) {
                        if (t.whole()) {
                            EXPECT_TRUE(t.text == name || t.text == detail) << t.describe();
                            continue;
                        }
                        anyCut = true;
                        EXPECT_FALSE(bar) << "a share bar beside the cut " << t.describe();
                        const bool isDetail = t.pixelSize == Theme::Fonts::micro().pixelSize();
                        EXPECT_LE(*sizesLeft - t.box.right(),
                                  mostBlank(isDetail ? detail : name,
                                            isDetail ? Theme::Fonts::micro() : Theme::Fonts::body()))
                            << "blank before the sizes: " << t.describe();
                    }
                }
                EXPECT_TRUE(saidLately) << all();
                EXPECT_EQ(anyBar, c.bars) << all();
                EXPECT_EQ(!anyCut, c.wholeRows) << all();
                saveScreenShot(screen, QStringLiteral("list-width-%1-%2-%3-%4.png")
                                           .arg(c.window)
                                           .arg(homeNamesText(c.names))
                                           .arg(moment)
                                           .arg(scheme == Theme::Scheme::dark ? "dark" : "light"));
                // Ten minutes on, the user moves: the rows say it as of then.
                clock = start + 600;
                list->setFocus(Qt::OtherFocusReason);
                test::pressKey(list, Qt::Key_Down);
                QCoreApplication::processEvents();
            }
        }
}

// The list and the details say "Last used" of the inspected item as of the
// same moment, also when the clock has moved on between their drawings, and
// both follow it once the user moves.
TEST(SpaceMapScreen, TheListAndTheDetailsSayTheSameLastUse)
{
    const Date start{2e9};
    Date clock = start;
    // Used 5 minutes and a half before: a minute later it reads 6 minutes.
    auto model = everydayNames(start, 330);
    model->setClock([&] { return clock; });
    const std::string path = std::string(SpaceMapFixture::home) + "/filesystem.dat";
    SpaceMapScreen screen(*model, false);
    layOutScreen(screen, {1180 - 200, 726 - 46});
    ASSERT_TRUE(screen.details()->isVisible());
    const auto listSays = [&] {
        std::optional<QString> said;
        for (const test::DrawnText& t : test::drawnTexts(screen.list()))
            if (t.text.startsWith("Last used ") && t.box.top() < FolderList::topPadding + FolderList::rowHeight)
                said = t.text;
        return said.value_or(QString());
    };
    const auto detailsSay = [&] {
        for (const QString& text : test::shownTexts(screen.details()))
            if (text.startsWith("Last used ")) return text;
        return QString();
    };
    screen.list()->setFocus(Qt::OtherFocusReason);
    test::pressKey(screen.list(), Qt::Key_Home);
    QCoreApplication::processEvents();
    ASSERT_EQ(model->inspectedPath(), path);
    const QString before = detailsSay();
    EXPECT_EQ(listSays().toStdString(), before.toStdString());
    clock = start + 60;
    screen.list()->viewport()->repaint();
    EXPECT_EQ(listSays().toStdString(), detailsSay().toStdString()) << "a minute later, drawn again";
    test::pressKey(screen.list(), Qt::Key_Down);
    test::pressKey(screen.list(), Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_EQ(listSays().toStdString(), detailsSay().toStdString());
    EXPECT_NE(detailsSay().toStdString(), before.toStdString()) << "both moved on";
}

// File names holding a line break, a line or paragraph separator or bytes
// that aren't UTF-8 show on one line, with "?" for the break and U+FFFD for
// the bytes, in the folder list, in "What's inside" and in the delete tray.
TEST(SpaceMapScreen, ANameWithALineBreakStaysOnItsLineEverywhere)
{
    struct Case {
        std::string name;
        QString shown;
    } cases[] = {
        {"bad\nname", "bad?name"},
        {"line\u2028sep", "line?sep"},
        {"para\u2029graph", "para?graph"},
        {"lat\xE9n1", QString::fromUtf8("lat\uFFFDn1")},
    };
    const std::string home = SpaceMapFixture::home;
    std::vector<SizeNode> files;
    for (const Case& c : cases)
        files.push_back(SizeNode{.name = c.name, .path = home + "/Downloads/" + c.name, .bytes = 20'000'000});
    files.push_back(SizeNode{.name = "other.zip", .path = home + "/Downloads/other.zip", .bytes = 10'000'000});
    SizeNode downloads{.name = "Downloads", .path = home + "/Downloads", .bytes = 90'000'000, .isDirectory = true};
    downloads.children = SizeNodeList(std::move(files));
    SizeNode folder{
        .name = "odd\x1b[31mfolder", .path = home + "/odd\x1b[31mfolder", .bytes = 50'000'000, .isDirectory = true};
    SizeNode root{.name = "me", .path = home, .bytes = 140'000'000, .isDirectory = true};
    root.children = SizeNodeList({std::move(downloads), std::move(folder)});
    SpaceMapModel model(std::move(root), Date{2e9 - 300}, home, home + "/Downloads");
    // The tray shows three rows: the first two go in the delete list.
    for (std::size_t i = 0; i < 2; ++i) model.removal().toggle(model.focus()->children[0].children[i]);
    SpaceMapScreen screen(model, false);
    layOutScreen(screen, {1180 - 200, 726});
    // Runs that touch on one line read as one: U+FFFD comes from another font.
    std::vector<test::DrawnText> texts = test::drawnTexts(&screen);
    std::vector<test::DrawnText> lines;
    for (const test::DrawnText& t : texts) {
        const auto joins = [&](const test::DrawnText& l) {
            return l.clip == t.clip && std::abs(l.box.top() - t.box.top()) < 1 &&
                   std::abs(l.box.right() - t.box.left()) < 1;
        };
        if (auto l = std::find_if(lines.begin(), lines.end(), joins); l != lines.end()) {
            l->text += t.text;
            l->box = l->box.united(t.box);
        } else {
            lines.push_back(t);
        }
    }
    auto count = [&](const QString& text) {
        return std::count_if(lines.begin(), lines.end(), [&](const test::DrawnText& t) { return t.text == text; });
    };
    EXPECT_EQ(count("odd?[31mfolder"), 1) << "the folder list";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_GE(count(cases[i].shown), i < 2 ? 2 : 1) << "what's inside and the delete tray: " << cases[i].name;
    for (const test::DrawnText& t : lines) {
        for (const char* half : {"bad", "name", "line", "sep", "para", "graph"})
            EXPECT_FALSE(t.text == QLatin1String(half)) << t.describe();
        for (QChar c : t.text) {
            EXPECT_FALSE(c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
                         c.category() == QChar::Separator_Paragraph)
                << t.describe();
        }
    }
}

TEST(SpaceMapScreen, RendersEveryStateOfTheSample)
{
    {
        Theme::ScopedScheme dark(Theme::Scheme::dark);
        auto model = SpaceMapFixture::model({"/Users/me/work", "/Users/me/Downloads/installer.dmg"}, Date{2e9});
        SpaceMapScreen screen(*model, false);
        layOutScreen(screen, {1180, 726});
        saveScreenShot(screen, "list-dark.png");
    }
    {
        auto model = SpaceMapFixture::model({}, Date{2e9});
        SpaceMapScreen screen(*model, false);
        layOutScreen(screen, {1180, 726});
        saveScreenShot(screen, "list.png");
    }
    {
        auto model = SpaceMapFixture::model({}, Date{2e9});
        SpaceMapScreen screen(*model, true);
        layOutScreen(screen, {1180, 726});
        SunburstArc target;
        for (const auto& a : model->arcs()) {
            if (a.path.ends_with("/Containers/com.tinyspeck.slackmacgap")) target = a;
        }
        screen.rings()->restOn(target);
        EXPECT_TRUE(screen.rings()->tooltipVisible());
        saveScreenShot(screen, "hover.png");
    }
    {
        auto model = SpaceMapFixture::projectModel(Date{2e9});
        SpaceMapScreen screen(*model, false);
        layOutScreen(screen, {1180, 1100});
        saveScreenShot(screen, "project.png");
    }
    {
        SpaceMapModel idle("/nowhere", ScanCache{.path = "/nowhere/space-map.json"}, false);
        SpaceMapScreen screen(idle, false);
        screen.setAttribute(Qt::WA_DontShowOnScreen);
        screen.resize(1180, 726);
        saveScreenShot(screen, "prompt.png");
    }
}

}  // namespace
}  // namespace lumetry

namespace lumetry {
namespace {

TEST(SpaceMapCapture, EveryImageInBothAppearancesAtItsSizeWithTheHoverCardShown)
{
    std::vector<CaptureRow> rows;
    for (const CaptureRow& row : captureRows()) {
        if (row.prefix.starts_with("space-map") || row.prefix == "confirm-delete-") rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 7u);
    QTemporaryDir dir;
    CaptureContext context;
    context.now = 2e9;
    std::ostringstream err;
    for (auto scheme : {Theme::Scheme::light, Theme::Scheme::dark}) {
        Capture::renderPass(rows, context, scheme, dir.path(), err);
    }
    EXPECT_EQ(err.str(), "");
    for (const CaptureRow& row : rows) {
        for (const char* look : {"light", "dark"}) {
            const QString file = dir.filePath(QString::fromStdString(row.prefix) + look + ".png");
            EXPECT_EQ(QImage(file).size(), row.size) << file.toStdString();
        }
    }

    std::unique_ptr<QWidget> hover(SpaceMapCapture::hover(Date{2e9}));
    layOutScreen(*hover, {1180, 726});
    bool cardShown = false;
    for (SunburstView* rings : hover->findChildren<SunburstView*>()) cardShown = cardShown || rings->tooltipVisible();
    EXPECT_TRUE(cardShown);
}

}  // namespace
}  // namespace lumetry

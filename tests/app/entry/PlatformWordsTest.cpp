// Every text the Linux build shows or prints speaks of Linux: no "Mac",
// "macOS", "Finder", "⌘", "menu bar", "Low Power Mode" or pointer to
// "Activity Monitor" or a whole-disk scan setting. The other
// platform's catalogue rows keep their words; they are never shown here.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "app/entry/CaptureRows.h"
#include "app/entry/LiveCheck.h"
#include "app/entry/StorageCheck.h"
#include "app/kit/Theme.h"
#include "app/live/LiveModel.h"
#include "app/live/NotificationResult.h"
#include "app/live/UpdateState.h"
#include "app/monitor/AppQuitter.h"
#include "app/monitor/MonitorFixture.h"
#include "app/monitor/MonitorText.h"
#include "app/shell/SettingsScreen.h"
#include "app/shell/SpotlightTourModel.h"
#include "app/space/SpaceText.h"
#include "core/health/Advice.h"
#include "core/health/Diagnoser.h"
#include "core/health/ProcessCatalog.h"
#include "core/health/QuitPolicy.h"
#include "core/history/HistoryDisplay.h"
#include "core/storage/CleanerCatalog.h"
#include "core/storage/FolderCatalog.h"
#include "core/storage/RemovalRules.h"
#include "core/storage/RemovalSelection.h"

using namespace lumetry;

namespace {

// The other platform's word in `text`, if any. Whole words in any letter
// case ("MAC" is the sidebar's heading in capitals), so "Machine" and
// "macro" pass.
std::optional<std::string> otherPlatformWord(const std::string& text)
{
    static const std::regex word(R"((^|[^A-Za-z0-9_])(mac|macos|finder)($|[^A-Za-z0-9_]))", std::regex::icase);
    std::smatch m;
    if (std::regex_search(text, m, word)) return m[2].str();
    if (text.find("\u2318") != std::string::npos) return "\u2318";
    if (text.find("Activity Monitor") != std::string::npos) return "Activity Monitor";
    // The icon sits in a tray, the energy profile is called power saver, and
    // no setting here grants a whole-disk scan.
    static const std::regex phrase(R"(menu[ -]bar|low power mode|whole-disk scan)", std::regex::icase);
    if (std::regex_search(text, m, phrase)) return m[0].str();
    return std::nullopt;
}

// Texts with where they came from; `failures` names each offending one.
struct Texts {
    std::vector<std::pair<std::string, std::string>> all;

    void add(const std::string& where, const std::string& text) { all.emplace_back(where, text); }
    void add(const std::string& where, const QString& text)
    {
        if (!text.isEmpty()) add(where, text.toStdString());
    }
    std::string failures() const
    {
        std::string out;
        for (const auto& [where, text] : all) {
            if (auto w = otherPlatformWord(text)) out += where + ": \"" + *w + "\" in \"" + text + "\"\n";
        }
        return out;
    }
};

TEST(PlatformWordsTest, TheCheckFindsWholeWordsOnly)
{
    struct Case {
        const char* text;
        bool found;
    } cases[] = {
        {"Your Mac is running fine", true},
        {"MAC", true},
        {"Part of macOS", true},
        {"Show in Finder", true},
        {"\u2318Q", true},
        {"Mac's disk", true},
        {"Machine learning", false},
        {"macro cache", false},
        {"Time Machine", false},
        {"iMac", false},
        {"Ctrl+Q", false},
        {"Energy impact", false},
        {"The same dot sits in your menu bar.", true},
        {"Low Power Mode on", true},
        {"Allow whole-disk scan to see inside", true},
        {"Use Quit Lumetry in its tray panel.", false},
        {"power saver on", false},
    };
    for (const Case& c : cases) EXPECT_EQ(otherPlatformWord(c.text).has_value(), c.found) << c.text;
}

AppUsage sampleApp(AppCategory category, std::optional<std::string> explanation = std::nullopt)
{
    return AppUsage{.id = "proc:thing",
                    .name = "Thing",
                    .detail = "thing",
                    .category = category,
                    .explanation = std::move(explanation),
                    .processCount = 2,
                    .footprintBytes = 2ull << 30,
                    .cpuCores = 1.2,
                    .pids = {4242, 4243}};
}

// A minute of readings with every resource at `level`: memory, CPU, disk
// space, disk activity and heat all strained or all failing.
SnapshotWindow windowAt(int level)
{
    SnapshotWindow w(600);
    for (int i = 0; i < 40; ++i) {
        Snapshot s{.timestamp = Date{1000.0 + 2 * i}, .interval = 2};
        s.memory = MemoryReading{.totalBytes = 16ull << 30,
                                 .usedBytes = level == 0 ? 4ull << 30 : 15ull << 30,
                                 .swapOutBytesPerSecond = level == 2 ? 50e6 : 0,
                                 .pressureLevel = level == 0   ? 1
                                                  : level == 1 ? 2
                                                               : 4};
        s.cpu = CPUReading{.busyFraction = level == 0 ? 0.1 : level == 1 ? 0.8 : 0.99, .coreCount = 8};
        s.disk = DiskReading{.freeBytes = level == 0   ? 300'000'000'000ull
                                          : level == 1 ? 30'000'000'000ull
                                                       : 5'000'000'000ull,
                             .totalBytes = 500'000'000'000,
                             .readBytesPerSecond = level == 0 ? 1e6 : 400e6};
        s.thermal = level == 0 ? ThermalLevel::nominal : level == 1 ? ThermalLevel::serious : ThermalLevel::critical;
        s.uptime = 40 * 86400;
        s.apps = {sampleApp(AppCategory::browsers), sampleApp(AppCategory::system, "Keeps the index."),
                  sampleApp(AppCategory::system)};
        s.apps[1].id = "proc:sys";
        s.apps[2].id = "proc:bare";
        if (i == 39 && level == 2) s.unavailable = {Resource::heat};
        w.append(s);
    }
    return w;
}

void addVerdict(Texts& t, const Verdict& v, const std::string& where)
{
    t.add(where + " headline", v.headline());
    t.add(where + " status", v.shortStatus());
    for (const ResourceVerdict& r : v.resources) {
        for (const std::string& s : {r.headline, r.shortStatus, r.reason}) t.add(where, s);
        for (const std::string& a : r.advice) t.add(where + " advice", a);
        for (const Contributor& c : r.contributors) t.add(where + " contributor", c.name + " " + c.value);
    }
    for (const Tip& tip : v.tips) t.add(where + " tip", tip.text());
}

}  // namespace

// The Linux tables, the verdicts and the sentences of each screen.
TEST(PlatformWordsTest, TablesAndTextFunctionsOfTheLinuxBuild)
{
    Texts t;
    const CatalogProfile& profile = ProcessCatalog::linuxProfile();
    for (const auto& [process, known] : profile.known)
        t.add("process " + process, known.name + " " + known.explanation);
    for (const auto& [name, category] : profile.categories) t.add("category name", name);
    for (const FolderEntry& row : FolderCatalog::entries(PathProfile::linuxHome)) t.add(row.path, row.explanation);
    for (const CleanGroup& group : CleanerCatalog::groups(PathProfile::linuxHome)) {
        t.add("clean group", group.title + " " + group.explanation);
        for (const CleanSource& source : group.sources) t.add("clean source", source.title.value_or(""));
    }
    for (const RemovalRules::Place& place :
         RemovalRules::places("/home/me", RemovalRules::Homes{}, PathProfile::linuxHome))
        t.add("protected " + place.path, place.reason);
    t.add("locked", std::string(RemovalSelection::lockedReason));
    t.add("inside", std::string(RemovalSelection::privateInsideCaution));

    for (Health h : allCases<Health>) t.add("health", std::string(label(h)));
    for (AppCategory c : allCases<AppCategory>) t.add("app category", std::string(title(c)));
    for (Resource r : allCases<Resource>) {
        t.add("resource", std::string(title(r)));
        for (Health h : allCases<Health>) t.add("badge", HistoryDisplay::stateBadge(r, h));
        t.add("chart", HistoryDisplay::chartTitle(r));
    }
    for (StorageCategory c : allCases<StorageCategory>) {
        SizeNode node{.name = "x", .path = "/home/me/x", .isDirectory = true, .category = c};
        t.add("storage kind", SpaceText::kind(node));
        t.add("storage explanation", SpaceText::explanation(node, "/home/me"));
        node.isLocked = true;
        t.add("locked folder", SpaceText::explanation(node, "/home/me"));
    }

    const Diagnoser diagnoser;
    for (int level : {0, 1, 2}) {
        const SnapshotWindow w = windowAt(level);
        for (Health h : allCases<Health>) {
            HealthMap displayed;
            for (Resource r : allCases<Resource>) displayed[r] = h;
            if (auto v = diagnoser.verdict(w, displayed)) addVerdict(t, *v, "verdict");
        }
        if (auto v = diagnoser.verdict(w, diagnoser.health(w))) addVerdict(t, *v, "verdict");
        const Snapshot& last = *w.latest();
        for (MonitorSort sort : allCases<MonitorSort>) t.add("monitor caption", MonitorText::caption(sort, last));
        for (const AppUsage& app : last.apps) {
            t.add("quit line", Advice::quitLine(app));
            t.add("system line", Advice::systemLine(app));
            t.add("app help", Advice::appHelp(app));
            t.add("detail", MonitorText::detailLine(app, "/home/me"));
            for (const auto& entry : MonitorText::quitMenu(app, 1)) t.add("quit menu", entry.title);
            if (auto refusal = QuitPolicy::refusal(app, 1)) t.add("refusal", *refusal);
        }
        HealthMap health = diagnoser.health(w);
        for (const std::string& line : LiveCheck::lines(last, health)) t.add("--check", line);
    }
    const AppUsage app = sampleApp(AppCategory::other);
    t.add("refusal", QuitPolicy::refusal(sampleApp(AppCategory::other), 4242).value_or(""));
    AppUsage nobody = app;
    nobody.pids.clear();
    t.add("refusal", QuitPolicy::refusal(nobody, 1).value_or(""));
    for (bool force : {false, true}) {
        for (const AppQuitter::Reach reach :
             {AppQuitter::Reach::windows, AppQuitter::Reach::signal, AppQuitter::Reach::windowsAndSignal}) {
            const AppQuitter::Confirmation c = AppQuitter::confirmation(app, force, reach);
            for (const std::string& s : {c.title, c.informative, c.confirmButton, c.cancelButton}) t.add("confirm", s);
        }
        for (bool denied : {false, true}) {
            for (std::size_t alive : {0, 1, 2})
                t.add("outcome", AppQuitter::outcome(app, force, denied, alive, 2).message);
        }
    }

    for (const TourStop& stop : SpotlightTourModel::stops()) t.add("tour", stop.title + " " + stop.body);
    for (const UpdateState& state :
         {UpdateState::idle(), UpdateState::checking(), UpdateState::upToDate(),
          UpdateState::failed("Couldn't reach example.invalid"), UpdateState::available("2.0", std::nullopt)}) {
        t.add("update", SettingsScreen::updateStatus(state, "1.0"));
    }
    for (const NotificationResult& r :
         {NotificationResult::delivered(), NotificationResult::denied(), NotificationResult::failed("no server")})
        t.add("notification", SettingsScreen::notificationMessage(r));

    EXPECT_GT(t.all.size(), 300u);
    EXPECT_EQ(t.failures(), "");
}

namespace {

// What a widget tree says: labels, buttons, fields, tooltips, accessible
// names and descriptions, and the rows of item views.
void addWidgetTexts(Texts& t, QWidget* root, const std::string& where)
{
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        const std::string at = where + " " + w->metaObject()->className();
        if (auto* label = qobject_cast<QLabel*>(w)) t.add(at, label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w)) t.add(at, button->text());
        if (auto* field = qobject_cast<QLineEdit*>(w)) {
            t.add(at, field->text());
            t.add(at, field->placeholderText());
        }
        for (const QString& s : {w->toolTip(), w->accessibleName(), w->accessibleDescription(), w->windowTitle()})
            t.add(at, s);
        if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w)) {
            for (QAccessible::Text kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value})
                t.add(at + " accessible", a->text(kind));
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
            const QAbstractItemModel* m = view->model();
            for (int r = 0; r < m->rowCount(); ++r) {
                for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::AccessibleTextRole)})
                    t.add(at + " row", m->index(r, 0).data(role).toString());
            }
        }
    }
}

}  // namespace

// Every screen the capture renders, as built for the monitor sample: the
// panel, the window with its sidebar, history, alerts, report, settings,
// quick clean and the space map.
TEST(PlatformWordsTest, EveryScreenOfTheCapture)
{
    std::unique_ptr<LiveModel> fixture = MonitorFixture::model(Date{1'765'000'000});
    QObject owner;
    CaptureContext context{.live = fixture.get(), .fixture = fixture.get(), .now = 1'765'000'000, .owner = &owner};
    Texts t;
    int screens = 0;
    for (const CaptureRow& row : captureRows()) {
        if (row.onlyWithHistory || !row.make) continue;
        Theme::ScopedScheme light(Theme::Scheme::light);
        std::unique_ptr<QWidget> view(row.make(context));
        if (!view) continue;
        ++screens;
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(row.size);
        view->show();
        QCoreApplication::processEvents();
        addWidgetTexts(t, view.get(), row.prefix);
    }
    EXPECT_GE(screens, 15);
    EXPECT_GT(t.all.size(), 500u);
    EXPECT_EQ(t.failures(), "");
}

// "--check-storage DIR" and "--check-storage --clean-plan" on a home of our own.
TEST(PlatformWordsTest, StorageCheckOutput)
{
    QTemporaryDir home;
    for (const char* folder : {".cache/pip/wheels", ".cache/thumbnails", ".config/dconf", "Documents", "locked"})
        QDir().mkpath(home.filePath(folder));
    std::ofstream(home.filePath(".cache/pip/wheels/a.whl").toStdString()) << std::string(5000, 'x');
    QFile::setPermissions(home.filePath("locked"), QFileDevice::Permissions{});
    Texts t;
    for (std::vector<std::string> arguments :
         {std::vector<std::string>{home.path().toStdString(), "--top", "20"}, {"--clean-plan"}}) {
        std::ostringstream out, err;
        StorageCheckCommand::Environment env{.home = home.path().toStdString(), .out = &out, .err = &err};
        env.running = [] { return RunningSet{}; };
        StorageCheckCommand::run(arguments, env);
        std::istringstream lines(out.str() + err.str());
        for (std::string line; std::getline(lines, line);) t.add("--check-storage " + arguments[0], line);
    }
    QFile::setPermissions(home.filePath("locked"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_GT(t.all.size(), 3u);
    EXPECT_EQ(t.failures(), "");
}

namespace {

// The string literals of a C++ source, comments left out.
std::vector<std::string> literals(const std::string& code)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '/' && i + 1 < code.size() && code[i + 1] == '/') {
            i = code.find('\n', i);
            if (i == std::string::npos) break;
        } else if (c == '/' && i + 1 < code.size() && code[i + 1] == '*') {
            i = code.find("*/", i + 2);
            if (i == std::string::npos) break;
            ++i;
        } else if (c == '\'') {
            for (++i; i < code.size() && code[i] != '\''; ++i)
                if (code[i] == '\\') ++i;
        } else if (c == '"') {
            std::string text;
            for (++i; i < code.size() && code[i] != '"'; ++i) {
                if (code[i] == '\\') text += code[i++];
                text += code[i];
            }
            out.push_back(text);
        }
    }
    return out;
}

}  // namespace

// The application layer holds no table of the other platform, so none of its
// texts, painted ones and menus included, names it.
TEST(PlatformWordsTest, NoLiteralOfTheApplicationLayerNamesTheOtherPlatform)
{
    EXPECT_EQ(literals("a = \"Mac\"; // \"Finder\"\n/* \"macOS\" */ b = '\"'; c = \"x\\\"y\";"),
              (std::vector<std::string>{"Mac", "x\\\"y"}));
    Texts t;
    QDirIterator it(QStringLiteral(LUMETRY_SOURCE_DIR "/app"), {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        std::ifstream in(path.toStdString());
        std::stringstream code;
        code << in.rdbuf();
        ++files;
        for (const std::string& text : literals(code.str())) t.add(path.toStdString(), text);
    }
    EXPECT_GT(files, 100);
    EXPECT_EQ(t.failures(), "");
}

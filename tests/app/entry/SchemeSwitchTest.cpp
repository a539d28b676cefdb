// A change of appearance while a screen is open recolours all of it at once:
// every screen of the capture and every section of the main window is shown
// in Light, switched to Dark and back, and after each switch each visible
// label and field must have the new scheme's text colour and stand out from
// what lies behind it, and no surface of the old scheme may be left.
#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolTip>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/entry/CaptureRows.h"
#include "app/kit/Theme.h"
#include "app/live/LiveModel.h"
#include "app/monitor/MonitorFixture.h"
#include "app/shell/AppSection.h"
#include "app/shell/MainWindow.h"
#include "support/ColorContrast.h"

using namespace lumetry;
using namespace lumetry::test;

namespace {

constexpr double switchNow = 1'800'000'000.0;

void pump(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

const std::vector<Theme::Color>& themeColors()
{
    using namespace Theme;
    static const std::vector<Color> all{win,   bar,    panel,   panel2,    line,      line2, ink,
                                        ink2,  ink3,   accent,  accentDim, accentInk, teal,  coral,
                                        amber, violet, tealDim, coralDim,  amberDim};
    return all;
}

bool isThemeColor(const QColor& c, Theme::Scheme scheme)
{
    return std::any_of(themeColors().begin(), themeColors().end(),
                       [&](const Theme::Color& t) { return t.resolve(scheme).rgb() == c.rgb(); });
}

// The commonest colour of an image's rectangle: what lies behind a label's text.
QColor ground(const QImage& image, const QRect& r)
{
    std::map<QRgb, int> count;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) ++count[image.pixel(x, y)];
    if (count.empty()) return {};
    return QColor::fromRgb(
        std::max_element(count.begin(), count.end(), [](auto& a, auto& b) { return a.second < b.second; })->first);
}

const char* name(Theme::Scheme s) { return s == Theme::Scheme::dark ? "dark" : "light"; }

// What is wrong with a shown view under the scheme in force, one line each.
std::vector<std::string> problems(QWidget& view)
{
    const Theme::Scheme scheme = Theme::scheme();
    const Theme::Scheme other = scheme == Theme::Scheme::dark ? Theme::Scheme::light : Theme::Scheme::dark;
    const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<std::string> found;

    // Text: labels and fields, each where it shows.
    struct Text {
        QWidget* widget;
        QString text;
        QColor color;
    };
    std::vector<Text> texts;
    for (QLabel* l : view.findChildren<QLabel*>()) {
        if (l->text().trimmed().isEmpty() || l->textFormat() == Qt::RichText) continue;
        const auto group = l->isEnabled() ? QPalette::Active : QPalette::Disabled;
        texts.push_back({l, l->text(), l->palette().color(group, l->foregroundRole())});
    }
    for (QLineEdit* e : view.findChildren<QLineEdit*>()) {
        if (!e->text().isEmpty())
            texts.push_back({e, e->text(), e->palette().color(QPalette::Text)});
        else if (!e->placeholderText().isEmpty())
            texts.push_back({e, e->placeholderText(), e->palette().color(QPalette::PlaceholderText)});
    }
    for (const Text& t : texts) {
        if (!t.widget->isVisibleTo(&view) || t.widget->visibleRegion().isEmpty()) continue;
        QRect r = t.widget->visibleRegion().boundingRect().translated(t.widget->mapTo(&view, QPoint()));
        r &= shot.rect();
        if (r.isEmpty()) continue;
        const QColor behind = ground(shot, r);
        const std::string what = "\"" + t.text.left(40).toStdString() + "\"";
        if (!isThemeColor(t.color, scheme) && isThemeColor(t.color, other)) {
            found.push_back(what + " keeps the " + name(other) + " colour " + t.color.name().toStdString());
        }
        const double c = contrast(over(t.color, behind), behind);
        if (c < 2.0) {
            std::ostringstream line;
            line << what << " in " << t.color.name(QColor::HexArgb).toStdString() << " on "
                 << behind.name().toStdString() << ": contrast " << c;
            found.push_back(line.str());
        }
    }

    // Surfaces: no flat fill of the other scheme is left anywhere; a patch
    // of 24 x 24 pixels is a surface (white knobs and glyphs are smaller).
    std::map<QRgb, std::string> stale;
    for (const auto& [color, what] : {std::pair{Theme::win, "win"}, std::pair{Theme::bar, "bar"},
                                      std::pair{Theme::panel, "panel"}, std::pair{Theme::panel2, "panel2"}}) {
        stale[color.resolve(other).rgb()] = what;
    }
    constexpr int patch = 24;
    const int w = shot.width(), h = shot.height();
    // Counts of stale pixels above and to the left of each point.
    std::vector<int> sum(std::size_t((w + 1) * (h + 1)), 0);
    const auto at = [&](int x, int y) -> int& { return sum[std::size_t(y * (w + 1) + x)]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            at(x + 1, y + 1) = at(x, y + 1) + at(x + 1, y) - at(x, y) + int(stale.count(shot.pixel(x, y)));
    std::optional<QPoint> patchAt;
    for (int y = 0; y + patch <= h && !patchAt; y += 4)
        for (int x = 0; x + patch <= w && !patchAt; x += 4)
            if (at(x + patch, y + patch) - at(x, y + patch) - at(x + patch, y) + at(x, y) == patch * patch)
                patchAt = QPoint(x, y);
    if (patchAt) {
        found.push_back("a surface of the " + std::string(name(other)) + " " + stale[shot.pixel(*patchAt)] + " at " +
                        std::to_string(patchAt->x()) + "," + std::to_string(patchAt->y()));
    }
    return found;
}

struct View {
    std::string name;
    std::function<QWidget*()> make;
    QSize size;
};

class SchemeSwitch : public ::testing::Test {
protected:
    void SetUp() override
    {
        Theme::install(*qApp);
        Theme::setScheme(Theme::Scheme::light);
    }
    void TearDown() override { Theme::setScheme(Theme::Scheme::light); }

    // Shows the view in Light, switches to Dark and back; returns what was wrong after each switch.
    std::vector<std::string> switchWhileShown(const View& v)
    {
        std::unique_ptr<QWidget> view(v.make());
        if (!view) return {};
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(v.size);
        view->show();
        pump(150);
        std::vector<std::string> all;
        for (Theme::Scheme scheme : {Theme::Scheme::light, Theme::Scheme::dark, Theme::Scheme::light}) {
            Theme::setScheme(scheme);
            pump(100);
            for (const std::string& p : problems(*view)) all.push_back(v.name + " in " + name(scheme) + ": " + p);
        }
        return all;
    }

    std::unique_ptr<LiveModel> fixture = MonitorFixture::model(Date{switchNow});
};

std::string joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

}  // namespace

TEST_F(SchemeSwitch, EveryCapturedScreenFollowsAChangeWhileShown)
{
    CaptureContext context{.live = fixture.get(), .fixture = fixture.get(), .now = switchNow};
    std::vector<std::string> all;
    for (const CaptureRow& row : captureRows()) {
        if (row.onlyWithHistory || row.fitted) continue;
        const auto p = switchWhileShown({row.prefix, [&] { return row.make(context); }, row.size});
        all.insert(all.end(), p.begin(), p.end());
    }
    EXPECT_TRUE(all.empty()) << joined(all);
}

TEST_F(SchemeSwitch, EverySectionOfTheWindowFollowsAChangeWhileShown)
{
    std::vector<std::string> all;
    for (AppSection section : allCases<AppSection>) {
        const auto p = switchWhileShown({std::string(rawValue(section)),
                                         [&] {
                                             auto* window = new MainWindow({.live = fixture.get(), .renderOnly = true});
                                             window->setSection(section);
                                             return window;
                                         },
                                         {MainWindow::defaultWidth, MainWindow::defaultHeight}});
        all.insert(all.end(), p.begin(), p.end());
    }
    EXPECT_TRUE(all.empty()) << joined(all);
}

TEST_F(SchemeSwitch, TooltipsAndMenusOpenedAfterAChangeTakeTheNewScheme)
{
    QMenu menu;  // made before the change, opened after it
    for (Theme::Scheme scheme : {Theme::Scheme::dark, Theme::Scheme::light}) {
        Theme::setScheme(scheme);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), Theme::bar.resolve(scheme)) << name(scheme);
        EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipText), Theme::ink.resolve(scheme)) << name(scheme);
        EXPECT_EQ(menu.palette().color(QPalette::Window), Theme::win.resolve(scheme)) << name(scheme);
        EXPECT_EQ(menu.palette().color(QPalette::WindowText), Theme::ink.resolve(scheme)) << name(scheme);
    }
}

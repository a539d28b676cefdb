// A change of appearance read back from a real X server (started by
// scheme-switch.sh, under openbox): the main window is shown at its default
// size on each section, switched Light -> Dark -> Light, and after each
// switch the pixels X holds for the window are grabbed. Each label and field
// must have the new scheme's text colour, and its rectangle must hold its
// background and a pixel close to that colour which stands out from it.
#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/kit/Theme.h"
#include "app/live/LiveModel.h"
#include "app/monitor/MonitorFixture.h"
#include "app/shell/AppSection.h"
#include "app/shell/MainWindow.h"
#include "support/ColorContrast.h"

using namespace lumetry;
using namespace lumetry::test;

namespace {

constexpr double now = 1'800'000'000.0;

void pump(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

int distance(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

bool isThemeColor(const QColor& c, Theme::Scheme scheme)
{
    using namespace Theme;
    static const std::vector<Color> all{win,   bar,    panel,   panel2,    line,      line2, ink,
                                        ink2,  ink3,   accent,  accentDim, accentInk, teal,  coral,
                                        amber, violet, tealDim, coralDim,  amberDim};
    return std::any_of(all.begin(), all.end(), [&](const Color& t) { return t.resolve(scheme).rgb() == c.rgb(); });
}

const char* name(Theme::Scheme s) { return s == Theme::Scheme::dark ? "dark" : "light"; }

struct Text {
    QWidget* widget;
    QString text;
    QColor color;
};

std::vector<Text> textsOf(QWidget& window)
{
    std::vector<Text> texts;
    for (QLabel* l : window.findChildren<QLabel*>()) {
        if (l->text().trimmed().isEmpty() || l->textFormat() == Qt::RichText) continue;
        const auto group = l->isEnabled() ? QPalette::Active : QPalette::Disabled;
        texts.push_back({l, l->text(), l->palette().color(group, l->foregroundRole())});
    }
    for (QLineEdit* e : window.findChildren<QLineEdit*>()) {
        if (!e->text().isEmpty())
            texts.push_back({e, e->text(), e->palette().color(QPalette::Text)});
        else if (!e->placeholderText().isEmpty())
            texts.push_back({e, e->placeholderText(), e->palette().color(QPalette::PlaceholderText)});
    }
    return texts;
}

// What is wrong with the window as X shows it, one line each; `checked`
// counts the texts looked at.
std::vector<std::string> problems(QWidget& window, int& checked)
{
    const Theme::Scheme scheme = Theme::scheme();
    const QImage shot = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<std::string> found;
    if (shot.size() != window.size())
        return {"the grab is " + std::to_string(shot.width()) + "x" + std::to_string(shot.height())};
    for (const Text& t : textsOf(window)) {
        if (!t.widget->isVisibleTo(&window)) continue;
        // Only texts wholly on screen: a sliver of one may hold no glyph.
        const QRegion visible = t.widget->visibleRegion();
        if (visible.boundingRect() != t.widget->rect()) continue;
        const QRect r = t.widget->rect().translated(t.widget->mapTo(&window, QPoint())) & shot.rect();
        if (r.isEmpty()) continue;
        ++checked;
        const std::string what = "\"" + t.text.left(40).toStdString() + "\"";
        if (!isThemeColor(t.color, scheme)) {
            found.push_back(what + " has " + t.color.name(QColor::HexArgb).toStdString() + ", not a " + name(scheme) +
                            " colour");
            continue;
        }
        // The background is the commonest colour; the text's own pixel is
        // the one nearest the text colour laid over it. Anti-aliased edges
        // lie between, so the nearest pixel, not every pixel, must match.
        std::map<QRgb, int> count;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) ++count[shot.pixel(x, y)];
        const QColor behind = QColor::fromRgb(
            std::max_element(count.begin(), count.end(), [](auto& a, auto& b) { return a.second < b.second; })->first);
        const QColor expected = over(t.color, behind);
        QColor nearest = behind;
        for (const auto& [rgb, n] : count)
            if (distance(QColor::fromRgb(rgb), expected) < distance(nearest, expected)) nearest = QColor::fromRgb(rgb);
        const double c = contrast(nearest, behind);
        if (distance(nearest, expected) > 40 || c < 3.0) {
            std::ostringstream line;
            line << what << " in " << t.color.name(QColor::HexArgb).toStdString() << " on "
                 << behind.name().toStdString() << ": nearest pixel " << nearest.name().toStdString() << ", contrast "
                 << c;
            found.push_back(line.str());
        }
    }
    return found;
}

class SchemeSwitchDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "runs on the X server of scheme-switch.sh";
        Theme::install(*qApp);
        Theme::setScheme(Theme::Scheme::light);
    }
    void TearDown() override { Theme::setScheme(Theme::Scheme::light); }
};

}  // namespace

TEST_F(SchemeSwitchDesktop, EverySectionReadsAfterEachSwitch)
{
    const auto fixture = MonitorFixture::model(Date{now});
    MainWindow window({.live = fixture.get(), .renderOnly = true});
    window.resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
    window.show();
    QDeadlineTimer exposed(10000);
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && !exposed.hasExpired()) pump(20);
    ASSERT_TRUE(window.windowHandle()->isExposed());
    ASSERT_EQ(window.size(), QSize(MainWindow::defaultWidth, MainWindow::defaultHeight));

    std::vector<std::string> all;
    for (AppSection section : allCases<AppSection>) {
        window.setSection(section);
        for (Theme::Scheme scheme : {Theme::Scheme::light, Theme::Scheme::dark, Theme::Scheme::light}) {
            Theme::setScheme(scheme);
            // Repainted, flushed to X and read back after X has it.
            pump(300);
            int checked = 0;
            for (const std::string& p : problems(window, checked))
                all.push_back(std::string(rawValue(section)) + " in " + name(scheme) + ": " + p);
            EXPECT_GE(checked, 3) << rawValue(section) << " in " << name(scheme);
        }
    }
    std::string lines;
    for (const std::string& l : all) lines += l + "\n";
    EXPECT_TRUE(all.empty()) << lines;
}

#include "app/space/ShareBar.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lumetry {
namespace {

// How far the fill reaches from `left`, read off the bar's middle row: the
// columns nearer the tint than the track.
int drawnFill(double fraction, double width)
{
    constexpr int left = 20;
    QImage image(left + 260, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        ShareBar::paint(p, QRectF(left, 0, width, 20), fraction, QColor(255, 0, 0));
    }
    int reach = 0;
    for (int x = left; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, 9);
        if (c.red() - c.green() > 100) reach = x - left + 1;
    }
    return reach;
}

// The fill is the share of the width, all of it above 1, and never under 3
// points: 0, a negative share and not a number show a 3-point sliver, which
// on a bar narrower than that reaches past the track.
TEST(ShareBar, TheFillFollowsTheShareWithinTheWidthAndNeverUnderThreePoints)
{
    struct Case {
        const char* name;
        double fraction;
        double width;
        double fill;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"zero", 0, 200, 3},         {"negative", -0.4, 200, 3},   {"not a number", nan, 200, 3},
        {"a sliver", 0.001, 200, 3}, {"a quarter", 0.25, 200, 50}, {"whole", 1, 200, 200},
        {"over", 1.5, 200, 200},     {"far over", inf, 200, 200},  {"narrow, half", 0.5, 2, 3},
        {"narrow, over", 1.5, 2, 3},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ShareBar::fillWidth(c.fraction, c.width), c.fill) << c.name;
        EXPECT_NEAR(drawnFill(c.fraction, c.width), c.fill, 1) << c.name;
    }
}

TEST(ShareBar, KeepsItsFourPointHeightInATallerPlace)
{
    QWidget holder;
    auto* layout = new QVBoxLayout(&holder);
    auto* bar = new ShareBar(0.5, QColor(255, 0, 0));
    layout->addWidget(bar);
    holder.setAttribute(Qt::WA_DontShowOnScreen);
    holder.resize(300, 80);
    holder.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->height(), 4);
    EXPECT_GT(bar->width(), 200);
}

}  // namespace
}  // namespace lumetry

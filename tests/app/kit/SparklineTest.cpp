/*
 * Checks how a series of values becomes points and how those points are painted. The points come
 * from the static layout(), which needs no widget; the painting is checked by rendering a sized
 * widget into a transparent image and reading its pixels back.
 */
#include <QImage>

#include <gtest/gtest.h>

#include "app/kit/Sparkline.h"

using namespace lumetry;

TEST(Sparkline, PointsSpanTheHeightLessTwoPixelsAtEachEdge)
{
    // Two pixels kept free at each edge of 30 leave y from 2 to 28. Since y grows downwards, the
    // lowest value lands on 28 and the highest on 2.
    const auto at = Sparkline::layout({0, 10}, 100, 30);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(at[0], QPointF(0, 28));
    EXPECT_EQ(at[1], QPointF(100, 2));

    // 24 high leaves 20 pixels, from 2 to 22; 5 is halfway from 0 to 10, so its y is 22 - 10 = 12.
    const auto three = Sparkline::layout({5, 0, 10}, 50, 24);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_DOUBLE_EQ(three[1].x(), 25);
    EXPECT_DOUBLE_EQ(three[0].y(), 12);
}

TEST(Sparkline, FlatAndNearlyFlatSeriesStayAtTheBottom)
{
    for (const auto& at : {Sparkline::layout({3, 3}, 100, 30), Sparkline::layout({1.0, 1.00005}, 100, 30)}) {
        ASSERT_EQ(at.size(), 2u);
        EXPECT_DOUBLE_EQ(at[0].y(), 28);
        EXPECT_GT(at[1].y(), 13);  // a tiny difference is not blown up to the full height
    }
}

TEST(Sparkline, FewerThanTwoPointsDrawNothingAtAll)
{
    for (const std::vector<double>& points : {std::vector<double>{}, std::vector<double>{4}}) {
        EXPECT_TRUE(Sparkline::layout(points, 100, 30).empty());
        Sparkline spark(Theme::teal, true);
        spark.resize(100, 30);
        spark.setPoints(points);
        QImage image(100, 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background, which would otherwise fill the
        // transparent image.
        spark.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        bool blank = true;
        for (int y = 0; y < 30 && blank; ++y)
            for (int x = 0; x < 100 && blank; ++x) blank = qAlpha(image.pixel(x, y)) == 0;
        EXPECT_TRUE(blank) << points.size() << " points";
    }
}

TEST(Sparkline, TheEndDotSitsOnTheNewestValue)
{
    Theme::ScopedScheme light(Theme::Scheme::light);
    Sparkline spark(Theme::coral, false);
    spark.resize(100, 30);
    spark.setPoints({0, 10});
    QImage image(100, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    spark.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The newest point is at (100, 2), just past the last column, 99, so the dot is read at 98.
    // The mask drops the alpha.
    EXPECT_EQ(QColor(image.pixel(98, 2)).rgb() & 0xFFFFFF, Theme::coral().rgb() & 0xFFFFFF);
    // At x 50 the line is at y 15, so this pixel lies well below it.
    EXPECT_EQ(qAlpha(image.pixel(50, 28)), 0);  // no fill asked for
}

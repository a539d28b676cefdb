#include <QFontMetricsF>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <vector>

#include "app/kit/OwlDrawing.h"
#include "app/kit/Theme.h"
#include "app/kit/WindowWarmUp.h"

using namespace lumetry;

namespace {

std::vector<double> widths()
{
    std::vector<double> out;
    for (const QFont& font : {Theme::Fonts::body(), Theme::Fonts::rowTitle(), Theme::Fonts::micro(),
                              Theme::Fonts::metaMono(), Theme::Fonts::kpiNum()})
        out.push_back(QFontMetricsF(font).horizontalAdvance("Reading your computer 123 %"));
    return out;
}

}  // namespace

// The window measures its text and draws the owl while the warm-up reads the
// fonts and makes the outlines on its own thread: each answer is the one it
// gives once the warm-up is over.
TEST(WindowWarmUp, WhatTheWindowMeasuresMeanwhileIsWhatItMeasuresAfter)
{
    std::vector<double> during;
    int owlDuring = 0;
    {
        WindowWarmUp warmUp;
        during = widths();
        owlDuring = int(OwlDrawing::path(1).elementCount());
    }
    EXPECT_EQ(during, widths());
    EXPECT_EQ(owlDuring, OwlDrawing::path(1).elementCount());
    EXPECT_GT(owlDuring, 0);
}

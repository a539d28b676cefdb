#include "app/space/SunburstView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPushButton>

#include <cmath>

#include "app/kit/FocusRing.h"
#include "app/kit/Theme.h"
#include "app/space/ArcTooltip.h"
#include "app/space/SpaceMapFixture.h"
#include "app/space/SpaceMapScreen.h"
#include "app/space/StorageStyle.h"
#include "tests/app/kit/DrawnTexts.h"
#include "tests/app/kit/KeyboardWalk.h"
#include "tests/app/kit/MenuRun.h"
#include "tests/app/live/WaitFor.h"

namespace lumetry {
namespace {

SunburstArc arc(int ring, double start, double end, std::string path = "/a")
{
    return SunburstArc{.path = std::move(path), .ring = ring, .startDegrees = start, .endDegrees = end};
}

TEST(SunburstGeometry, RingsAngleAndEdgesOfASmallView)
{
    const SunburstGeometry g = SunburstGeometry::forSize({100, 50});
    EXPECT_DOUBLE_EQ(g.center.x(), 50);
    EXPECT_DOUBLE_EQ(g.center.y(), 25);
    EXPECT_DOUBLE_EQ(g.outer, 20);
    EXPECT_DOUBLE_EQ(g.hole, 5);
    EXPECT_DOUBLE_EQ(g.ringWidth, 3);
    const std::vector<SunburstArc> arcs{arc(1, 0, 360, "/r1"), arc(2, 0, 90, "/top"), arc(2, 90, 200, "/down"),
                                        arc(2, 200, 360, "/left")};
    struct Case {
        QPointF point;
        const char* path;  // "" for no arc
        bool centre;
    };
    for (const Case& c : std::initializer_list<Case>{
             {{50, 20}, "/r1", false},          // exactly at the hole's edge: ring 1
             {{50, 25 - 9.5}, "/top", false},   // straight up in ring 2: angle 0
             {{50 - 9.5, 25}, "/left", false},  // straight left: 270
             {{50, 25 + 9.5}, "/down", false},  // straight down: 180
             {{50, 24}, "", true},
             {{70, 25}, "", false},  // exactly on the outer edge
         }) {
        const auto hit = g.hit(c.point, arcs);
        EXPECT_EQ(hit.centre, c.centre);
        EXPECT_EQ(hit.arc ? hit.arc->path : std::string(), c.path) << c.point.x() << "," << c.point.y();
    }
}

TEST(ArcTooltip, PlacementFlipsEachAxisOnItsOwnAndNeverGoesNegative)
{
    EXPECT_EQ(ArcTooltip::placement({500, 100}, {900, 700}), QPoint(518, 118));
    EXPECT_EQ(ArcTooltip::placement({700, 100}, {900, 700}), QPoint(422, 118));
    EXPECT_EQ(ArcTooltip::placement({100, 100}, {300, 700}), QPoint(0, 118));
    EXPECT_EQ(ArcTooltip::placement({100, 600}, {900, 700}), QPoint(118, 412));
}

TEST(ArcTooltip, ContentForNodeRestAndOtherArcs)
{
    const SizeNode tree = SpaceMapFixture::tree(Date{2e9});
    const std::string home = "/Users/me";
    const auto node = [&](const std::string& path, SunburstKind kind = SunburstKind::node) {
        const SizeNode* n = tree.node(path);
        return SunburstArc{.path = path,
                           .ring = 1,
                           .kind = kind,
                           .name = n ? n->name : "",
                           .bytes = n ? n->bytes : 0,
                           .category = n ? n->category : StorageCategory::other,
                           .isLocked = n && n->isLocked};
    };
    const auto downloads = ArcTooltip::content(node(home + "/Downloads"), &tree, home, Date{2e9});
    EXPECT_EQ(downloads.path, "~/Downloads");
    EXPECT_EQ(downloads.share, std::optional<QString>("6% of Home"));
    EXPECT_EQ(downloads.hint, std::optional<QString>("Click to look inside · Right-click to delete"));
    const auto file = ArcTooltip::content(node(home + "/Movies/trip.mov"), &tree, home, Date{2e9});
    EXPECT_EQ(file.kind, "Video");
    EXPECT_EQ(file.hint, std::optional<QString>("Click for details · Right-click to delete"));
    EXPECT_EQ(file.lastUsed, std::optional<QString>("Last used 200 days ago"));
    const auto mail = ArcTooltip::content(node(home + "/Library/Mail"), &tree, home, Date{2e9});
    EXPECT_EQ(mail.kind, "Private folder");
    EXPECT_EQ(mail.size, "Locked");
    EXPECT_FALSE(mail.hint);
    const auto rest = ArcTooltip::content(node(home + "/Movies", SunburstKind::rest), &tree, home, Date{2e9});
    EXPECT_EQ(rest.title, "12 small items");
    EXPECT_FALSE(rest.hint);
    EXPECT_FALSE(rest.lastUsed);
    const auto homeRest = ArcTooltip::content(node(home, SunburstKind::other), &tree, home, Date{2e9});
    EXPECT_EQ(homeRest.path, "~");
    EXPECT_TRUE(homeRest.share->endsWith(" of me"));
}

TEST(SunburstView, TooltipShowsAfterARestSwitchesAtOnceAndHidesAfterLeaving)
{
    auto model = SpaceMapFixture::model({}, Date{2e9});
    SunburstView view(*model, false);
    view.resize(842, 578);
    const auto& arcs = model->arcs();
    ASSERT_GE(arcs.size(), 2u);
    const SunburstGeometry g = view.geometry();
    view.hoverAt(g.middle(arcs[0]));
    EXPECT_EQ(model->hovered(), arcs[0]);
    EXPECT_FALSE(view.tooltipArc());
    ASSERT_TRUE(waitFor([&] { return view.tooltipArc().has_value(); }, 60000));
    EXPECT_EQ(*view.tooltipArc(), arcs[0]);
    view.hoverAt(g.middle(arcs[1]));
    EXPECT_EQ(*view.tooltipArc(), arcs[1]) << "a shown card follows at once";
    view.hoverAt(g.center);  // the hole: the card goes after a moment
    EXPECT_TRUE(view.tooltipArc());
    ASSERT_TRUE(waitFor([&] { return !view.tooltipArc(); }, 60000));
    view.hoverAt(std::nullopt);
    EXPECT_FALSE(model->hovered());
}

// The card goes when a menu opens over its segment (the menu, and the sheet
// it may open, stand in front of it) and when its item has left the tree; a
// card on an item that stays, stays.
TEST(SunburstView, TheCardGoesWhenAMenuOpensAndWhenItsItemIsGone)
{
    auto model = SpaceMapFixture::model({}, Date{2e9});
    SunburstView view(*model, false);
    view.resize(842, 578);
    view.show();
    const auto find = [&](const std::string& path) {
        for (const auto& a : model->arcs()) {
            if (a.path == path && a.kind == SunburstKind::node) return a;
        }
        ADD_FAILURE() << path;
        return SunburstArc{};
    };
    const SunburstArc downloads = find("/Users/me/Downloads");
    view.restOn(downloads);
    ASSERT_TRUE(view.tooltipVisible());
    bool shownWithTheMenu = true;
    const test::MenuRun run = test::runMenuWhile(&view, view.geometry().middle(downloads).toPoint(),
                                                 [&] { shownWithTheMenu = view.tooltipVisible(); });
    EXPECT_FALSE(run.entries.isEmpty()) << "the menu opened";
    EXPECT_FALSE(shownWithTheMenu);

    view.restOn(find("/Users/me/Movies"));
    model->afterRemoval({"/Users/me/Downloads"});
    EXPECT_TRUE(view.tooltipVisible()) << "Movies is still there";
    view.restOn(find("/Users/me/Movies"));
    model->afterRemoval({"/Users/me/Movies"});
    EXPECT_FALSE(view.tooltipVisible());
    EXPECT_FALSE(view.tooltipArc());
}

// Neighbouring segments are filled and edged together: each must still show its
// own colour, with the window's colour on every seam and ring edge between them.
TEST(SunburstView, EverySegmentHasItsColourAndEverySeamTheGap)
{
    auto model = SpaceMapFixture::model({}, Date{2e9});
    model->setInspectedPath(model->focusPath());  // no outline over the segments
    SunburstView view(*model, false);
    view.resize(842, 578);
    QImage image(842, 578, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view.render(&image, {}, {}, {});  // the rings alone, on nothing
    const SunburstGeometry g = view.geometry();
    const QColor win = Theme::win();
    const auto at = [&](double radius, double degrees) {
        const double a = (degrees - 90) * M_PI / 180;
        return image.pixelColor(QPoint(static_cast<int>(std::floor(g.center.x() + std::cos(a) * radius)),
                                       static_cast<int>(std::floor(g.center.y() + std::sin(a) * radius))));
    };
    const auto distance = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) +
               std::abs(a.alpha() - b.alpha());
    };
    const auto& arcs = model->arcs();
    int seams = 0;
    for (std::size_t i = 0; i < arcs.size(); ++i) {
        const SunburstArc& arc = arcs[i];
        if (arc.isLocked || arc.sweepDegrees() < 4) continue;
        const double inner = g.hole + g.ringWidth * (arc.ring - 1);
        const double middle = (arc.startDegrees + arc.endDegrees) / 2;
        const QColor fill = StorageStyle::fill(arc);
        EXPECT_LE(distance(at(inner + g.ringWidth / 2, middle), fill), 8) << arc.id();
        EXPECT_LT(distance(at(inner + g.ringWidth, middle), win), distance(at(inner + g.ringWidth, middle), fill))
            << "outer edge of " << arc.id();
        if (i + 1 < arcs.size() && arcs[i + 1].ring == arc.ring && arcs[i + 1].startDegrees == arc.endDegrees &&
            arcs[i + 1].sweepDegrees() >= 4) {
            ++seams;
            const QColor seam = at(inner + g.ringWidth / 2, arc.endDegrees);
            EXPECT_LT(distance(seam, win), distance(seam, fill)) << "seam after " << arc.id();
        }
    }
    EXPECT_GE(seams, 5);
}

// The rings are drawn in two halves side by side: the pixels are those of the
// rings drawn at once, along the cut included, at even and odd sizes.
TEST(SunburstView, HalvesDrawTheSamePixelsAsOnePainter)
{
    auto model = SpaceMapFixture::model({}, Date{2e9});
    model->setInspectedPath(model->focusPath());
    const auto draw = [&](std::size_t bands, QSize size) {
        SunburstView view(*model, false);
        view.setBands(bands);
        view.resize(size);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view.render(&image, {}, {}, {});
        return image;
    };
    for (const QSize size : {QSize(842, 578), QSize(601, 433), QSize(500, 900), QSize(777, 341)}) {
        const QImage once = draw(1, size);
        const QImage halves = draw(2, size);
        int differing = 0;
        for (int y = 0; y < once.height(); ++y)
            for (int x = 0; x < once.width(); ++x) differing += once.pixel(x, y) != halves.pixel(x, y);
        EXPECT_EQ(differing, 0) << size.width() << "x" << size.height();
    }
}

TEST(SunburstView, ClicksOpenInspectGoUpAndCtrlLists)
{
    auto model = SpaceMapFixture::model({}, Date{2e9});
    SunburstView view(*model, false);
    view.resize(842, 578);
    const SunburstGeometry g = view.geometry();
    const auto find = [&](const std::string& path) {
        for (const auto& a : model->arcs()) {
            if (a.path == path && a.kind == SunburstKind::node) return a;
        }
        ADD_FAILURE() << path;
        return SunburstArc{};
    };
    view.clickAt(g.middle(find("/Users/me/Movies")), true);
    EXPECT_TRUE(model->removal().selection().contains("/Users/me/Movies"));
    view.clickAt(g.middle(find("/Users/me/Library")), false);
    EXPECT_EQ(model->focusPath(), "/Users/me/Library");
    view.clickAt(g.center, false);
    EXPECT_EQ(model->focusPath(), "/Users/me");
    EXPECT_EQ(model->inspectedPath(), "/Users/me/Library");
}

// With the keyboard on the rings, the segment the Menu key acts on (the
// inspected item's) is ringed apart from its outline, as a row of the folder
// list is, in Light and Dark; with no segment selected the whole view is.
TEST(SunburstView, WithTheKeyboardTheSegmentTheMenuKeyActsOnIsRinged)
{
    const std::string zip = "/Users/me/Downloads/archive.zip";
    for (const Theme::Scheme scheme : {Theme::Scheme::light, Theme::Scheme::dark}) {
        for (const bool selected : {true, false}) {
            SCOPED_TRACE(std::string(scheme == Theme::Scheme::dark ? "dark" : "light") +
                         (selected ? ", a segment selected" : ", none selected"));
            Theme::ScopedScheme shown(scheme);
            auto model = SpaceMapFixture::model({}, Date{2e9});
            model->open("/Users/me/Downloads");
            if (selected) {
                model->setInspectedPath(zip);
                model->refreshInspected();
            }
            QWidget window;
            auto* view = new SunburstView(*model, false);
            test::showWithStart(window, view, 1);
            ASSERT_EQ(test::tabUntil(window, [&](QWidget* w) { return w == view; }), view);
            ASSERT_TRUE(FocusRing::shown(*view));
            const QImage focused = view->grab().toImage();
            if (const QByteArray dir = qgetenv("LUMETRY_SHOTS"); !dir.isEmpty() && selected)
                focused.save(QString::fromLocal8Bit(dir) + (scheme == Theme::Scheme::dark
                                                                ? "/rings-keyboard-dark.png"
                                                                : "/rings-keyboard-light.png"));
            view->clearFocus();
            QCoreApplication::processEvents();
            const QImage plain = view->grab().toImage();
            const QColor accent = Theme::accent();
            const auto isAccent = [&](QColor c) {
                return std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) +
                           std::abs(c.blue() - accent.blue()) <=
                       24;
            };
            // The view's own edge, half way along its top.
            const QPoint top(view->width() / 2, 1);
            EXPECT_EQ(isAccent(focused.pixelColor(top)), !selected) << "the whole view is ringed";
            EXPECT_FALSE(isAccent(plain.pixelColor(top)));
            if (!selected) continue;
            const SunburstArc* arc = nullptr;
            for (const SunburstArc& a : model->arcs())
                if (a.path == zip && a.kind == SunburstKind::node) arc = &a;
            ASSERT_TRUE(arc);
            // Out from the segment's outer edge, past its outline, at its middle angle.
            const SunburstGeometry g = view->geometry();
            const double outer = g.hole + g.ringWidth * arc->ring;
            const double a = ((arc->startDegrees + arc->endDegrees) / 2 - 90) * M_PI / 180;
            int ringed = 0, before = 0;
            for (double r = outer + 2.5; r <= outer + 8; r += 0.5) {
                const QPoint at(static_cast<int>(std::floor(g.center.x() + std::cos(a) * r)),
                                static_cast<int>(std::floor(g.center.y() + std::sin(a) * r)));
                ringed += isAccent(focused.pixelColor(at));
                before += isAccent(plain.pixelColor(at));
            }
            EXPECT_GE(ringed, 2) << "a ring stands off the segment";
            EXPECT_EQ(before, 0) << "and only with the keyboard";
            const QRect around = g.sector(*arc).boundingRect().toAlignedRect().adjusted(-8, -8, 8, 8);
            EXPECT_GE(test::changedPixels(focused, plain, around), 200) << "all round it";
        }
    }
}

// The runs of text drawn in the hole, top to bottom.
std::vector<test::DrawnText> holeTexts(SunburstView& view)
{
    const SunburstGeometry g = view.geometry();
    std::vector<test::DrawnText> inside;
    for (const test::DrawnText& t : test::drawnTexts(&view)) {
        if (QLineF(t.box.center(), g.center).length() < g.hole) inside.push_back(t);
    }
    return inside;
}

// How far the ink of a line of the label reaches from the centre.
double inkReach(const SunburstView::CentreLine& line, QPointF centre)
{
    const QRectF ink = QFontMetricsF(line.font).tightBoundingRect(line.text).translated(line.baseline);
    double far = 0;
    for (const QPointF corner : {ink.topLeft(), ink.topRight(), ink.bottomLeft(), ink.bottomRight()})
        far = std::max(far, QLineF(corner, centre).length());
    return far;
}

// The label's lines each within the room they are given and inside the
// hole's circle; the lines of "Click to go back", as drawn.
QStringList checkLabel(const std::vector<SunburstView::CentreLine>& lines, const SunburstGeometry& g)
{
    QStringList hint;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const SunburstView::CentreLine& line = lines[i];
        EXPECT_LE(QFontMetricsF(line.font).horizontalAdvance(line.text), line.room) << line.text.toStdString();
        EXPECT_LE(line.room, g.hole * 1.7);
        EXPECT_LE(inkReach(line, g.center), g.hole) << line.text.toStdString() << " in a hole of " << g.hole;
        if (i >= 2) hint << line.text;
    }
    return hint;
}

// Below the root the hole says "Click to go back" whole at every width the
// window gives the rings, in Light and Dark: on one line where the hole is
// wide enough, between its words where it isn't, each line within the room
// the hole has for it.
TEST(SunburstView, ClickToGoBackShowsWholeInTheHoleAtEveryWindowWidth)
{
    for (const Theme::Scheme scheme : {Theme::Scheme::light, Theme::Scheme::dark}) {
        for (const int window : {720, 900, 1100, 1400}) {
            SCOPED_TRACE(std::to_string(window) + (scheme == Theme::Scheme::dark ? " dark" : " light"));
            Theme::ScopedScheme scoped(scheme);
            auto model = SpaceMapFixture::model({}, Date{2e9});
            model->open("/Users/me/Library");
            ASSERT_EQ(model->breadcrumb().size(), 2u);
            SpaceMapScreen screen(*model, true);
            screen.setAttribute(Qt::WA_DontShowOnScreen);
            screen.resize(window - (window < 900 ? 180 : window < 1280 ? 200 : 220), 726 - 46);
            screen.show();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            SunburstView& rings = *screen.rings();
            ASSERT_TRUE(rings.isVisible());
            const SunburstGeometry g = rings.geometry();
            EXPECT_EQ(checkLabel(rings.centreLines(g), g).join(' ').toStdString(), "Click to go back")
                << "hole " << g.hole;

            QStringList drawn;
            for (const test::DrawnText& t : holeTexts(rings)) {
                EXPECT_TRUE(t.whole()) << t.describe();
                if (t.color == Theme::ink3()) drawn << t.text;
            }
            EXPECT_EQ(drawn.join(' ').toStdString(), "Click to go back") << "hole " << g.hole;
            if (const QByteArray dir = qgetenv("LUMETRY_SHOTS"); !dir.isEmpty()) {
                screen.grab().save(QString::fromLocal8Bit(dir) + "/rings-back-" + QString::number(window) +
                                   (scheme == Theme::Scheme::dark ? "-dark" : "-light") + ".png");
            }
        }
    }
}

// From a hole smaller than the lowest window gives the rings to a wide one,
// the label stays inside the hole: "Click to go back" is whole where it
// shows, on fewer lines as the hole grows, and left out, not cut, only where
// the hole can't hold it at all, below what a window of the default height
// gives at its narrowest.
TEST(SunburstView, ClickToGoBackIsWholeOrLeftOutAtEveryHole)
{
    auto model = SpaceMapFixture::model({}, Date{2e9});
    model->open("/Users/me/Library");
    SunburstView view(*model, false);
    qsizetype fewest = 99;
    int shownFrom = 0, wrappedUpTo = 0;
    for (int side = 240; side <= 900; ++side) {
        SCOPED_TRACE(side);
        const SunburstGeometry g = SunburstGeometry::forSize(QSizeF(side, side));
        const QStringList hint = checkLabel(view.centreLines(g), g);
        if (hint.isEmpty()) {
            EXPECT_EQ(shownFrom, 0) << "left out after it showed in a smaller hole";
            continue;
        }
        if (!shownFrom) shownFrom = side;
        ASSERT_EQ(hint.join(' ').toStdString(), "Click to go back");
        EXPECT_LE(hint.size(), fewest);
        fewest = hint.size();
        if (hint.size() > 1) wrappedUpTo = side;
    }
    EXPECT_LE(shownFrom, 362) << "the rings of a 900-pixel window show it";
    EXPECT_GE(wrappedUpTo, 362) << "there on two lines";
    EXPECT_EQ(fewest, 1) << "the wide ones on one";
}

TEST(SunburstView, TheCaptureRestsOnTheRealGeometryWithTheCardShown)
{
    auto model = SpaceMapFixture::model({}, Date{2e9});
    SunburstView view(*model, false);
    view.resize(700, 500);
    view.show();
    SunburstArc target;
    for (const auto& a : model->arcs()) {
        if (a.path.ends_with("/Containers/com.tinyspeck.slackmacgap")) target = a;
    }
    ASSERT_FALSE(target.path.empty());
    view.restOn(target);
    EXPECT_TRUE(view.tooltipVisible());
    ASSERT_TRUE(view.hoverPoint());
    const auto hit = view.geometry().hit(*view.hoverPoint(), model->arcs());
    ASSERT_TRUE(hit.arc);
    EXPECT_EQ(hit.arc->id(), target.id());
}

}  // namespace
}  // namespace lumetry

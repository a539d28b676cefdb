/*
 * Checks the wording that the history, alerts and report screens and the side panel show, without
 * building a window. Plain rows, reports or the sample model go in together with a fixed "now" and
 * the UTC calendar, and texts or a display state come out. Because both are passed in, words such
 * as "Today" and "Yesterday" don't depend on when or where the tests run.
 */
#include "app/history/AlertRowText.h"
#include "app/history/HistoryFixture.h"
#include "app/history/HistoryInspectorContent.h"
#include "app/history/HistoryScreenText.h"
#include "app/history/ReportText.h"
#include "app/kit/Glyph.h"

#include <gtest/gtest.h>

namespace lumetry {
namespace {

const Calendar utc = Calendar::utc();
constexpr double noon = 1'700'049'600;  // 2023-11-15 12:00 UTC

TEST(HistoryScreenTextTest, SlowRowsOpenAndClosed)
{
    const EpisodeRow open{.resource = Resource::memory,
                          .start = Date{noon - 660},
                          .peakText = "38 MB/s",
                          .topApp = "Google Chrome",
                          .topValue = "11.0 GB"};
    // With no end set, the period runs up to the given now: 660 s before noon is 11:49 am, lasting
    // 11 minutes.
    const auto row = HistoryScreenText::slowRow(open, Date{noon}, utc);
    EXPECT_EQ(row.when, "Today, 11:49 am – now");
    EXPECT_TRUE(row.stillHappening);
    EXPECT_EQ(row.lasted, "11 min");
    // The words after the peak depend on the resource: memory is spilled to disk, while disk space
    // is what remains free.
    EXPECT_EQ(row.worst, "38 MB/s spilled to disk");
    EXPECT_EQ(row.topValue, "11.0 GB");

    const EpisodeRow closed{.resource = Resource::diskSpace,
                            .start = Date{noon - 86'400 - 3'600},
                            .end = Date{noon - 86'400},
                            .peakText = "9.4 GB"};
    const auto old = HistoryScreenText::slowRow(closed, Date{noon}, utc);
    // The start is 25 hours and the end 24 hours before noon, so both fall on yesterday and the
    // date is written once.
    EXPECT_EQ(old.when, "Yesterday, 11:00 am – 12:00 pm");
    EXPECT_EQ(old.lasted, "1 h");
    EXPECT_EQ(old.worst, "9.4 GB free");
    EXPECT_FALSE(old.topApp);
    EXPECT_FALSE(old.stillHappening);
}

TEST(HistoryScreenTextTest, EmptyTexts)
{
    using P = HistoryModel::Phase;
    EXPECT_EQ(HistoryScreenText::slowEmptyText(P::reading, true), "Reading history…");
    EXPECT_EQ(HistoryScreenText::slowEmptyText(P::ready, true),
              "No slow periods yet. A slow period is when something stays red for at least a minute.");
    // The flag changes the order of the sentences: the explanation comes first here and last when
    // it is true.
    EXPECT_EQ(HistoryScreenText::slowEmptyText(P::ready, false),
              "A slow period is when something stays red for at least a minute. None have been recorded yet.");
    EXPECT_EQ(HistoryScreenText::chartEmptyText(P::ready), "No history yet");
    // This must agree with the week's strips, where seven days in 336 cells make 30 minutes each.
    EXPECT_EQ(HistoryScreenText::bucketText(HistoryRange::week), "30 minutes");
    EXPECT_EQ(HistoryScreenText::stripName(Resource::memory, HistoryRange::day), "Memory over 24h");
}

TEST(HistoryInspectorContentTest, FollowsThePickThroughItsStates)
{
    auto model = HistoryFixture::model(Date{noon});
    using B = HistoryInspectorContent::Body;
    auto content = HistoryInspectorContent::of(*model, Date{noon}, utc);
    EXPECT_EQ(content.body, B::apps);
    // The sample's moment is 16,680 s, or 4 h 38 min, before its end at noon, which gives 7:22 am.
    EXPECT_EQ(content.heading, "Today, 7:22 am");
    EXPECT_EQ(content.badge, "Memory: slowing your computer");
    ASSERT_EQ(content.memory.size(), 5u);
    EXPECT_EQ(content.memory[0].value, "10.6 GB");
    EXPECT_EQ(content.cpu[0].value, "24%");

    // This minute has readings but its apps never arrive, which is what sets reading apart from
    // nothing recorded.
    model->select(model->end() - 100);  // a fixture never reads: still reading
    EXPECT_EQ(HistoryInspectorContent::of(*model, Date{noon}, utc).body, B::reading);
    // 70 minutes back falls in the gap from 100 to 55 minutes. The apps are unread here too, so
    // missing readings must win over a pending read.
    model->select(model->end() - 60 * 70);  // the fixture's hour gap
    content = HistoryInspectorContent::of(*model, Date{noon}, utc);
    EXPECT_EQ(content.body, B::nothingRecorded);
    EXPECT_FALSE(content.badge);

    model->setResource(Resource::diskActivity);
    model->select(model->end() - 16'680);
    content = HistoryInspectorContent::of(*model, Date{noon}, utc);
    // The badge describes the chosen resource at the moment, so the minute that was a memory
    // problem is healthy for disk activity.
    EXPECT_EQ(content.badge, "Disk activity: healthy");

    model->setRange(HistoryRange::week);
    content = HistoryInspectorContent::of(*model, Date{noon}, utc);
    // Changing the range clears the moment, which brings back the prompt to pick one.
    EXPECT_EQ(content.body, B::prompt);
    EXPECT_FALSE(HistoryInspectorContent::note(B::prompt));
}

TEST(AlertRowTextTest, ClearedOpenAndOddRows)
{
    const AlertRow cleared{.id = 1,
                           .time = Date{noon},
                           .started = Date{noon - 120},
                           .resource = Resource::cpu,
                           .message = "m",
                           .cause = "python3.12 62%",
                           .cleared = Date{noon + 360}};
    auto t = AlertRowText::of(cleared, Date{noon + 3'600}, utc);
    EXPECT_EQ(t.time, "12:00 pm");
    // A trailing value is split from the cause: "python3.12 62%" gives a name and "62%".
    EXPECT_EQ(t.causeName, "python3.12");
    EXPECT_EQ(t.causeValue, "62%");
    // The length counts from the start, not from the alert's time: 120 s before noon to 360 s
    // after it is 480 s, or 8 minutes.
    EXPECT_EQ(t.lasted, "8 min");
    EXPECT_EQ(t.ended, "Ended 12:06 pm");

    AlertRow open = cleared;
    open.cleared.reset();
    open.cause = "Some App";
    t = AlertRowText::of(open, Date{noon + 600}, utc);
    EXPECT_FALSE(t.ended);
    // An open alert is measured up to now, so 120 + 600 = 720 s makes 12 minutes.
    EXPECT_EQ(t.lasted, "12 min");
    // A space alone doesn't split the cause: "App" is no value, so the whole text stays the name.
    EXPECT_EQ(t.causeName, "Some App");
    EXPECT_FALSE(t.causeValue);

    AlertRow backwards = cleared;
    backwards.cleared = Date{noon - 600};
    // Cleared 480 s before it started, the row shows zero rather than a negative length.
    EXPECT_EQ(AlertRowText::of(backwards, Date{noon}, utc).lasted, "0 s");
}

TEST(ReportTextTest, ChangeWordingAndStates)
{
    HistoryReport report;
    report.lastWeek.recordedDays = 3;
    struct Case {
        double d;
        const char* label;
    };
    // A change counts from exactly 300 either way, so 299 and -299.9 are still about the same.
    for (const Case& c : {Case{299, "About the same"}, Case{300, "More than last week"},
                          Case{-300, "Less than last week"}, Case{-299.9, "About the same"}}) {
        report.change[Resource::cpu] = c.d;
        EXPECT_EQ(ReportText::change(report, Resource::cpu).label, c.label) << c.d;
        // Every wording comes with a symbol the kit can draw.
        EXPECT_TRUE(Glyph::exists(ReportText::change(report, Resource::cpu).symbol)) << c.d;
    }
    // No change was set for heat, and a missing entry still yields a symbol.
    EXPECT_EQ(ReportText::change(report, Resource::heat).symbol, "minus");
    EXPECT_EQ(ReportText::changeNote(report), "Nothing slowed your computer in either week");
    report.week.slow[Resource::cpu] = SlowTime{.strain = 1};
    // A strain of 1 in one week is enough to remove the note that nothing was slow.
    EXPECT_EQ(ReportText::changeNote(report), "");
    EXPECT_EQ(ReportText::activeResources(report), std::vector<Resource>{Resource::cpu});
    report.lastWeek.recordedDays = 2;
    // Three recorded days last week allowed a comparison and two don't, whatever this week holds.
    EXPECT_EQ(ReportText::changeNote(report), "Not enough history to compare yet");

    using S = ReportText::State;
    // Failure wins even when a report is there. Without one, an empty report that has loaded is
    // empty, and no report at all is blank.
    EXPECT_EQ(ReportText::state(true, report, true), S::failure);
    EXPECT_EQ(ReportText::state(false, report, true), S::report);
    EXPECT_EQ(ReportText::state(false, HistoryReport{}, true), S::empty);
    EXPECT_EQ(ReportText::state(false, std::nullopt, false), S::blank);
    // The report's own tips come before the given ones, and duplicates are kept.
    EXPECT_EQ(ReportText::tips(HistoryReport{.tips = {"a"}}, {"a", "b"}), (std::vector<std::string>{"a", "a", "b"}));
}

}  // namespace
}  // namespace lumetry

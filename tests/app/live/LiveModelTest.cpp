/*
 * Drives a live monitoring model through scripted system readings and checks what it publishes,
 * records and notifies. A list of steps becomes raw samples through a scripted reader, a manual
 * clock decides when the model asks for the next one, and the fixture's callbacks collect the
 * results in vectors. A scripted test fills the steps first, then starts the model, then beats the
 * clock and waits for the reading to be published, because readings finish asynchronously. Some
 * tests use a real history recorder on a temporary folder instead of the collecting callbacks, and
 * one replays fixed snapshots without a reader.
 */
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ManualClock.h"
#include "WaitFor.h"
#include "app/kit/PostTo.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveServices.h"
#include "app/live/UserDefaults.h"
#include "probe/SystemReader.h"
#include "store/HistoryRecorder.h"
#include "store/HistoryStore.h"
#include "store/HistoryTable.h"
#include "store/LocalCalendar.h"

using namespace lumetry;

namespace {

// One scripted reading: its moment and the memory-pressure level (4 is red).
struct Step {
    double t;
    int pressure = 1;
    bool apps = true;  // false: a reading without processes
    bool onBattery = false;
};

SystemSample sampleAt(const Step& step, int index)
{
    SystemSample s(Date{1'800'000'000.0 + step.t});
    s.physicalMemoryBytes = 16ull << 30;
    s.pageSize = 4096;
    // Free, internal and wired pages make 8 + 6 + 1 = 15 of the 16 GiB in every step, so only
    // pressureLevel tells a red step from a calm one.
    s.freePages = (8ull << 30) / 4096;
    s.internalPages = (6ull << 30) / 4096;
    s.wiredPages = (1ull << 30) / 4096;
    s.pressureLevel = step.pressure;
    s.coreCount = 8;
    // Cumulative counters: a second adds 800 ticks, 80 of them busy, so two different moments give
    // a load of 10%. From t = 5 to t = 10 the total goes from 5000 to 9000 and the busy count from
    // 500 to 900.
    s.cpuTotalTicks = 1000 + std::uint64_t(step.t * 800);
    s.cpuBusyTicks = 100 + std::uint64_t(step.t * 80);
    s.diskFreeBytes = 400'000'000'000;
    s.diskTotalBytes = 1'000'000'000'000;
    s.bootTime = Date{1'799'990'000.0};
    // Far ahead in memory, 5 GiB against the 8 MiB of the shell, so a test can name the expected
    // contributor. The markup characters in the name show whether it reaches a notification
    // unchanged.
    ProcessSample hog{.pid = 4242,
                      .name = "hog<b>&",
                      .path = "/usr/bin/hog<b>&",
                      .footprintBytes = 5ull << 30,
                      .cpuTimeNanos = std::uint64_t(step.t * 1e8),
                      .startTime = Date{1'799'999'000.0}};
    ProcessSample shell{.pid = 4243,
                        .name = "bash",
                        .path = "/usr/bin/bash",
                        .footprintBytes = 8ull << 20,
                        .startTime = Date{1'799'999'000.0}};
    if (step.apps) s.processes = {hog, shell};
    if (step.onBattery) s.battery = BatteryReading{.percent = 80, .onBattery = true};
    (void)index;
    return s;
}

// A reader that plays a script, one call at a time as the model promises;
// past the end it repeats the last moment, which builds no snapshot.
struct ScriptedReader {
    // Read on the reading's thread without a lock, so a test may change it only while no reading
    // is in flight.
    std::vector<Step> steps;
    // Counts readings when they start, not when they end: one that is stuck behind hold() is
    // already included.
    std::atomic<int> calls{0};
    std::atomic<int> inFlight{0};
    std::atomic<int> maxInFlight{0};

    // From now on each reading waits until release().
    void hold()
    {
        std::lock_guard lock(mutex);
        held = true;
    }
    void release()
    {
        {
            std::lock_guard lock(mutex);
            held = false;
        }
        released.notify_all();
    }

    SystemSample read()
    {
        const int now = ++inFlight;
        int seen = maxInFlight.load();
        // Raises the maximum without a lock. A failed exchange reloads seen, so the loop ends when
        // the value is stored or when another reading has stored one at least as high.
        while (now > seen && !maxInFlight.compare_exchange_weak(seen, now)) {}
        const int i = calls++;
        {
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return !held; });
        }
        // The empty check comes first because steps.size() - 1 would wrap round for an empty
        // script. With 3 steps, calls 0, 1 and 2 take their own step, and call 3 and later ones
        // repeat step 2.
        const Step step = steps.empty() ? Step{0} : steps[std::min<std::size_t>(i, steps.size() - 1)];
        --inFlight;
        return sampleAt(step, i);
    }

private:
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
};

struct Recorded {
    Date timestamp;
    DisplayedHealth displayed;
    Leads leads;
    std::vector<AlertNotice> alerted;
};

// A notification as sent, next to the text rebuilt from the model's verdict at that same moment.
// The verdict may change on a later tick, so the comparison text can't be built after the run.
struct Posted {
    std::string title;
    std::string body;
    std::string expectedTitle;
    std::string expectedBody;
};

class LiveModelRun : public ::testing::Test {
protected:
    // The model with every service scripted or recorded, on the manual clock.
    std::unique_ptr<LiveModel> start()
    {
        LiveModel::Services services;
        // The lambda shares ownership of its reader, so a test can put a new one into the fixture
        // while an older model keeps the script it began with.
        services.read = [reader = reader] { return reader->read(); };
        services.bundleIdentifier = [](const std::string&) { return std::optional<std::string>(); };
        services.notify = [this](const std::string& title, const std::string& body) {
            // The expected texts are filled only if the model already has a memory verdict, so a
            // notice sent too early fails the later comparison instead of crashing here.
            Posted p{title, body, {}, {}};
            // The verdict is published before notifications go out.
            if (model && model->verdict()) {
                if (auto rv = model->verdict()->resource(Resource::memory)) {
                    p.expectedTitle = rv->headline;
                    p.expectedBody = rv->reason;
                    if (!rv->contributors.empty()) {
                        p.expectedBody +=
                            " " + rv->contributors[0].name + " is using " + rv->contributors[0].value + ".";
                    }
                }
            }
            posted.push_back(p);
        };
        services.historyFailed = [this] { return historyFailed; };
        services.record = [this](const Snapshot& s, const DisplayedHealth& d, const Leads& l,
                                 const std::vector<AlertNotice>& a) {
            recorded.push_back({s.timestamp, d, l, a});
        };
        services.defaults = &defaults;
        services.clock = clock;
        auto m = std::make_unique<LiveModel>(std::move(services));
        model = m.get();
        return m;
    }

    // The application's own services around `recorder`, reading the script,
    // posting nothing, on the test's defaults and clock.
    LiveModel::Services recordingServices(std::shared_ptr<HistoryRecorder> recorder)
    {
        // Starts from the application's services and then replaces those for reading, notifying,
        // settings and time; the history callbacks stay as LiveServices made them.
        LiveModel::Services services = LiveServices::make(std::make_shared<SystemReader>(), std::move(recorder));
        services.read = [r = reader] { return r->read(); };
        services.notify = [](const std::string&, const std::string&) {};
        services.defaults = &defaults;
        services.clock = clock;
        return services;
    }

    // Waits until the reading in flight, if any, is published.
    static bool idle(const LiveModel& live)
    {
        return waitFor([&] { return !live.reading(); }, 10000);
    }

    // Beats the clock until the model has read the whole script once.
    void runScript(LiveModel& live)
    {
        const int total = int(reader->steps.size());
        // Goes one call past the script: the extra reading repeats the last moment and gives no
        // snapshot. The model makes its first reading by itself, so a 3-step script needs 3 beats
        // to reach 4 calls.
        while (reader->calls < total + 1) {
            // A failed ASSERT returns only from this function; the calling test still goes on to
            // its own checks.
            ASSERT_TRUE(idle(live)) << reader->calls << " of " << total << " readings";
            ASSERT_TRUE(clock->beat());
        }
        ASSERT_TRUE(idle(live));
    }

    static std::vector<Step> every(double step, double from, double to, int pressure)
    {
        std::vector<Step> steps;
        // The end is excluded: every(5, 0, 50, 1) gives the ten steps 0 to 45, so neighbouring
        // ranges can share a bound without repeating a moment.
        for (double t = from; t < to; t += step) steps.push_back({t, pressure});
        return steps;
    }

    std::shared_ptr<ScriptedReader> reader = std::make_shared<ScriptedReader>();
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    std::vector<Recorded> recorded;
    std::vector<Posted> posted;
    bool historyFailed = false;
    // Not owned: the test's local pointer holds the model, and a test that destroys it early to
    // start another clears this too.
    LiveModel* model = nullptr;
    QTemporaryDir dir;
    // Must stay below dir, whose path its initialiser needs: members are built in this order.
    UserDefaults defaults{dir.filePath("d.json")};
};

// Undoes the base offset of sampleAt, so expectations can be written in script seconds.
double seconds(Date d) { return d.secondsSince1970 - 1'800'000'000.0; }

}  // namespace

TEST_F(LiveModelRun, TheFirstReadingPrimesAndTheSecondASecondLaterPublishes)
{
    reader->steps = every(1, 0, 100, 1);
    int snapshots = 0;
    auto live = start();
    QObject::connect(live.get(), &LiveModel::snapshotChanged, [&] { ++snapshots; });
    EXPECT_EQ(live->interval(), 5.0);
    EXPECT_EQ(clock->period, 5.0);
    ASSERT_EQ(clock->pending.size(), 1u);
    // Besides the 5-second cadence there is one single call after 1 second. A snapshot needs two
    // readings, and this call brings the second one without waiting a full period.
    EXPECT_EQ(clock->pending[0].seconds, 1.0);
    ASSERT_TRUE(idle(*live));
    EXPECT_EQ(reader->calls, 1);
    EXPECT_FALSE(live->snapshot());
    EXPECT_FALSE(live->verdict());
    EXPECT_TRUE(recorded.empty());

    ASSERT_TRUE(clock->runFirstPending());
    ASSERT_TRUE(waitFor([&] { return live->snapshot().has_value(); }, 10000));
    EXPECT_EQ(reader->calls, 2);
    EXPECT_TRUE(live->verdict());
    EXPECT_EQ(snapshots, 1);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(seconds(recorded[0].timestamp), 1.0);
}

TEST_F(LiveModelRun, TheCadenceFollowsTheVisibilityFlags)
{
    reader->steps = every(1, 0, 100000, 1);
    auto live = start();
    EXPECT_EQ(live->interval(), 5.0);
    EXPECT_EQ(clock->period, 5.0);
    // Counts how often a cadence was set, so it reveals a needless restart with the same period,
    // which the period alone would hide.
    EXPECT_EQ(clock->arms, 1);

    live->setWindowVisible(true);
    EXPECT_EQ(live->interval(), 2.0);
    EXPECT_EQ(clock->period, 2.0);
    EXPECT_EQ(clock->arms, 2);
    live->setPanelVisible(true);  // already fast: the cadence and its phase stay
    live->setWindowVisible(true);
    live->setWindowVisible(false);  // the panel is still shown
    EXPECT_EQ(clock->period, 2.0);
    EXPECT_EQ(clock->arms, 2);
    live->setPanelVisible(false);
    EXPECT_EQ(live->interval(), 5.0);
    EXPECT_EQ(clock->period, 5.0);
    EXPECT_EQ(clock->arms, 3);

    // Each beat of the cadence is one reading.
    for (int beat = 0; beat < 3; ++beat) {
        ASSERT_TRUE(idle(*live));
        const int before = reader->calls;
        ASSERT_TRUE(clock->beat());
        ASSERT_TRUE(idle(*live));
        EXPECT_EQ(reader->calls, before + 1);
    }

    // The panel went away without telling: the next tick notices and slows down.
    live->setPanelVisible(true);
    bool panelOnScreen = false;
    // The window probe says true while the window flag is off, and the slow interval is still
    // expected below: a probe can clear a flag but doesn't set one.
    live->setVisibilityProbes([] { return true; }, [&] { return panelOnScreen; });
    ASSERT_EQ(clock->period, 2.0);
    ASSERT_TRUE(clock->beat());
    EXPECT_FALSE(live->panelVisible());
    EXPECT_EQ(live->interval(), 5.0);
    EXPECT_EQ(clock->period, 5.0);
    ASSERT_TRUE(idle(*live));
    EXPECT_EQ(reader->maxInFlight, 1);
}

TEST_F(LiveModelRun, ASlowReadingMakesTicksSkip)
{
    reader->steps = every(1, 0, 100000, 1);
    bool windowOnScreen = true;
    auto live = start();
    ASSERT_TRUE(idle(*live));
    live->setVisibilityProbes([&] { return windowOnScreen; }, [] { return false; });
    live->setWindowVisible(true);

    reader->hold();
    ASSERT_TRUE(clock->beat());
    // The reading runs on another thread, so the test waits until it has entered the reader before
    // beating on.
    ASSERT_TRUE(waitFor([&] { return reader->inFlight == 1; }, 10000));
    EXPECT_TRUE(live->reading());
    // Beats during the reading start none, but still correct the flags.
    windowOnScreen = false;
    for (int beat = 0; beat < 5; ++beat) ASSERT_TRUE(clock->beat());
    EXPECT_FALSE(live->windowVisible());
    EXPECT_EQ(live->interval(), 5.0);
    EXPECT_EQ(reader->calls, 2);

    reader->release();
    ASSERT_TRUE(idle(*live));
    EXPECT_EQ(reader->calls, 2);  // skipped beats are not made up
    ASSERT_TRUE(clock->beat());
    ASSERT_TRUE(idle(*live));
    EXPECT_EQ(reader->calls, 3);
    EXPECT_EQ(reader->maxInFlight, 1);
}

TEST_F(LiveModelRun, ASlotOfAnySignalReadsTheValuesOfTheSameTick)
{
    // Calm, then red: the displayed memory health, and so the verdict, turns
    // once the change has held for 30 seconds.
    for (Step s : every(5, 0, 30, 1)) reader->steps.push_back({s.t, 1, true, true});
    for (Step s : every(5, 30, 120, 4)) reader->steps.push_back({s.t, 4, true, true});
    struct Seen {
        double snapshot;
        std::optional<Verdict> verdict;
        std::optional<Date> onBatterySince;
    };
    std::vector<Seen> atSnapshot, atVerdict, atBattery;
    auto live = start();
    // Each slot copies all the values at the moment of its signal. If the model updated one of
    // them after emitting, the copies of one tick would differ.
    auto look = [&](std::vector<Seen>& into) {
        into.push_back({seconds(live->snapshot()->timestamp), live->verdict(), live->battery().since()});
    };
    QObject::connect(live.get(), &LiveModel::snapshotChanged, [&] { look(atSnapshot); });
    QObject::connect(live.get(), &LiveModel::verdictChanged, [&] { look(atVerdict); });
    QObject::connect(live.get(), &LiveModel::batteryChanged, [&] { look(atBattery); });
    runScript(*live);

    // 24 steps give 23 snapshots: the first reading only primes, and the repeated one at the end
    // adds none.
    ASSERT_EQ(atSnapshot.size(), reader->steps.size() - 1);
    ASSERT_EQ(atVerdict.size(), atSnapshot.size());
    ASSERT_EQ(atBattery.size(), atSnapshot.size());
    bool turned = false;
    for (std::size_t i = 0; i < atSnapshot.size(); ++i) {
        ASSERT_TRUE(atSnapshot[i].verdict) << atSnapshot[i].snapshot;
        EXPECT_EQ(atSnapshot[i].verdict, atVerdict[i].verdict) << atSnapshot[i].snapshot;
        EXPECT_EQ(atSnapshot[i].verdict, atBattery[i].verdict) << atSnapshot[i].snapshot;
        ASSERT_TRUE(atSnapshot[i].onBatterySince) << atSnapshot[i].snapshot;
        EXPECT_EQ(atSnapshot[i].onBatterySince, atBattery[i].onBatterySince) << atSnapshot[i].snapshot;
        // At least one change of verdict is needed, because with a constant verdict a value left
        // over from the previous tick would pass the comparisons above.
        turned = turned || (i > 0 && atVerdict[i].verdict != atVerdict[i - 1].verdict);
    }
    EXPECT_TRUE(turned);
}

TEST_F(LiveModelRun, EveryTickReachesTheRecorderInOrderAndAGapRecordsNothing)
{
    reader->steps = every(5, 0, 50, 1);
    reader->steps.push_back({100, 1});  // 55 s later: asleep
    for (Step s : every(5, 105, 130, 1)) reader->steps.push_back(s);
    std::vector<double> published;
    auto live = start();
    QObject::connect(live.get(), &LiveModel::snapshotChanged,
                     [&] { published.push_back(seconds(live->snapshot()->timestamp)); });
    runScript(*live);
    std::vector<double> times;
    for (const Recorded& r : recorded) times.push_back(seconds(r.timestamp));
    // Steps 0 and 100 are missing: the first has no reading before it, and the other comes 55
    // seconds after step 45. It serves as the new starting point, so 105 is published again.
    const std::vector<double> expected{5, 10, 15, 20, 25, 30, 35, 40, 45, 105, 110, 115, 120, 125};
    EXPECT_EQ(times, expected);
    EXPECT_EQ(published, expected);
    for (const Recorded& r : recorded) {
        EXPECT_EQ(r.displayed.size(), 5u);
        EXPECT_TRUE(r.alerted.empty());
    }
    ASSERT_FALSE(recorded.empty());
    EXPECT_TRUE(recorded.back().leads.contains(Resource::memory));
}

TEST_F(LiveModelRun, NothingIsRecordedWhileHistoryHasFailed)
{
    reader->steps = every(5, 0, 60, 1);
    auto live = start();
    while (recorded.size() < 3) {
        ASSERT_TRUE(idle(*live));
        ASSERT_TRUE(clock->beat());
    }
    // Lets the reading of the last beat land before the switch, so that the count taken below no
    // longer moves because of it.
    ASSERT_TRUE(idle(*live));
    historyFailed = true;
    const std::size_t before = recorded.size();
    runScript(*live);
    EXPECT_EQ(recorded.size(), before);
    EXPECT_EQ(seconds(live->snapshot()->timestamp), 55.0);  // monitoring goes on
}

TEST_F(LiveModelRun, TwoMinutesOfRedGiveOneNoticeAndNoneAgainWithinTheHour)
{
    // 25-second readings: red, calm, red again within the hour, calm, red after it.
    for (Step s : every(25, 0, 300, 4)) reader->steps.push_back(s);
    for (Step s : every(25, 300, 600, 1)) reader->steps.push_back(s);
    // This second red stretch, 600 to 975, is long enough for a notice of its own, so its silence
    // comes from the hour and not from its length.
    for (Step s : every(25, 600, 1000, 4)) reader->steps.push_back(s);
    for (Step s : every(25, 1000, 3700, 1)) reader->steps.push_back(s);
    for (Step s : every(25, 3700, 3900, 4)) reader->steps.push_back(s);
    auto live = start();
    runScript(*live);

    std::vector<std::pair<double, AlertNotice>> notices;
    for (const Recorded& r : recorded) {
        for (const AlertNotice& n : r.alerted) notices.push_back({seconds(r.timestamp), n});
    }
    ASSERT_EQ(notices.size(), 2u);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(notices[0].second.resource, Resource::memory);
    // The first snapshot is at 25, so red can't have lasted two minutes before 145. On the
    // 25-second grid the earliest reading that qualifies is 150.
    EXPECT_GE(notices[0].first, 25 + 120);
    EXPECT_LT(notices[0].first, 300);
    EXPECT_GE(notices[1].first, 3700 + 120);
    // A first notice at 150 and a second at 3825, the first reading past 3820, would be 3675
    // seconds apart, just over the hour.
    EXPECT_GE(notices[1].first - notices[0].first, 3600);

    for (const Posted& p : posted) {
        EXPECT_FALSE(p.title.empty());
        EXPECT_EQ(p.title, p.expectedTitle);
        EXPECT_EQ(p.body, p.expectedBody);
    }
    EXPECT_EQ(notices[0].second.message, posted[0].title);
}

TEST_F(LiveModelRun, TheNotificationIsTheHeadlineAndTheReasonWithTheLeadingApp)
{
    const std::string title = "Your computer is slow because memory is full";
    const std::string reason =
        "Apps want more than your 16 GB, so Linux keeps moving data to disk and back. That's the stutter.";
    struct Case {
        bool apps;
        std::string body;
        std::optional<std::string> cause;
    };
    const Case cases[] = {
        {true, reason + " hog<b>& is using 5.0 GB.", "hog<b>& 5.0 GB"},
        {false, reason, std::nullopt},  // no contributor: the reason alone
    };
    for (const Case& c : cases) {
        recorded.clear();
        posted.clear();
        // A new reader counts its calls from zero; the old one is past its script and would only
        // repeat the last moment.
        reader = std::make_shared<ScriptedReader>();
        for (Step s : every(25, 0, 300, 4)) reader->steps.push_back({s.t, s.pressure, c.apps});
        auto live = start();
        runScript(*live);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].title, title);
        EXPECT_EQ(posted[0].body, c.body);
        std::vector<AlertNotice> notices;
        for (const Recorded& r : recorded) notices.insert(notices.end(), r.alerted.begin(), r.alerted.end());
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].resource, Resource::memory);
        EXPECT_EQ(notices[0].message, title);
        EXPECT_EQ(notices[0].cause, c.cause);
        live.reset();
        // The notify callback follows this pointer, so it must not still lead to the destroyed
        // model while start() builds the next one.
        model = nullptr;
    }
}

TEST_F(LiveModelRun, AGapRestartsTheTwoMinutesOfRed)
{
    // Red is seen up to 75 and again from 200, a jump of 125 seconds. The readings go on to 375,
    // which leaves room for a notice due at 345.
    for (Step s : every(25, 0, 100, 4)) reader->steps.push_back(s);
    for (Step s : every(25, 200, 400, 4)) reader->steps.push_back(s);
    auto live = start();
    runScript(*live);
    std::vector<double> at;
    for (const Recorded& r : recorded) {
        if (!r.alerted.empty()) at.push_back(seconds(r.timestamp));
    }
    ASSERT_EQ(at.size(), 1u);
    // Red from 25 to 75 before the gap would have been due at 145 or so; after
    // the gap the run starts again with the first snapshot at 225.
    EXPECT_GE(at[0], 225 + 120);
}

TEST_F(LiveModelRun, AStoredFalseSilencesAResourceButAnyOtherValueDoesNot)
{
    const QVariant values[] = {QVariant(false), QVariant(QString("false")), QVariant(true), QVariant()};
    for (const QVariant& value : values) {
        recorded.clear();
        posted.clear();
        reader = std::make_shared<ScriptedReader>();
        reader->steps = every(25, 0, 300, 4);
        // The defaults last over all rounds, so the round without a value has to remove the true
        // that the round before it stored.
        if (value.isValid())
            defaults.setValue("notify.memory", value);
        else
            defaults.remove("notify.memory");
        auto live = start();
        runScript(*live);
        std::size_t notices = 0;
        for (const Recorded& r : recorded) notices += r.alerted.size();
        // The type check matters: Qt's toBool() turns the string "false" into false as well, yet
        // only a stored boolean is expected to silence the notice.
        const bool silenced = value.metaType().id() == QMetaType::Bool && !value.toBool();
        EXPECT_EQ(posted.size(), silenced ? 0u : 1u) << value.toString().toStdString();
        EXPECT_EQ(notices, silenced ? 0u : 1u) << value.toString().toStdString();
        live.reset();
        model = nullptr;
    }
}

TEST(LiveModelFixture, ReplaysOnceAndNeverReads)
{
    std::vector<Snapshot> list;
    for (int i = 0; i < 4; ++i) {
        Snapshot s;
        s.timestamp = Date{1'800'000'000.0 + 5 * i};
        s.interval = 5;
        // A total of 0 has to give 0 in the series instead of a division by zero; the other
        // entries give 50 / 100 = 0.5.
        s.memory.totalBytes = i == 1 ? 0 : 100;
        s.memory.usedBytes = 50;
        s.disk.freeBytes = 1000 + i;
        s.disk.totalBytes = 2000;
        // A reading marked unavailable is left out of the series and not shown as 0: hence 1000,
        // 1001, 1003 without 1002.
        if (i == 2) s.unavailable = {Resource::diskSpace};
        s.apps = {AppUsage{.id = "busy", .name = "Busy", .cpuCores = 1.5},
                  AppUsage{.id = "idle", .name = "Idle", .cpuCores = 0.1}};
        list.push_back(s);
    }
    LiveModel fixture(list);
    ASSERT_TRUE(fixture.snapshot());
    EXPECT_EQ(fixture.snapshot()->timestamp, list.back().timestamp);
    EXPECT_EQ(fixture.snapshot()->apps.size(), 2u);  // the newest keeps every app
    EXPECT_TRUE(fixture.verdict());
    EXPECT_EQ(fixture.series(Resource::diskSpace), (std::vector<double>{1000, 1001, 1003}));
    EXPECT_EQ(fixture.series(Resource::memory), (std::vector<double>{0.5, 0, 0.5, 0.5}));
    fixture.setWindowVisible(true);
    fixture.setPanelVisible(true);
    EXPECT_EQ(fixture.interval(), 0.0);
    // Gives work that might have been queued a chance to start before the check that nothing is
    // being read.
    spin(50);
    EXPECT_FALSE(fixture.reading());
}

TEST_F(LiveModelRun, TicksReachTheRealHistoryRecorder)
{
    reader->steps = every(5, 0, 60, 4);
    auto recorder = HistoryRecorder::create(
        dir.filePath("history.sqlite").toStdString(),
        {.post = postTo(qApp), .calendar = LocalCalendar::current(), .now = [] { return Date{1'800'000'060.0}; }});
    LiveModel::Services services = recordingServices(recorder);
    {
        LiveModel live(std::move(services));
        runScript(live);
    }
    ASSERT_TRUE(waitFor([&] { return recorder->revision() > 0; }, 10000));
    EXPECT_FALSE(recorder->failure());
    std::optional<std::size_t> rows;
    recorder->read<std::vector<SampleRow>>(
        [](HistoryStore& store) { return store.samples(Date{1'799'999'000.0}, Date{1'800'001'000.0}); },
        [&](HistoryResult<std::vector<SampleRow>> result) { rows = result.ok() ? result.value().size() : 0; });
    ASSERT_TRUE(waitFor([&] { return rows.has_value(); }, 10000));
    EXPECT_GE(*rows, 5u);  // one short sample per 5-second reading
}

// The application's model is never destroyed: the recorder, and with it its
// quit, which writes what a held file kept back, goes when the application
// lets go of it, while the model runs on and records nothing more.
TEST_F(LiveModelRun, TheRecorderGoesWhenItsMakerLetsGoWhileTheModelRunsOn)
{
    reader->steps = every(5, 0, 30, 1);
    const std::string path = dir.filePath("history.sqlite").toStdString();
    auto recorder = HistoryRecorder::create(
        path,
        {.post = postTo(qApp), .calendar = LocalCalendar::current(), .now = [] { return Date{1'800'000'030.0}; }});
    LiveModel::Services services = recordingServices(recorder);
    LiveModel live(std::move(services));
    runScript(live);
    const std::weak_ptr<HistoryRecorder> made = recorder;
    recorder.reset();
    // The services were given their own copy of the pointer and the model still exists, so expiry
    // shows that neither of them keeps the recorder alive.
    EXPECT_TRUE(made.expired());
    // Opens the file anew for each count, so it reports what has been written, with no need for
    // the recorder.
    const auto samples = [&] { return HistoryStore(path).rowCount(HistoryTable::samples); };
    const std::int64_t written = samples();
    EXPECT_GT(written, 0);

    // No reading is in flight, so the script may grow here. The repeated reading at the end of the
    // first run already used index 6, so the step at 30 is never read and the second run continues
    // after it.
    for (Step s : every(5, 30, 60, 1)) reader->steps.push_back(s);
    runScript(live);
    spin(50);
    EXPECT_EQ(samples(), written);
}

TEST_F(LiveModelRun, AFailedHistoryTakesNoTicks)
{
    // A file where the database's folder should be.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto recorder = HistoryRecorder::create(
        dir.filePath("blocker/history.sqlite").toStdString(),
        {.post = postTo(qApp), .calendar = LocalCalendar::current(), .now = [] { return Date{1'800'000'000.0}; }});
    const LiveModel::Services services = LiveServices::make(std::make_shared<SystemReader>(), recorder);
    ASSERT_TRUE(waitFor([&] { return recorder->failure().has_value(); }, 10000));
    EXPECT_TRUE(services.historyFailed());
    // Having no recorder at all counts as a failed history too.
    EXPECT_TRUE(LiveServices::make(std::make_shared<SystemReader>(), nullptr).historyFailed());
}

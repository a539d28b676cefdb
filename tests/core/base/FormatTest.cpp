/*
 * Checks the texts Format makes from byte counts, rates, fractions and seconds. cases() holds one
 * table and expectAll runs it, first with no locale set by the test, then with a decimal comma set
 * through the C library, then through the C++ library, and the same strings are expected each
 * time. A locale is state of the whole process, so the fixture puts the classic one back after
 * each test that changes it. Two more tests cover the moment a duration's text changes and
 * fixed-point output of any length.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <locale>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/base/Format.h"

namespace lumetry {
namespace {

// call is run by expectAll and not while the table is built, so the text is made under the locale
// in force at that time.
struct FormatCase {
    std::string function;
    std::function<std::string()> call;
    std::string expected;
};

// NaN and 1e300 fit no integer type, so their rows pin what stands in for them. NaN reads as zero
// seconds. 1e300 reads as the largest signed 64-bit count, 9223372036854775807 s: that is
// 2562047788015215 whole hours with 1807 s left, or 30 min.
std::vector<FormatCase> cases()
{
    // The inner lambda outlives the helper's parameter, so it captures by copy; a reference would
    // dangle by the time the table is run.
    auto mem = [](std::uint64_t b) { return [b] { return Format::memory(b); }; };
    auto ram = [](std::uint64_t b) { return [b] { return Format::ram(b); }; };
    auto disk = [](std::uint64_t b) { return [b] { return Format::disk(b); }; };
    auto rate = [](double r) { return [r] { return Format::rate(r); }; };
    auto pct = [](double f) { return [f] { return Format::percent(f); }; };
    auto dur = [](double s) { return [s] { return Format::duration(s); }; };
    auto ela = [](double s) { return [s] { return Format::elapsed(s); }; };
    // memory and ram count in steps of 1024, disk and rate in steps of 1000. The unit follows the
    // rounded number: 1'073'217'536 bytes are 1023.5 MB, which would round to 1024 MB and so read
    // "1.0 GB". Exact halves go to the even digit, 12.5% to 12 and 37.5% to 38, while durations
    // are cut down, so 119 s is still 1 min.
    return {
        {"memory 0", mem(0), "0 MB"},
        {"memory half MB", mem(524'288), "0 MB"},
        {"memory 1 MB", mem(1'048'576), "1 MB"},
        {"memory 1023.4 MB", mem(1'073'112'678), "1023 MB"},
        {"memory 1023.5 MB", mem(1'073'217'536), "1.0 GB"},
        {"memory 1.5 GB", mem(1'610'612'736), "1.5 GB"},
        {"memory 16 GB", mem(17'179'869'184), "16.0 GB"},
        {"ram 16 GB", ram(17'179'869'184), "16 GB"},
        {"ram 16.5 GB", ram(17'716'740'096), "16 GB"},
        {"disk 0", disk(0), "0 MB"},
        {"disk 999.4999 MB", disk(999'499'999), "999 MB"},
        {"disk 999.5 MB", disk(999'500'000), "1.0 GB"},
        {"disk 10 GB", disk(10'000'000'000), "10.0 GB"},
        {"disk 99.949 GB", disk(99'949'999'999), "99.9 GB"},
        {"disk 99.95 GB", disk(99'950'000'000), "100 GB"},
        {"disk 500 GB", disk(500'107'862'016), "500 GB"},
        {"rate 0", rate(0), "0 KB/s"},
        {"rate exact half to even", rate(2'500), "2 KB/s"},
        {"rate 999,499", rate(999'499), "999 KB/s"},
        {"rate 999,500", rate(999'500), "1 MB/s"},
        {"rate 123 MB/s", rate(123'456'789), "123 MB/s"},
        {"percent 12.5", pct(0.125), "12%"},
        {"percent 37.5", pct(0.375), "38%"},
        {"percent uncapped", pct(1.234), "123%"},
        {"duration 0", dur(0), "1 min"},
        {"duration 59", dur(59), "1 min"},
        {"duration 119", dur(119), "1 min"},
        {"duration negative", dur(-500), "1 min"},
        {"duration 120", dur(120), "2 min"},
        {"duration 3599", dur(3'599), "59 min"},
        {"duration 3600", dur(3'600), "1 hour"},
        {"duration 7199", dur(7'199), "1 hour"},
        {"duration 7200", dur(7'200), "2 hours"},
        {"duration 86399", dur(86'399), "23 hours"},
        {"duration 86400", dur(86'400), "1 day"},
        {"duration 172799", dur(172'799), "1 day"},
        {"duration 172800", dur(172'800), "2 days"},
        {"duration NaN", dur(std::nan("")), "1 min"},
        {"elapsed -3", ela(-3), "0 s"},
        {"elapsed 0", ela(0), "0 s"},
        {"elapsed 59.9", ela(59.9), "59 s"},
        {"elapsed 60", ela(60), "1 min"},
        {"elapsed 3599", ela(3'599), "59 min"},
        {"elapsed 3600", ela(3'600), "1 h"},
        {"elapsed 3660", ela(3'660), "1 h 1 min"},
        {"elapsed 5400", ela(5'400), "1 h 30 min"},
        {"elapsed 90000", ela(90'000), "25 h"},
        {"elapsed NaN", ela(std::nan("")), "0 s"},
        {"elapsed huge", ela(1e300), "2562047788015215 h 30 min"},
    };
}

// The argument only labels failures; the caller must have put the locale in force beforehand.
void expectAll(const char* setting)
{
    for (const FormatCase& c : cases()) EXPECT_EQ(c.call(), c.expected) << c.function << " under " << setting;
}

TEST(Format, TableOfTexts) { expectAll("the C locale"); }

// A duration reads the same from any number of seconds up to just before the
// moment durationChangesAt gives, and otherwise from there; where it gives
// none, the text stays.
TEST(Format, DurationChangesAtItsNextWholeUnit)
{
    const double never = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds;
        double changesAt;  // 0: only that the text changes there
    };
    // Below two minutes the text is "1 min", so even -500 changes at 120. 1e9 + 0.5 s is 11'574
    // whole days, and day 11'575 starts at 1'000'080'000. Near 1e20 neighbouring doubles lie
    // 16'384 s apart, so that row names no exact moment. 1e24 s is about 1.16e19 days, more than a
    // signed 64-bit integer holds, and its text stays.
    const Case cases[] = {
        {-500, 120},       {0, 120},
        {59, 120},         {119.5, 120},
        {120, 180},        {179.999, 180},
        {3'540, 3'600},    {3'599.5, 3'600},
        {3'600, 7'200},    {86'399, 86'400},
        {86'400, 172'800}, {1e9 + 0.5, 1'000'080'000},
        {1e20, 0},         {std::nan(""), never},
        {1e24, never},     {never, never},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const double at = Format::durationChangesAt(c.seconds);
        // Infinity has to leave here: the checks below would ask whether it is greater than itself
        // or than NaN, and both are false.
        if (c.changesAt == never) {
            EXPECT_EQ(at, never);
            continue;
        }
        if (c.changesAt != 0) {
            EXPECT_EQ(at, c.changesAt);
        }
        EXPECT_GT(at, c.seconds);
        // nextafter gives the largest double below the moment, so the change is pinned to a single
        // step.
        EXPECT_EQ(Format::duration(std::nextafter(at, -never)), Format::duration(c.seconds)) << "just before";
        EXPECT_NE(Format::duration(at), Format::duration(c.seconds)) << "at " << at;
    }
}

// Any precision a caller asks for gives the whole printf text, never a cut or
// an unfilled buffer.
TEST(Format, FixedWritesWholeTextAtAnyPrecision)
{
    EXPECT_EQ(Format::fixed(1.5, 500), "1.5" + std::string(499, '0'));
    const std::string huge = Format::fixed(-1.7976931348623157e308, 3);
    // The lowest double has a sign, 309 digits before the point, and then the point with three
    // decimals: 314 characters.
    EXPECT_EQ(huge.size(), 1u + 309u + 4u);
    EXPECT_EQ(huge.substr(0, 6), "-17976");
    EXPECT_EQ(huge.substr(huge.size() - 4), ".000");
    // 0.25 is exact in binary and so a true tie, which goes to the even digit 2.
    EXPECT_EQ(Format::fixed(0.25, 1), "0.2");
}

// A process locale with a decimal comma (as a desktop session sets it) must
// not change any text.
class FormatUnderCommaLocale : public ::testing::Test {
protected:
    // Also runs after a skip or a failed check. Both calls are needed, as one test changes the C
    // library's locale and the other the C++ one.
    void TearDown() override
    {
        std::setlocale(LC_ALL, "C");
        std::locale::global(std::locale::classic());
    }
};

// Generates a German locale into a scratch folder when none is installed and
// the locale sources are there; the C library finds it through LOCPATH.
std::string generatedCommaLocale(const std::string& folder)
{
    if (!std::filesystem::exists("/usr/share/i18n/locales/de_DE")) return {};
    const std::string command = "localedef -i de_DE -f UTF-8 '" + folder + "/lumetry_comma' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    ::setenv("LOCPATH", folder.c_str(), 1);
    // A bare name, which setlocale looks up in the folder LOCPATH has just been set to. An empty
    // result means that no locale could be built.
    return "lumetry_comma";
}

TEST_F(FormatUnderCommaLocale, CLibraryLocale)
{
    std::string found;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"}) {
        // setlocale returns null and changes nothing for a name it can't load, so the first name
        // that succeeds is already in force when the loop ends.
        if (std::setlocale(LC_ALL, name)) {
            found = name;
            break;
        }
    }
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("lumetry-locale-" + std::to_string(::getpid()));
    if (found.empty()) {
        std::filesystem::create_directories(scratch);
        found = generatedCommaLocale(scratch.string());
        if (!found.empty() && !std::setlocale(LC_ALL, found.c_str())) found.clear();
    }
    // The folder is removed before the skip, because GTEST_SKIP returns from the test at once.
    if (found.empty()) {
        std::filesystem::remove_all(scratch);
        GTEST_SKIP() << "no decimal-comma locale installed or buildable";
    }
    // Without this probe, a locale that writes a point would let the whole table pass while
    // testing nothing.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5") << "locale " << found << " has no decimal comma";
    expectAll(found.c_str());
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
    std::filesystem::remove_all(scratch);
}

// Groups digits in threes, so a stream using this locale would write 1234567 as 1.234.567; a stray
// separator shows up as well as a comma.
struct CommaPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST_F(FormatUnderCommaLocale, GlobalCppLocale)
{
    // The locale owns the facet and deletes it with its last user, so there is no delete here. A
    // locale built this way has no name, so the C library's own locale stays as it was and only
    // the C++ side is tested.
    std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    expectAll("a global C++ locale with a decimal comma");
}

}  // namespace
}  // namespace lumetry

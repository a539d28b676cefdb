/*
 * Tests a cache that turns a bundle's folder into its identifier, either through a lookup function
 * handed in or by reading Contents/Info.plist. One test counts lookups under concurrent callers,
 * two lay out bundles in a temporary folder and ask a default-built cache, and the last feeds text
 * straight to the parser. Misses are kept as answers too, so the order of writes and requests
 * within a test matters.
 */
#include "probe/BundleIdentifierCache.h"

#include <atomic>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "probe/BundleInfo.h"
#include "tests/probe/TempDir.h"

namespace lumetry {
namespace {

TEST(BundleIdentifierCacheTest, ConcurrentFirstRequestsMakeOneLookup)
{
    std::atomic<int> lookups = 0;
    BundleIdentifierCache cache([&](const std::string&) -> std::optional<std::string> {
        ++lookups;
        // The pause keeps the first lookup unfinished while the other threads arrive, so they meet
        // an entry still being filled rather than a ready answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return "com.example.app";
    });
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([&] { EXPECT_EQ(cache.identifier("/A.app"), "com.example.app"); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(lookups, 1);
}

TEST(BundleIdentifierCacheTest, ReadsTheBundlesPropertyList)
{
    test::TempDir d;
    // Another key and string stand before the wanted pair, so taking the first string would give
    // Foo. The escaped ampersand has to come back as a plain one.
    d.write("Foo.app/Contents/Info.plist",
            "<?xml version=\"1.0\"?>\n<plist><dict>\n\t<key>CFBundleName</key>\n\t<string>Foo</string>\n"
            "\t<key>CFBundleIdentifier</key>\n\t<string>com.example.foo&amp;bar</string>\n</dict></plist>\n");
    d.write("Empty.app/Contents/Info.plist",
            "<plist><dict><key>CFBundleIdentifier</key><string></string></dict></plist>");
    BundleIdentifierCache cache;
    EXPECT_EQ(cache.identifier(d / "Foo.app"), "com.example.foo&bar");
    EXPECT_EQ(cache.identifier(d / "Empty.app"), std::nullopt);
    EXPECT_EQ(cache.identifier(d / "Missing.app"), std::nullopt);
    // A bundle installed after its first lookup keeps the first answer.
    d.write("Missing.app/Contents/Info.plist", "<key>CFBundleIdentifier</key><string>late</string>");
    EXPECT_EQ(cache.identifier(d / "Missing.app"), std::nullopt);
}

// Any program may run from a folder named like a bundle, so its "property
// list" may be a pipe or a device: neither may stall or swamp the lookup.
TEST(BundleIdentifierCacheTest, APropertyListThatIsNoFileIsAMiss)
{
    test::TempDir d;
    d.mkdir("Pipe.app/Contents");
    const std::string pipe = d / "Pipe.app/Contents/Info.plist";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    d.symlink("/dev/zero", "Zero.app/Contents/Info.plist");

    // The answers travel through a future so that the wait has a limit; a bare join would hang the
    // whole run if the lookup blocked on the pipe.
    std::promise<std::pair<std::optional<std::string>, std::optional<std::string>>> answers;
    auto done = answers.get_future();
    std::thread lookup([&] {
        BundleIdentifierCache cache;
        answers.set_value({cache.identifier(d / "Pipe.app"), cache.identifier(d / "Zero.app")});
    });
    if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        int writer = ::open(pipe.c_str(), O_WRONLY);  // lets a blocked reader go on
        if (writer >= 0) ::close(writer);
        // FAIL returns from the test, and destroying a thread that is still joinable ends the
        // program, so the join comes first.
        lookup.join();
        FAIL() << "the lookup waited on a pipe";
    }
    lookup.join();
    EXPECT_EQ(done.get(), std::make_pair(std::optional<std::string>(), std::optional<std::string>()));
}

TEST(BundleIdentifierCacheTest, PropertyListShapes)
{
    using BundleInfo::identifierInPlist;
    EXPECT_EQ(identifierInPlist("<key>CFBundleIdentifier</key>  <string>a.b</string>"), "a.b");
    // A value of another type, a string without its closing tag and a binary list each give no
    // identifier, not a partial one.
    EXPECT_EQ(identifierInPlist("<key>CFBundleIdentifier</key><integer>1</integer>"), std::nullopt);
    EXPECT_EQ(identifierInPlist("<key>CFBundleIdentifier</key><string>unterminated"), std::nullopt);
    EXPECT_EQ(identifierInPlist("bplist00binary"), std::nullopt);
}

}  // namespace
}  // namespace lumetry

#include "probe/BundleIdentifierCache.h"

#include <atomic>
#include <gtest/gtest.h>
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
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return "com.example.app";
    });
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] { EXPECT_EQ(cache.identifier("/A.app"), "com.example.app"); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(lookups, 1);
}

TEST(BundleIdentifierCacheTest, ReadsTheBundlesPropertyList)
{
    test::TempDir d;
    d.write("Foo.app/Contents/Info.plist",
            "<?xml version=\"1.0\"?>\n<plist><dict>\n\t<key>CFBundleName</key>\n\t<string>Foo</string>\n"
            "\t<key>CFBundleIdentifier</key>\n\t<string>com.example.foo&amp;bar</string>\n</dict></plist>\n");
    d.write("Empty.app/Contents/Info.plist", "<plist><dict><key>CFBundleIdentifier</key><string></string></dict></plist>");
    BundleIdentifierCache cache;
    EXPECT_EQ(cache.identifier(d / "Foo.app"), "com.example.foo&bar");
    EXPECT_EQ(cache.identifier(d / "Empty.app"), std::nullopt);
    EXPECT_EQ(cache.identifier(d / "Missing.app"), std::nullopt);
    // A bundle installed after its first lookup keeps the first answer.
    d.write("Missing.app/Contents/Info.plist", "<key>CFBundleIdentifier</key><string>late</string>");
    EXPECT_EQ(cache.identifier(d / "Missing.app"), std::nullopt);
}

TEST(BundleIdentifierCacheTest, PropertyListShapes)
{
    using BundleInfo::identifierInPlist;
    EXPECT_EQ(identifierInPlist("<key>CFBundleIdentifier</key>  <string>a.b</string>"), "a.b");
    EXPECT_EQ(identifierInPlist("<key>CFBundleIdentifier</key><integer>1</integer>"), std::nullopt);
    EXPECT_EQ(identifierInPlist("<key>CFBundleIdentifier</key><string>unterminated"), std::nullopt);
    EXPECT_EQ(identifierInPlist("bplist00binary"), std::nullopt);
}

}  // namespace
}  // namespace lumetry

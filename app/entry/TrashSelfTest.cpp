/*
 * Builds a small folder tree in a scratch home and a file beside that home, then hands both to the
 * environment's trash function in one call. The results are read by position, the folder first and
 * the outside file second. A folder that was moved is checked in the Trash and erased again, and
 * the scratch root is removed whether or not the checks passed. The system environment pairs the
 * scratch home with the user's real data home, so the Trash used is the real one.
 */
#include "app/entry/TrashSelfTest.h"

#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>

#include "app/entry/SelfTestScratch.h"
#include "probe/AppDataFolder.h"
#include "probe/disk/FreedesktopTrash.h"
#include "probe/disk/Trasher.h"

namespace lumetry::TrashSelfTest {

namespace {

using namespace SelfTestScratch;
namespace fs = std::filesystem;

// A failed open and a failed write both leave the stream in a failed state, so one test at the end
// covers them. EIO stands in when errno is zero, to keep ec an error.
void writeFile(const std::string& path, const std::string& bytes, std::error_code& ec)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) ec = std::error_code(errno ? errno : EIO, std::generic_category());
}

}  // namespace

std::string randomUUID()
{
    unsigned char b[16];
    // A short read counts as a failure too; the fallback then refills all 16 bytes, keeping the
    // low 8 bits of each draw.
    if (::getrandom(b, sizeof b, 0) != static_cast<ssize_t>(sizeof b)) {
        std::random_device device;
        for (auto& byte : b) byte = static_cast<unsigned char>(device());
    }
    // Writes version 4 into the high half of byte 6, so 0xA7 becomes 0x47. The next line sets the
    // top two bits of byte 8 to 10, so 0xE5 becomes 0xA5.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    // 32 hex digits, 4 hyphens and the closing zero.
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

int run(const Environment& env)
{
    std::ostream& err = *env.err;
    const std::string root = env.temporaryFolder + "/qf-trash-test-" + env.uuid();
    const std::string home = root + "/home";
    const std::string old = home + "/Downloads/old-folder";
    const std::string outside = root + "/outside.txt";

    const int status = [&]() -> int {
        std::error_code ec;
        fs::create_directories(old, ec);
        if (!ec) writeFile(old + "/file.bin", std::string(4096, '\x01'), ec);
        if (!ec) fs::create_directories(old + "/sub/deeper", ec);
        // The link holds an absolute path into the folder, so it dangles once the folder has
        // moved. Move and erase therefore both meet a broken link.
        if (!ec) fs::create_symlink(old + "/file.bin", old + "/sub/link", ec);
        if (!ec) writeFile(outside, "keep", ec);
        if (ec) {
            err << "trash-test setup failed: " << ec.message() << "\n";
            return 1;
        }

        const auto results = env.trash(home, {TrashItem{old, 4096}, TrashItem{outside, 4}});
        // An empty result list becomes a failed outcome, so the check below reports it like a
        // failed move.
        const auto first = results.size() > 0 ? results[0].outcome : TrashResult::Outcome::failed("no result");
        if (first.kind != TrashResult::Outcome::Kind::moved || first.text.empty()) {
            err << "trash-test failed: the folder was not moved, " << first.description() << "\n";
            return 1;
        }
        // In the condition below each test guards the next: erase runs only after landedInTrash
        // has accepted the path, and the last exists proves that the erase took effect.
        const std::string& moved = first.text;
        // Only an entry verified to be our folder in a trash is deleted again.
        if (exists(old) || !exists(moved) || !landedInTrash(moved, "old-folder") || !FreedesktopTrash::erase(moved) ||
            exists(moved)) {
            err << "trash-test failed: the folder did not end up in the Trash\n";
            return 1;
        }
        // The size test keeps a missing second result from being read; it counts as not refused.
        const bool refused = results.size() > 1 && results[1].outcome.kind == TrashResult::Outcome::Kind::refused;
        if (!refused || !exists(outside)) {
            err << "trash-test failed: a path outside the home folder was not refused\n";
            return 1;
        }
        *env.out << "trash-test ok\n";
        return 0;
    }();
    removeScratch(root);
    return status;
}

Environment systemEnvironment(const std::string& userHome)
{
    Environment env;
    env.temporaryFolder = temporaryFolder();
    const std::string dataHome = AppDataFolder::applicationSupportFor(userHome);
    // The data home is captured by value because the function outlives this call. The home passed
    // in is the scratch one, and it is what makes the outside file a path to refuse.
    env.trash = [dataHome](const std::string& home, const std::vector<TrashItem>& items) {
        return Trasher(home, {}, FreedesktopTrash(dataHome, ::getuid())).trash(items);
    };
    env.uuid = randomUUID;
    env.out = &std::cout;
    env.err = &std::cerr;
    return env;
}

}  // namespace lumetry::TrashSelfTest

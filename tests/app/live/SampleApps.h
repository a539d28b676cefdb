#pragma once

// The shared index of installed apps (InstalledApps::current()) is made once a
// process, over the data folders and language the environment names at its
// first use; a test that points XDG_DATA_HOME or LANG elsewhere later is not
// seen. A program whose tests install sample apps registers this once, in one
// of its files:
//     const auto* const sampleApps = ::testing::AddGlobalTestEnvironment(new test::SampleApps);
// The index is then made before the first test, over a data home of its own
// and no other data folder, so a test installs an app there (SampleApp) and
// finds it whichever tests ran before it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "probe/linux/InstalledApps.h"

namespace lumetry::test {

class SampleApps : public ::testing::Environment {
public:
    // Entries are read in `locale` ("de_DE.UTF-8@euro"), else in the run's own.
    explicit SampleApps(std::optional<std::string> locale = std::nullopt) : locale_(std::move(locale)) {}

    // The applications folder of the data home the shared index reads.
    static std::string applications() { return root() + "/data/applications"; }

    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumetry-apps-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("couldn't make a scratch folder at " + pattern);
        root() = pattern;
        std::filesystem::create_directories(applications());
        std::filesystem::create_directories(root() + "/none");
        const std::optional<std::string> home = variable("XDG_DATA_HOME"), dirs = variable("XDG_DATA_DIRS"),
                                         language = variable("LC_ALL");
        ::setenv("XDG_DATA_HOME", (root() + "/data").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (root() + "/none").c_str(), 1);
        if (locale_) ::setenv("LC_ALL", locale_->c_str(), 1);
        InstalledApps::current();
        restore("XDG_DATA_HOME", home);
        restore("XDG_DATA_DIRS", dirs);
        restore("LC_ALL", language);
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(root(), ec);
    }

private:
    static std::string& root()
    {
        static std::string path;
        return path;
    }
    static std::optional<std::string> variable(const char* name)
    {
        if (const char* value = std::getenv(name)) return value;
        return std::nullopt;
    }
    static void restore(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

    std::optional<std::string> locale_;
};

// An app installed where the shared index reads, for as long as this lives;
// the index takes it in at its next refresh(). It goes again however the test
// ends, and the index is read again without it.
class SampleApp {
public:
    SampleApp(const std::string& id, const std::string& entry)
        : path_(SampleApps::applications() + "/" + id + ".desktop")
    {
        std::ofstream(path_) << entry;
    }
    ~SampleApp()
    {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
        InstalledApps::current()->refresh();
    }
    SampleApp(const SampleApp&) = delete;
    SampleApp& operator=(const SampleApp&) = delete;

    // The entry's file.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace lumetry::test

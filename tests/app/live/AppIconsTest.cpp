#include "app/live/AppIcons.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/kit/AppIconResolver.h"
#include "tests/app/live/WaitFor.h"

namespace lumetry {
namespace {

bool threadNamed(const std::string& name)
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm == name) return true;
    }
    return false;
}

// The process's resolver outlives the application, but its thread doesn't:
// a lookup left drawing while Qt goes away would crash the quit.
TEST(AppIcons, TheIconThreadEndsWithTheEventLoop)
{
    QObject context;
    bool answered = false;
    AppIcons::shared().icon(QStringLiteral("org.example.Nothing"), &context,
                            [&](const std::optional<QImage>&) { answered = true; });
    ASSERT_TRUE(waitFor([&] { return answered; }));
    ASSERT_TRUE(threadNamed("lumetry-appicon"));
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_FALSE(threadNamed("lumetry-appicon"));
}

}  // namespace
}  // namespace lumetry

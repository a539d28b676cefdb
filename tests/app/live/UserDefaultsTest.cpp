#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/live/AppearanceController.h"
#include "app/live/UserDefaults.h"

using namespace lumetry;

TEST(UserDefaults, BooleanFalseStaysApartFromTextFalseAcrossAFileReload)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Lumetry.json");
    {
        UserDefaults defaults(path);
        defaults.setValue("notify.cpu", false);
        defaults.setValue("notify.memory", QString("false"));
        defaults.setValue("notify.heat", true);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("\"notify.cpu\": false")) << text.constData();
    EXPECT_TRUE(text.contains("\"notify.memory\": \"false\"")) << text.constData();

    // A fresh store in another folder reading a copy proves the types come from the file.
    const QString copy = dir.filePath("copy.json");
    ASSERT_TRUE(QFile::copy(path, copy));
    UserDefaults reread(copy);
    EXPECT_TRUE(reread.isBoolFalse("notify.cpu"));
    EXPECT_FALSE(reread.isBoolFalse("notify.memory"));
    EXPECT_FALSE(reread.isBoolFalse("notify.heat"));
    EXPECT_FALSE(reread.isBoolFalse("notify.diskSpace"));
}

TEST(UserDefaults, AnUnreadableFileReadsAsEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Lumetry.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{not json");
    file.close();
    UserDefaults defaults(path);
    EXPECT_FALSE(defaults.value("appearancePreference").isValid());
}

struct StoredAppearance {
    QVariant stored;
    AppearancePreference expected;
};

TEST(AppearanceController, ReadsOnlyTheExactRawValues)
{
    const StoredAppearance cases[] = {
        {QVariant(), AppearancePreference::system},
        {QString("light"), AppearancePreference::light},
        {QString("dark"), AppearancePreference::dark},
        {QString("system"), AppearancePreference::system},
        {QString("Dark"), AppearancePreference::system},
        {QString(" dark"), AppearancePreference::system},
        {true, AppearancePreference::system},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        UserDefaults defaults(dir.filePath("d.json"));
        if (c.stored.isValid()) defaults.setValue(AppearanceController::key, c.stored);
        AppearanceController controller(defaults);
        EXPECT_EQ(controller.preference(), c.expected) << c.stored.toString().toStdString();
        // Nothing is written at creation: an odd stored text stays.
        EXPECT_EQ(defaults.value(AppearanceController::key), c.stored);
    }
}

TEST(AppearanceController, EveryAssignmentStoresAndNotifies)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("d.json"));
    defaults.setValue(AppearanceController::key, QString("Dark"));
    AppearanceController controller(defaults);
    int changes = 0;
    QObject::connect(&controller, &AppearanceController::preferenceChanged, [&] { ++changes; });

    controller.setPreference(AppearancePreference::light);
    EXPECT_EQ(defaults.value(AppearanceController::key).toString(), "light");
    controller.setPreference(AppearancePreference::light);
    EXPECT_EQ(changes, 2);

    UserDefaults reread(dir.filePath("d.json"));
    EXPECT_EQ(AppearanceController(reread).preference(), AppearancePreference::light);
}

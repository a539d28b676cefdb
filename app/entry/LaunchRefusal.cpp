#include "app/entry/LaunchRefusal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <ostream>

#include "app/kit/Theme.h"

namespace lumetry::LaunchRefusal {
namespace {

// The status a refusal ends with when the window can't be shown after all.
int& refusalStatus()
{
    static int status = 1;
    return status;
}

// While the QApplication of a refusal is made: Qt's own words about a display
// it can't open are no news after our line, and its fatal one would abort.
void onRefusalStartMessage(QtMsgType type, const QMessageLogContext&, const QString&)
{
    if (type == QtFatalMsg) std::_Exit(refusalStatus());
}

// The platform Qt runs on or will start: "-platform NAME" first, as Qt reads it.
QString qtPlatform(const std::vector<std::string>& args)
{
    if (QGuiApplication::instance()) return QGuiApplication::platformName();
    const auto given = std::find(args.begin(), args.end(), "-platform");
    if (given != args.end() && given + 1 != args.end()) return QString::fromStdString(*(given + 1));
    return qEnvironmentVariable("QT_QPA_PLATFORM");
}

}  // namespace

bool showsWindow(const std::vector<std::string>& arguments, const QString& platform, bool display)
{
    for (const char* flag : {"--capture", "--status"})
        if (std::find(arguments.begin(), arguments.end(), flag) != arguments.end()) return false;
    if (platform.startsWith(QLatin1String("offscreen")) || platform.startsWith(QLatin1String("minimal"))) return false;
    return display;
}

bool showsWindow(const std::vector<std::string>& arguments)
{
    return showsWindow(arguments, qtPlatform(arguments),
                       !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
}

std::unique_ptr<QMessageBox> window(const QString& sentence)
{
    auto box = std::make_unique<QMessageBox>();
    box->setWindowTitle(QStringLiteral("Lumetry"));
    box->setIcon(QMessageBox::Warning);
    // Paths and user names are the system's, never markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(sentence);
    QAbstractButton* quit = box->addButton(QStringLiteral("Quit"), QMessageBox::AcceptRole);
    box->setDefaultButton(qobject_cast<QPushButton*>(quit));
    box->setEscapeButton(quit);
    return box;
}

void show(const QString& sentence, int status)
{
    std::optional<QApplication> made;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // Refused before the application was made: one just for the window.
        static int argc = 1;
        static char name[] = "lumetry";
        static char* argv[] = {name, nullptr};
        refusalStatus() = status;
        const QtMessageHandler before = qInstallMessageHandler(onRefusalStartMessage);
        made.emplace(argc, argv);
        qInstallMessageHandler(before);
        QApplication::setApplicationName(QStringLiteral("Lumetry"));
        QGuiApplication::setDesktopFileName(QStringLiteral("lumetry"));
    }
    Theme::install(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    window(sentence)->exec();
}

int refuse(const QString& sentence, std::ostream& err, int status, bool withWindow)
{
    err << sentence.toStdString() << std::endl;
    if (withWindow) show(sentence, status);
    return status;
}

}  // namespace lumetry::LaunchRefusal

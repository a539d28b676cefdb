// The yardstick for the application's start: a bare Qt Widgets window, one
// label above a list of 40 rows, titled "Bare window". bench/desktop-start.sh
// launches it the way it launches the application and times both to the
// window on screen; what the application takes beyond it is its own start.
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Bare window");
    window.resize(1180, 726);
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new QLabel("A bare window"));
    auto* list = new QListWidget;
    for (int i = 1; i <= 40; ++i) list->addItem(QString("Row %1").arg(i));
    column->addWidget(list, 1);
    window.show();
    return app.exec();
}

// The floor for the scanner's start-up: a bare Qt Widgets program that shows
// one minimized window and ends, in the ordinary way of such a program.

#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.showMinimized();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}

#include "Application.h"
#include "Mainform.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    desktop::PrepareApplication(QStringLiteral("Korvane Birthdays"));
    natdesk::Mainform form;
    form.Load();
    // The program ends from the window's close handling, never from here.
    return QApplication::exec();
}

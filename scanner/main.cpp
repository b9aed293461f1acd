// Natwatch: at log-on, shows today's birthdays from Birthday.bdy one at a time.

#include "Application.h"
#include "Mainform.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    desktop::PrepareApplication(natwatch::Mainform::ProgramTitle());
    natwatch::Mainform form;
    form.Load(); // ends the program itself when there is nothing to show
    return app.exec();
}

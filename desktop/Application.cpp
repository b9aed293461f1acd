#include "Application.h"

#include "Fonts.h"
#include "MessageBox.h"
#include "ProgramIcon.h"

#include <QApplication>

namespace desktop {

void PrepareApplication(const QString& programTitle)
{
    setProgramTitle(programTitle);
    QApplication::setWindowIcon(ProgramIcon());
    // The programs end themselves; the toolkit must not quit when a window hides.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallFontSubstitutes();
}

} // namespace desktop

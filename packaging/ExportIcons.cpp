// kb_exporticons FOLDER: writes the program icon into FOLDER in the sizes the
// desktops ask for, laid out as an icon theme:
// FOLDER/<size>x<size>/apps/korvane-birthdays.png.
#include "ProgramIcon.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kb_exporticons FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        const QString file = dir + QStringLiteral("/korvane-birthdays.png");
        const QImage image = desktop::ProgramIconImage(size);
        if (image.size() != QSize(size, size) || !QDir().mkpath(dir) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "kb_exporticons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}

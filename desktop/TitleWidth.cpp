#include "TitleWidth.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QScreen>

#include <algorithm>

namespace desktop {

int FrameTitleWidth(const QString& title)
{
    if (title.isEmpty())
        return 0;
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    // The icon and up to three buttons, each about a title bar high, and the
    // frame's padding between them.
    const int button = metrics.height() + 8;
    const int width = metrics.horizontalAdvance(title) + 4 * button + 24;
    const QScreen* screen = QApplication::primaryScreen();
    return screen ? std::min(width, screen->availableGeometry().width()) : width;
}

} // namespace desktop

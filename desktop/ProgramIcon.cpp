/*
 * Draws the icon from a 16 x 16 character picture, enlarging it by whole steps so that each
 * character becomes a square block of one colour.
 */
#include "ProgramIcon.h"

#include <QPixmap>

namespace desktop {
namespace {

// One character a pixel; '.' is transparent.
constexpr const char* kPicture[16] = {
    "................", //
    ".......y........", //
    "......yry.......", //
    ".......y........", //
    ".......w........", //
    ".......w........", //
    ".......w........", //
    "...ffffffffff...", //
    "..fwfwfwfwfwff..", //
    "..mmmmmmmmmmmm..", //
    "..mmymmmmmmymm..", //
    "..ffffffffffff..", //
    "..mmmmmmmmmmmm..", //
    "..mmmmmmmmmmmm..", //
    ".ssssssssssssss.", //
    "................", //
};

QRgb colour(char c)
{
    switch (c) {
    case 'y': return qRgb(255, 255, 0);
    case 'r': return qRgb(255, 0, 0);
    case 'w': return qRgb(255, 255, 255);
    case 'f': return qRgb(255, 0, 255);
    case 'm': return qRgb(128, 0, 0);
    case 's': return qRgb(192, 192, 192);
    default: return qRgba(0, 0, 0, 0);
    }
}

} // namespace

QImage ProgramIconImage(int size)
{
    // Integer division rounds down to a whole scale: 40 gives 2 and so a 32 x 32 image, while 8
    // gives 0, raised to 1 for 16 x 16.
    const int scale = qMax(1, size / 16);
    QImage image(16 * scale, 16 * scale, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        // At scale 2, x = 6 and x = 7 both read column 3 of the picture.
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, colour(kPicture[y / scale][x / scale]));
    }
    return image;
}

QIcon ProgramIcon()
{
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(ProgramIconImage(16)));
    icon.addPixmap(QPixmap::fromImage(ProgramIconImage(32)));
    return icon;
}

} // namespace desktop

#pragma once

#include <QRect>

namespace desktop {

// Layouts are designed in twips; 15 twips make one logical pixel, so the
// toolkit scales them on high-DPI screens.
constexpr int Twips(int twips)
{
    return (twips * 2 + 15) / 30;
}

constexpr QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(Twips(left), Twips(top), Twips(width), Twips(height));
}

} // namespace desktop

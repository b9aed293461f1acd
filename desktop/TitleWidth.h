#pragma once

#include <QString>

namespace desktop {

// The client width in pixels at which a window's frame shows `title` whole:
// the title in a bold face of the application's font, with room for the
// frame's icon and buttons. The window manager draws the frame with a font of
// its own, so the room is generous; it never exceeds the screen's width.
int FrameTitleWidth(const QString& title);

} // namespace desktop

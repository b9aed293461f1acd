#pragma once

#include <QIcon>
#include <QImage>

namespace desktop {

// The program icon of both programs: a birthday cake with one candle, drawn in
// the 16 colours of the classic desktop palette.
QImage ProgramIconImage(int size); // 16 or a multiple of it
QIcon ProgramIcon();               // 16 x 16 and 32 x 32

} // namespace desktop

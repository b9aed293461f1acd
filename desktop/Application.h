#pragma once

#include <QString>

namespace desktop {

// What both programs do first: the program's title for untitled boxes, the
// icon on every window, the font substitutes. Call after QApplication exists.
void PrepareApplication(const QString& programTitle);

} // namespace desktop

#pragma once

#include <QFont>
#include <QString>

namespace desktop {

// The windows are designed for "MS Sans Serif", "Times New Roman", "Arial",
// "Century Gothic" and "Technical". Where a face is not installed it is mapped
// to an installed face of the same metrics (Liberation) or a plain sans-serif,
// so the layouts keep their fit.
void InstallFontSubstitutes();

QFont DesignFont(const QString& face, double points, bool bold = false, bool italic = false);

} // namespace desktop

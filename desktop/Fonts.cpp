#include "Fonts.h"

#include <QFont>
#include <QStringList>

namespace desktop {

void InstallFontSubstitutes()
{
    struct Mapping
    {
        const char* face;
        QStringList substitutes;
    };
    const Mapping mappings[] = {
        {"Arial", {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")}},
        {"Times New Roman", {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")}},
        {"MS Sans Serif", {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")}},
        {"Century Gothic", {QStringLiteral("URW Gothic"), QStringLiteral("DejaVu Sans")}},
        {"Technical", {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")}},
    };
    // The toolkit tries a face itself before its substitutes and passes over
    // a substitute that is not installed, so they are put in place without
    // asking which fonts there are: that would load the whole font database
    // at start-up, before the first text is ever measured or drawn.
    for (const Mapping& m : mappings)
        QFont::insertSubstitutions(QString::fromLatin1(m.face), m.substitutes);
}

QFont DesignFont(const QString& face, double points, bool bold, bool italic)
{
    QFont font(face);
    font.setPointSizeF(points);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    return font;
}

} // namespace desktop

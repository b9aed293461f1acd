#include "Fonts.h"

#include <QFontDatabase>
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
    const QStringList families = QFontDatabase::families();
    for (const Mapping& m : mappings) {
        const QString face = QString::fromLatin1(m.face);
        if (families.contains(face, Qt::CaseInsensitive))
            continue;
        QStringList installed;
        for (const QString& s : m.substitutes) {
            if (families.contains(s, Qt::CaseInsensitive))
                installed.append(s);
        }
        if (!installed.isEmpty())
            QFont::insertSubstitutions(face, installed);
    }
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

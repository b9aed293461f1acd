#include "text/SignClusters.h"

#include "Transliteration.h"

#include <QList>
#include <QTextBoundaryFinder>

namespace natport {
namespace {

bool HasForm(const QString& cluster)
{
    for (const char32_t cp : cp1252::nearestForm(cluster).toUcs4()) {
        if (!cp1252::holds(cp))
            return false;
    }
    return true;
}

} // namespace

UnheldSigns SettleUnheldSigns(const QString& text)
{
    UnheldSigns out;
    // Most text has a form throughout (in Latin letters at least): no sign
    // is looked at alone.
    if (cp1252::heldAsLatin1(text) || HasForm(text)) {
        out.text = text;
        return out;
    }
    QList<QString> clusters;
    QList<bool> unheld;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    for (qsizetype to = finder.toNextBoundary(); to > 0; to = finder.toNextBoundary()) {
        const QString cluster = text.mid(from, to - from);
        clusters.append(cluster);
        unheld.append(!cp1252::heldAsLatin1(cluster) && !HasForm(cluster));
        from = to;
    }
    auto isBlank = [&](qsizetype i) { return clusters[i].trimmed().isEmpty(); };
    // The signs at the start (and the end) that stand alone: a run of
    // unheld signs and blanks, ending at a blank before the rest.
    qsizetype first = 0;
    bool seen = false;
    for (qsizetype i = 0; i < clusters.size() && (unheld[i] || isBlank(i)); ++i) {
        seen = seen || unheld[i];
        if (seen && isBlank(i))
            first = i + 1;
    }
    qsizetype last = clusters.size();
    seen = false;
    for (qsizetype i = clusters.size() - 1; i >= first && (unheld[i] || isBlank(i)); --i) {
        seen = seen || unheld[i];
        if (seen && isBlank(i))
            last = i;
    }
    bool rest = false;
    for (qsizetype i = first; i < last; ++i)
        rest = rest || (!isBlank(i) && !unheld[i]);
    if (!rest) {
        first = 0;
        last = clusters.size();
    }
    for (qsizetype i = 0; i < clusters.size(); ++i) {
        const bool inside = i >= first && i < last;
        if (!unheld[i]) {
            // Blanks that stood between a sign left out and the rest go too.
            if (inside || !isBlank(i))
                out.text += clusters[i];
        } else if (inside) {
            out.text += u'?';
            ++out.replaced;
        } else {
            ++out.leftOut;
        }
    }
    return out;
}

} // namespace natport

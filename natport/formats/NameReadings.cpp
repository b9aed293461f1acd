/*
 * Replaces a name that has characters outside cp1252 with the Latin form of its reading. The first
 * and the last name go through the same checks separately, so one may change while the other
 * stays. The entry is altered only once every check has passed.
 */
#include "formats/NameReadings.h"

#include "Cp1252.h"
#include "Transliteration.h"

#include "formats/ImportReport.h"
#include "formats/ImportedEntry.h"
#include "text/MessageText.h"
#include "text/TextForm.h"

namespace natport {
namespace {

bool HeldByDataFile(const QString& text)
{
    // Composed first, so that a letter with a separate accent counts as one character: "e" and
    // U+0301 become "é", which cp1252 holds.
    const QString composed = text.normalized(QString::NormalizationForm_C);
    for (const char32_t c : composed.toUcs4()) {
        if (!cp1252::holds(c))
            return false;
    }
    return true;
}

void Prefer(const ImportedEntry& entry, const QString& what, QString& name, const QString& reading,
            ImportReport& report)
{
    const QString given = reading.simplified();
    if (given.isEmpty() || name.trimmed().isEmpty() || HeldByDataFile(name))
        return;
    const QString composed = given.normalized(QString::NormalizationForm_C);
    // Converted there and back to see the text as it would be stored. A reading "Ann?" passes the
    // count below, with one "?" on both sides.
    const QString latin = UnpaddedField(cp1252::toUnicode(cp1252::fromUnicode(composed)));
    // A "?" that the reading did not hold: it has no Latin form either.
    if (latin.count(u'?') > composed.count(u'?') || latin.isEmpty())
        return;
    // Reported before the assignment, while `name` still has the old text to quote.
    report.note(QStringLiteral("%1: the %2 \"%3\" is stored as \"%4\", from its reading \"%5\"")
                    .arg(entry.source, what, QuotedValue(name.trimmed()), QuotedValue(latin),
                         QuotedValue(given)));
    name = latin;
}

} // namespace

void PreferReadings(ImportedEntry& entry, const QString& firstReading, const QString& lastReading,
                    ImportReport& report)
{
    Prefer(entry, QStringLiteral("first name"), entry.firstName, firstReading, report);
    Prefer(entry, QStringLiteral("last name"), entry.lastName, lastReading, report);
}

} // namespace natport

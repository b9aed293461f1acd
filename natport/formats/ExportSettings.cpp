/*
 * Words the label that names an entry in export notes, and picks out birth years that are not in
 * the future.
 */
#include "ExportSettings.h"

#include "BirthdayDates.h"
#include "OneLine.h"
#include "TextForm.h"

namespace natport {

QString EntryNoteLabel(qsizetype number, const BirthdayRecord& record)
{
    const QString name = OneLine(FullName(record));
    return name.isEmpty() ? QStringLiteral("entry %1").arg(number)
                          : QStringLiteral("entry %1 (%2)").arg(number).arg(name);
}

std::optional<int> PastBirthYear(const BirthdayRecord& record, QDate today)
{
    const std::optional<int> year = KnownBirthYear(record);
    // The current year itself still counts as past.
    if (!year || *year > today.year())
        return std::nullopt;
    return year;
}

} // namespace natport

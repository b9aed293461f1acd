/*
 * Words notes about entries from their number and their name flattened to one line.
 */
#include "text/EntryLabel.h"

#include "FieldText.h"

#include "text/TextForm.h"

namespace natport {

QString EntryNoteLabel(qsizetype number, const BirthdayRecord& record)
{
    const QString name = fieldtext::OneLineText(FullName(record));
    // The name goes in last, so a "%1" inside it is not filled.
    return name.isEmpty() ? QStringLiteral("entry %1").arg(number)
                          : QStringLiteral("entry %1 (%2)").arg(number).arg(name);
}

bool IsLeftOutForNoName(qsizetype number, const BirthdayRecord& record, QStringList& notes)
{
    // A name of nothing but spaces counts as none.
    if (!fieldtext::OneLineText(FullName(record)).trimmed().isEmpty())
        return false;
    notes.append(QStringLiteral("entry %1: it has no name; it is left out").arg(number));
    return true;
}

} // namespace natport

#include "text/EntryLabel.h"

#include "FieldText.h"

#include "text/TextForm.h"

namespace natport {

QString EntryNoteLabel(qsizetype number, const BirthdayRecord& record)
{
    const QString name = fieldtext::OneLineText(FullName(record));
    return name.isEmpty() ? QStringLiteral("entry %1").arg(number)
                          : QStringLiteral("entry %1 (%2)").arg(number).arg(name);
}

} // namespace natport

#pragma once

#include "BirthdayRecord.h"
#include "EntryWriter.h"
#include "ImportedEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace natport {

// One vCard 3.0 per entry: N, FN, BDAY, TEL;TYPE=HOME, TEL;TYPE=WORK and
// EMAIL;TYPE=INTERNET, empty texts left out. BDAY is YYYY-MM-DD when the year
// is known and --MMDD otherwise. An entry whose day and month are no calendar
// day gets no BDAY; `notes` says so, and says when a year is not written.
QByteArray EntriesAsVCards(const QList<BirthdayRecord>& records, QStringList& notes);

// The same cards one at a time.
class VCardWriter final : public EntryWriter
{
public:
    QByteArray entry(qint32 number, const BirthdayRecord& record, QStringList& notes) override;
};

// Reads the entries of a vCard file (version 3.0, and what 2.1 and 4.0 cards
// share with it). The name comes from N, or from FN split at its last blank
// when N is empty; the birthday from BDAY (YYYY-MM-DD, YYYYMMDD, --MMDD,
// --MM-DD, a time after the date ignored); telephones of type HOME and WORK
// go to their fields, others fill a field left empty. A card without a name
// or without a birthday it can read is skipped with a note. False, with
// `error`, when the text is no vCard file.
bool ReadVCardEntries(const QString& text, ImportReading& reading, QString& error);

// A vCard date (see above) as day, month and year (0 when not given); false
// when it is none of those forms or names no day of the calendar.
bool ReadVCardDate(const QString& value, double& day, double& month, double& year);

} // namespace natport

#pragma once

#include "BirthdayRecord.h"
#include "EntryWriter.h"
#include "ImportedEntry.h"
#include "VCardImport.h"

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

} // namespace natport

#pragma once

#include "BirthdayRecord.h"
#include "EntryWriter.h"
#include "ImportedEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace natport {

// The columns of the CSV form, in order, as its header row names them.
QStringList CsvColumns();

// Every entry as one CSV record after a header row: its number, the trimmed
// texts and the three numbers as plain numbers. UTF-8, CR LF line ends.
QByteArray EntriesAsCsv(const QList<BirthdayRecord>& records);

// The same text one record at a time, the header row first.
class CsvWriter final : public EntryWriter
{
public:
    QByteArray begin() override;
    QByteArray entry(qint32 number, const BirthdayRecord& record, QStringList& notes) override;
};

// Reads entries from CSV text whose first record is a header row. Columns
// are found by their names (case, blanks, hyphens and underscores do not
// matter: "First name" is FirstName); FirstName, LastName, Day and Month must
// be there, the others may be missing, Number is not read and unknown
// columns are left aside with a note. A row whose Day or Month is empty or
// not a number is skipped with a note, as is a row without a name. False, with
// `error`, when the text is no CSV or its header lacks a column that must be
// there.
bool ReadCsvEntries(const QString& text, ImportReading& reading, QString& error);

} // namespace natport

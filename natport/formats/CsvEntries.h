#pragma once

#include "BirthdayRecord.h"
#include "formats/CsvImport.h"
#include "formats/EntryWriter.h"
#include "formats/ImportedEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace natport {

// The columns of the CSV form, in order, as its header row names them.
QStringList CsvColumns();

// Every entry as one CSV record after a header row, one record at a time:
// its number, the trimmed texts and the three numbers as plain numbers.
// UTF-8, CR LF line ends.
class CsvWriter final : public EntryWriter
{
public:
    QByteArray begin() override;
    QByteArray entry(qint32 number, const BirthdayRecord& record, QStringList& notes) override;
};

} // namespace natport

// CSV files as natport imports them, in each layout it knows. An input that
// starts with a line "#columns MAP" is read with MAP as the --columns option.

#include "FuzzCheck.h"
#include "FuzzTarget.h"
#include "ImportChecks.h"

#include "formats/Csv.h"
#include "formats/CsvColumnsHint.h"
#include "formats/CsvImport.h"
#include "formats/CsvLayouts.h"
#include "formats/ImportFormats.h"
#include "formats/ImportInput.h"
#include "text/InputText.h"

#include <QBuffer>

namespace {

struct Row
{
    QStringList fields;
};

// The records of an input as import reads them: its lines from ImportInput,
// the records from CsvRecords, each field as UTF-8. False, with `error`, at
// the first record that cannot be read.
bool ReadRows(const QByteArray& bytes, QList<Row>& rows, QString& error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    natport::ImportInput input(buffer);
    natport::CsvRecords records(
        [&input](QByteArray& line, QByteArray& end, bool& cut) {
            if (!input.nextLine(line))
                return false;
            end = input.lineEnd();
            cut = input.lineCut();
            return true;
        },
        ',');
    rows.clear();
    natport::CsvRawRecord record;
    while (true) {
        switch (records.next(record, error)) {
        case natport::CsvRecords::Got::Record: {
            Row row;
            for (const QByteArray& f : std::as_const(record.fields))
                row.fields.append(natport::Utf8Text(f));
            rows.append(row);
            continue;
        }
        case natport::CsvRecords::Got::End: error = input.error(); return !input.failed();
        case natport::CsvRecords::Got::Damaged:
        case natport::CsvRecords::Got::Failed: return false;
        }
    }
}

// Rows parsed, written again and parsed again are the same rows. A row of one
// empty field is written as an empty line, which is no record.
void RoundTrip(const QList<Row>& rows)
{
    QByteArray written;
    QList<QStringList> kept;
    for (const Row& row : rows) {
        if (row.fields.size() == 1 && row.fields[0].isEmpty())
            continue;
        written += natport::CsvRecord(row.fields);
        kept.append(row.fields);
    }
    QList<Row> again;
    QString error;
    // A field may start with U+FEFF: behind a byte order mark, which the
    // reading takes off, the first one stays in its field.
    FUZZ_CHECK(ReadRows("\xEF\xBB\xBF" + written, again, error));
    FUZZ_CHECK(again.size() == kept.size());
    for (qsizetype i = 0; i < again.size(); ++i)
        FUZZ_CHECK(again[i].fields == kept[i]);
}

void Import(const QByteArray& bytes, const natport::CsvColumnMap& map)
{
    natport::ImportOptions options;
    options.columns = map;
    natport::ImportReading reading;
    QString error;
    if (!natport::ReadImport(QStringLiteral("csv"), bytes, options, reading, error)) {
        FUZZ_CHECK(!error.isEmpty());
        return;
    }
    CheckImported(reading);
}

// The --columns option suggested for a header row, when it is whole (no
// template, nothing left for the user), is one natport takes, and reads the
// header with it.
void SuggestedOptionIsTaken(const QList<Row>& rows)
{
    if (rows.isEmpty())
        return;
    QList<QStringList> sample;
    for (qsizetype i = 1; i < rows.size() && i <= 200; ++i)
        sample.append(rows[i].fields);
    const natport::CsvColumnsHint hint = natport::ColumnsHintFor(rows[0].fields, sample);
    FUZZ_CHECK(!hint.option.isEmpty() || hint.guesses.isEmpty());
    if (hint.option.isEmpty() || hint.isTemplate || hint.option.contains(u"=COLUMN"))
        return;
    const QString opening = QStringLiteral("--columns \"");
    FUZZ_CHECK(hint.option.startsWith(opening) && hint.option.endsWith(u'"'));
    natport::CsvColumnMap map;
    QString error;
    FUZZ_CHECK(natport::ParseCsvColumnMap(hint.option.mid(opening.size()).chopped(1), map, error));
    natport::CsvLayout layout;
    QStringList header;
    for (const QString& name : rows[0].fields)
        header.append(name.trimmed());
    FUZZ_CHECK(natport::FindCsvLayout(header, map, layout, error));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    natport::CsvColumnMap map;
    if (bytes.startsWith("#columns ")) {
        const qsizetype end = bytes.indexOf('\n');
        const QByteArray option = bytes.mid(9, end < 0 ? -1 : end - 9).trimmed();
        bytes = end < 0 ? QByteArray() : bytes.mid(end + 1);
        QString error;
        if (!natport::ParseCsvColumnMap(QString::fromUtf8(option), map, error)) {
            FUZZ_CHECK(!error.isEmpty());
            map.clear();
        }
    }
    Import(bytes, map);

    const QString text = QString::fromUtf8(bytes);
    const QChar separator = natport::SniffedCsvSeparator(text);
    FUZZ_CHECK(separator == u',' || separator == u';' || separator == u'\t');
    QList<Row> rows;
    QString error;
    if (ReadRows(bytes, rows, error)) {
        RoundTrip(rows);
        SuggestedOptionIsTaken(rows);
    } else
        FUZZ_CHECK(!error.isEmpty());
    return 0;
}

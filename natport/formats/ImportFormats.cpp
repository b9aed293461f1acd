/*
 * Looks up an import reader by format name in a fixed table and drives it over bytes held in
 * memory, gathering entries, notes and counts. The reader hands over one entry per call and tells
 * the shared report what it skipped or could not read; the totals are taken from that report once
 * the input ends.
 */
#include "formats/ImportFormats.h"

#include "formats/CsvImport.h"
#include "formats/LdifImport.h"
#include "formats/VCardImport.h"

#include <QBuffer>

#include <array>

namespace natport {
namespace {

struct ImportFormat
{
    const char16_t* name;
    std::unique_ptr<EntryReader> (*make)(ImportInput& input, const ImportOptions& options,
                                         ImportReport& report);
};

// Listing and lookup both use this table, so one row adds a format. The array size must match the
// rows: a spare element would have a null name.
constexpr std::array<ImportFormat, 3> kImportFormats = {{
    {u"vcf", MakeVCardReader},
    {u"csv", MakeCsvReader},
    {u"ldif", MakeLdifReader},
}};

const ImportFormat* Find(const QString& name)
{
    for (const ImportFormat& f : kImportFormats) {
        if (name == QStringView(f.name))
            return &f;
    }
    return nullptr;
}

} // namespace

QStringList ImportFormatNames()
{
    QStringList names;
    for (const ImportFormat& f : kImportFormats)
        names.append(QString::fromUtf16(f.name));
    return names;
}

std::unique_ptr<EntryReader> MakeImportReader(const QString& format, ImportInput& input,
                                              const ImportOptions& options, ImportReport& report)
{
    const ImportFormat* f = Find(format);
    return f ? f->make(input, options, report) : nullptr;
}

bool ReadImport(const QString& format, const QByteArray& bytes, const ImportOptions& options,
                ImportReading& reading, QString& error)
{
    reading = ImportReading();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ImportInput input(buffer);
    ImportOptions chosen = options;
    // This comes before the reader is made, because the reader is given the changed options.
    if (input.readAs(chosen.encoding))
        chosen.encoding = QStringLiteral("UTF-8");
    ImportReport report([&](const QString& line) { reading.notes.append(line); });
    const std::unique_ptr<EntryReader> reader = MakeImportReader(format, input, chosen, report);
    if (!reader) {
        error = QStringLiteral("natport does not import \"%1\"").arg(format);
        return false;
    }
    ImportedEntry entry;
    while (true) {
        switch (reader->next(entry)) {
        case EntryReader::Step::Entry: reading.entries.append(entry); continue;
        // Entries and notes gathered before the failure stay in the result, but its counts are not
        // filled in.
        case EntryReader::Step::Failed: error = reader->error(); return false;
        case EntryReader::Step::End: break;
        }
        // The break under End leaves only the switch; this one ends the loop.
        break;
    }
    // Nothing at all could be read: no input of that format.
    if (reading.entries.isEmpty() && report.skipped() == 0 && report.damagedCount() > 0) {
        error = report.firstDamage();
        return false;
    }
    // Damaged items count in both totals: 2 skipped and 3 damaged give skipped 5 and damaged 3.
    reading.skipped = report.skipped() + report.damagedCount();
    reading.damaged = report.damagedCount();
    reading.spoiled = report.spoiledCount();
    if (report.windows1252Count() > 0)
        reading.notes.append(Windows1252Note(QStringLiteral("the input"), report));
    return true;
}

QString Windows1252Note(const QString& inputName, const ImportReport& report)
{
    const int n = report.windows1252Count();
    // One arg() call fills in all four texts, so a "%2" inside the input name stays as it is.
    return QStringLiteral("%1: %2 not UTF-8 text; %3 read as Windows-1252, the first on %4 "
                          "(--encoding chooses another character set)")
        .arg(inputName,
             n == 1 ? QStringLiteral("1 value is") : QStringLiteral("%1 values are").arg(n),
             n == 1 ? QStringLiteral("it is") : QStringLiteral("they are"),
             report.firstWindows1252());
}

} // namespace natport

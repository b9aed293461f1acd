#include "ImportFormats.h"

#include "CsvImport.h"
#include "InputText.h"
#include "VCardImport.h"
#include "formats/LdifImport.h"

#include <array>

namespace natport {
namespace {

bool ReadVcf(const InputBytes& input, const ImportOptions&, ImportReading& reading, QString& error)
{
    return ReadVCardInput(input, reading, error);
}

bool ReadCsv(const InputBytes& input, const ImportOptions& options, ImportReading& reading,
             QString& error)
{
    return ReadCsvInput(input, options.columns, reading, error);
}

bool ReadLdif(const InputBytes& input, const ImportOptions&, ImportReading& reading, QString& error)
{
    return ReadLdifInput(input, reading, error);
}

struct ImportFormat
{
    const char16_t* name;
    bool (*read)(const InputBytes& input, const ImportOptions& options, ImportReading& reading,
                 QString& error);
};

constexpr std::array<ImportFormat, 3> kImportFormats = {{
    {u"vcf", ReadVcf},
    {u"csv", ReadCsv},
    {u"ldif", ReadLdif},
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

bool IsImportFormat(const QString& name)
{
    return Find(name) != nullptr;
}

bool ReadImport(const QString& format, const QByteArray& bytes, const ImportOptions& options,
                ImportReading& reading, QString& error)
{
    const ImportFormat* f = Find(format);
    if (!f) {
        error = QStringLiteral("natport does not import \"%1\"").arg(format);
        return false;
    }
    return f->read(PreparedInput(bytes, options.encoding), options, reading, error);
}

QList<BirthdayRecord> FittedRecords(ImportReading& reading)
{
    QList<BirthdayRecord> records;
    for (const ImportedEntry& e : reading.entries)
        records.append(FitImported(e, reading.notes));
    return records;
}

QString Windows1252Note(const QString& inputName)
{
    return QStringLiteral("%1 is not UTF-8 text; it is read as Windows-1252 (--encoding chooses "
                          "another character set)")
        .arg(inputName);
}

} // namespace natport

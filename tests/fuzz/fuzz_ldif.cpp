// LDIF address books as natport imports them.

#include "FuzzCheck.h"
#include "FuzzTarget.h"

#include "BirthdayRecord.h"
#include "formats/ImportFormats.h"

#include <QDate>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    natport::ImportReading reading;
    QString error;
    if (!natport::ReadImport(QStringLiteral("ldif"), bytes, {}, reading, error)) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    for (const natport::ImportedEntry& e : reading.entries) {
        FUZZ_CHECK(QDate(e.year == 0 ? 2000 : static_cast<int>(e.year), static_cast<int>(e.month),
                         static_cast<int>(e.day))
                       .isValid());
        FUZZ_CHECK(!e.firstName.isEmpty() || !e.lastName.isEmpty());
    }
    for (const BirthdayRecord& r : natport::FittedRecords(reading))
        FUZZ_CHECK(r.encode().size() == RecordLength);
    return 0;
}

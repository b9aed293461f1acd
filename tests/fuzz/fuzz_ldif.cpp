// LDIF address books as natport imports them.

#include "FuzzCheck.h"
#include "FuzzTarget.h"
#include "ImportChecks.h"
#include "JoinChecks.h"

#include "formats/ImportFormats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // CheckJoinedCards gets the raw bytes before the plain import, so it also runs on input that
    // ReadImport goes on to refuse.
    joinchecks::CheckJoinedCards(QStringLiteral("ldif"), bytes);
    natport::ImportReading reading;
    QString error;
    if (!natport::ReadImport(QStringLiteral("ldif"), bytes, {}, reading, error)) {
        // A refusal is an accepted outcome, but only with a message.
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    CheckImported(reading);
    return 0;
}

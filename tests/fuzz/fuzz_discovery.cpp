// What natport reads while it finds the user's collections: a server's
// answer about principals, home sets and collections; the body of a
// refusal; the file of collections kept for a data file, read, written and
// read back.

#include "FuzzCheck.h"
#include "FuzzTarget.h"

#include "dav/DavListing.h"
#include "dav/DavProperties.h"
#include "dav/DavRefusal.h"
#include "dav/KeptCollections.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    QList<natport::DavFound> found;
    QString error;
    if (natport::ReadDavProperties(bytes, found, error)) {
        FUZZ_CHECK(error.isEmpty());
        for (const natport::DavFound& f : found) {
            // Nothing that could reach a request or a message garbled.
            FUZZ_CHECK(!f.href.isEmpty() && !natport::HoldsControlCharacters(f.href));
            FUZZ_CHECK(f.principal.size() <= 100 && f.calendarHomes.size() <= 100 &&
                       f.addressBookHomes.size() <= 100);
            FUZZ_CHECK(f.displayName.size() <= 8 * 1024);
        }
    } else {
        FUZZ_CHECK(!error.isEmpty() && found.isEmpty());
    }

    // What a refusal says goes into a message: one line.
    const QString said = natport::RefusalText(bytes);
    FUZZ_CHECK(!said.contains(u'\n') && !said.contains(u'\r') && !said.contains(QChar(0x1b)));

    natport::KeptSettings kept;
    if (natport::ReadKeptSettings(bytes, kept, error)) {
        FUZZ_CHECK(!kept.collections.isEmpty() && !kept.dataFile.isEmpty());
        natport::KeptSettings again;
        FUZZ_CHECK(natport::ReadKeptSettings(natport::KeptSettingsText(kept), again, error));
        FUZZ_CHECK(again == kept);
    }
    return 0;
}

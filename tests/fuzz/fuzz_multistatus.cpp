// A server's multistatus answer, and the address data in it as natport's
// import from a server reads it.

#include "FuzzCheck.h"
#include "FuzzTarget.h"

#include "dav/DavListing.h"
#include "dav/DavUrl.h"
#include "formats/ImportFormats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QList<natport::DavResource> resources;
    QString error;
    if (!natport::ParseMultistatus(bytes, resources, error)) {
        FUZZ_CHECK(!error.isEmpty());
        FUZZ_CHECK(resources.isEmpty());
        return 0;
    }
    for (const natport::DavResource& r : resources) {
        natport::ResourceName(r.href);
        if (r.data.isEmpty())
            continue;
        natport::ImportReading reading;
        QString importError;
        if (!natport::ReadImport(QStringLiteral("vcf"), r.data.toUtf8(), {}, reading, importError))
            FUZZ_CHECK(!importError.isEmpty());
    }
    for (const QByteArray& line : bytes.split('\n'))
        natport::StatusOfLine(QString::fromUtf8(line));
    return 0;
}

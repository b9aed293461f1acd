// A server's multistatus answer, read in one piece and as it arrives in
// pieces; the members' address data as natport's import from a server reads
// it; the publish state kept for them written and read back.

#include "FuzzCheck.h"
#include "FuzzTarget.h"
#include "ImportChecks.h"

#include "dav/DavListing.h"
#include "dav/DavUrl.h"
#include "dav/PublishState.h"
#include "formats/ImportFormats.h"

namespace {

struct Outcome
{
    bool ok = false;
    QList<natport::DavResource> resources;
};

// The answer in pieces of 1 to 23 bytes, their sizes drawn from `seed`; in
// one piece when `seed` is 0.
Outcome Read(QByteArrayView bytes, const natport::MultistatusLimits& limits, quint32 seed)
{
    Outcome o;
    natport::MultistatusReader reader(limits, [&o](natport::DavResource& r) {
        o.resources.append(r);
        return QString();
    });
    bool ok = true;
    quint32 state = seed;
    for (qsizetype at = 0; ok && at < bytes.size();) {
        state = state * 1103515245u + 12345u;
        const qsizetype piece =
            seed == 0 ? bytes.size() : qMin<qsizetype>(1 + (state >> 16) % 23, bytes.size() - at);
        ok = reader.take(bytes.sliced(at, piece));
        at += piece;
    }
    o.ok = ok && reader.finish();
    if (!o.ok)
        FUZZ_CHECK(!reader.error().isEmpty());
    return o;
}

bool Same(const natport::DavResource& a, const natport::DavResource& b)
{
    return a.href == b.href && a.etag == b.etag && a.collection == b.collection &&
           a.calendar == b.calendar && a.addressBook == b.addressBook && a.data == b.data &&
           a.status == b.status && a.refused == b.refused;
}

void CheckMember(const natport::DavResource& r)
{
    // What natport puts into a request or a file holds no control character.
    if (r.refused.isEmpty())
        FUZZ_CHECK(!natport::HoldsControlCharacters(r.href) &&
                   !natport::HoldsControlCharacters(r.etag));
    else
        FUZZ_CHECK(r.data.isEmpty());
    natport::ResourceName(r.href);
    if (r.data.isEmpty())
        return;
    natport::ImportReading reading;
    QString error;
    if (natport::ReadImport(QStringLiteral("vcf"), r.data.toUtf8(), {}, reading, error))
        CheckImported(reading);
    else
        FUZZ_CHECK(!error.isEmpty());
}

// The state written as text reads back the same.
void StateRoundTrip(const QList<natport::DavResource>& resources)
{
    natport::PublishState state;
    state.known = true;
    for (const natport::DavResource& r : resources) {
        const QString name = natport::ResourceName(r.href);
        if (name.isEmpty())
            continue;
        natport::StateItem item;
        item.name = name;
        item.etag = r.etag;
        item.fingerprint = r.data.toUtf8().left(64);
        item.uid = r.href;
        state.items.append(item);
        state.members.insert(name, r.etag);
        state.syncToken = r.etag;
        state.settled = "s" + r.etag.toHex();
        state.said.append(r.data);
    }
    const QByteArray text = natport::PublishStateText(state);
    const natport::PublishState back = natport::ReadPublishState(text);
    FUZZ_CHECK(back.known && natport::PublishStateText(back) == text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Outcome whole = Read(bytes, natport::MultistatusLimits(), 0);
    const bool ok = whole.ok;
    const QList<natport::DavResource>& resources = whole.resources;

    // However the answer arrives, it reads the same as in one piece.
    const Outcome pieces = Read(bytes, natport::MultistatusLimits(), static_cast<quint32>(size));
    FUZZ_CHECK(pieces.ok == ok);
    if (ok) {
        FUZZ_CHECK(pieces.resources.size() == resources.size());
        for (qsizetype i = 0; i < resources.size(); ++i)
            FUZZ_CHECK(Same(pieces.resources[i], resources[i]));
    }

    // Small bounds are kept.
    natport::MultistatusLimits small;
    small.itemBytes = 40;
    small.members = 3;
    const Outcome bounded = Read(bytes, small, 0);
    if (bounded.ok)
        FUZZ_CHECK(bounded.resources.size() <= small.members);
    for (const natport::DavResource& r : bounded.resources)
        FUZZ_CHECK(r.data.toUtf8().size() <= small.itemBytes);

    for (const natport::DavResource& r : resources)
        CheckMember(r);
    StateRoundTrip(resources);
    for (const QByteArray& line : bytes.toByteArray().split('\n'))
        natport::StatusOfLine(QString::fromUtf8(line));
    return 0;
}

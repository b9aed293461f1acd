#include "commands/Commands.h"

#include "DataFileHold.h"
#include "console/ExitStatus.h"
#include "dav/DavSession.h"

#include <QBuffer>

namespace natport {
namespace {

// Every card that has a birthday at all; the import reads each BDAY itself.
const QByteArray kCardsQuery = R"(<?xml version="1.0" encoding="utf-8"?>
<C:addressbook-query xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">
<D:prop><D:getetag/><C:address-data/></D:prop>
<C:filter><C:prop-filter name="BDAY"/></C:filter>
</C:addressbook-query>
)";

QString HeldMessage(const QString& dataFile)
{
    return QStringLiteral("%1 is in use by the editor (Natdesk) or another import; nothing "
                          "imported. Close the editor and import again.")
        .arg(dataFile);
}

// The cards, read as a vCard file is: the same checks, notes, duplicates
// and the one replace of the data file. Its messages name the collection.
int ImportCards(const Invocation& invocation, Console& console, const QByteArray& cards,
                const QString& sourceName)
{
    Invocation fromText = invocation;
    fromText.url.clear();
    fromText.input = QStringLiteral("-");
    fromText.format = QStringLiteral("vcf");
    QBuffer in;
    in.setData(cards);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    Console inner(&in, out, err, console.clock(), console.calls());
    const int status = RunImport(fromText, inner);
    console.write(out.data());
    for (QString line : QString::fromUtf8(err.data()).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u"natport: "))
            line.remove(0, 9);
        console.message(line.replace(QStringLiteral("standard input"), sourceName));
    }
    return status;
}

} // namespace

int RunImportFromServer(const Invocation& invocation, Console& console)
{
    // Refused before anything is fetched; the import itself checks again.
    if (DataFileIsHeld(invocation.dataFile, console.calls())) {
        console.message(HeldMessage(invocation.dataFile));
        return FileHeld;
    }
    DavSession session;
    CollectionKind kind = CollectionKind::Calendar;
    if (const int status = session.openCollection(invocation.url, invocation.user, console, kind))
        return status;
    if (kind != CollectionKind::AddressBook) {
        console.message(QStringLiteral("%1 is a calendar; import --from reads an address book")
                            .arg(session.target.shown()));
        return ServerFailure;
    }
    const DavReply reply = session.client->runOne({"REPORT",
                                                   session.target.url,
                                                   kCardsQuery,
                                                   "application/xml; charset=utf-8",
                                                   {{"Depth", "1"}}});
    if (reply.status != 207) {
        console.message(session.problem(reply, session.target.url));
        return ServerFailure;
    }
    QList<DavResource> found;
    QString error;
    if (!ParseMultistatus(reply.body, found, error)) {
        console.message(QStringLiteral("the server's cards of %1 are not valid WebDAV XML (%2)")
                            .arg(session.target.shown(), error));
        return ServerFailure;
    }
    QByteArray cards;
    qsizetype count = 0;
    for (const DavResource& r : found) {
        if (r.collection || r.data.trimmed().isEmpty())
            continue;
        QByteArray card = r.data.toUtf8();
        if (!card.endsWith('\n'))
            card += "\r\n";
        cards += card;
        ++count;
    }
    console.message(QStringLiteral("%1 card%2 read from %3")
                        .arg(count)
                        .arg(count == 1 ? QString() : QStringLiteral("s"), session.target.shown()));
    return ImportCards(invocation, console, cards, session.target.shown());
}

} // namespace natport

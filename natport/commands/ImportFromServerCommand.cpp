#include "commands/ImportRun.h"

#include "DataFileHold.h"
#include "console/ExitStatus.h"
#include "dav/DavSession.h"
#include "formats/VCard.h"
#include "text/MessageText.h"

#include <QTemporaryFile>

namespace natport {
namespace {

const QByteArray kQueryStart = R"(<?xml version="1.0" encoding="utf-8"?>
<C:addressbook-query xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">
<D:prop><D:getetag/><C:address-data/></D:prop>
)";

// Every card that has a birthday at all; the import reads each BDAY itself.
const QByteArray kCardsQuery =
    kQueryStart + "<C:filter><C:prop-filter name=\"BDAY\"/></C:filter>\n</C:addressbook-query>\n";
// Every card, for a server that refuses the filter.
const QByteArray kAllCardsQuery = kQueryStart + "</C:addressbook-query>\n";

const QByteArray kListingQuery = R"(<?xml version="1.0" encoding="utf-8"?>
<propfind xmlns="DAV:"><prop><resourcetype/><getetag/></prop></propfind>
)";

// Cards asked for by href, this many in one addressbook-multiget.
constexpr qsizetype kMultigetBatch = 100;
// Cards left out beyond this many are counted, not each named.
constexpr qsizetype kLeftOutNamed = 20;

// The cards of the answers, checked one by one as they arrive and put into
// a file of their own, so that a large address book is never held whole.
class CardCollector
{
public:
    CardCollector(const DavSession& session, Console& console, QIODevice& into)
        : m_session(session), m_console(console), m_into(into)
    {
    }

    QString take(const DavResource& r)
    {
        if (r.collection || r.status != 200)
            return {};
        if (!r.refused.isEmpty())
            return leaveOut(r.href, r.refused);
        // Some servers answer for the collection itself too, without data.
        if (r.data.trimmed().isEmpty())
            return {};
        if (!m_session.isMember(r.href))
            return leaveOut(r.href,
                            QStringLiteral("it is not in %1").arg(m_session.target.shown()));
        QList<VCardCard> cards;
        QString error;
        if (!ParseVCards(r.data, cards, error))
            return leaveOut(r.href, error);
        bool birthday = false;
        for (const VCardCard& card : cards)
            birthday |= card.first(QStringLiteral("BDAY")) != nullptr;
        // What the server's filter would have left out, had it filtered.
        if (!birthday)
            return {};
        QByteArray card = r.data.toUtf8();
        if (!card.endsWith('\n'))
            card += "\r\n";
        if (m_into.write(card) != card.size())
            return QStringLiteral("cannot keep the cards for the import: %1")
                .arg(m_into.errorString());
        ++m_count;
        return {};
    }

    void tellLeftOut() const
    {
        if (m_leftOut > kLeftOutNamed)
            m_console.message(
                QStringLiteral("%1 more cards left out").arg(m_leftOut - kLeftOutNamed));
    }
    qsizetype count() const { return m_count; }
    qsizetype leftOut() const { return m_leftOut; }

    QString leaveOut(const QString& href, const QString& why)
    {
        if (++m_leftOut <= kLeftOutNamed)
            m_console.message(
                QStringLiteral("%1: card left out: %2").arg(ServerText(href), ServerText(why)));
        return {};
    }

private:
    const DavSession& m_session;
    Console& m_console;
    QIODevice& m_into;
    qsizetype m_count = 0;
    qsizetype m_leftOut = 0;
};

QByteArray MultigetQuery(const QList<DavResource>& members)
{
    QByteArray query = R"(<?xml version="1.0" encoding="utf-8"?>
<C:addressbook-multiget xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">
<D:prop><D:getetag/><C:address-data/></D:prop>
)";
    for (const DavResource& r : members)
        query += "<D:href>" + r.href.toHtmlEscaped().toUtf8() + "</D:href>\n";
    return query + "</C:addressbook-multiget>\n";
}

// The cards by the listing and addressbook-multiget, for a server that
// answers no addressbook-query at all. What the listing names that natport
// cannot use is left out and named as a card would be.
int ReadByMultiget(DavSession& session, Console& console, CardCollector& collector)
{
    QList<DavResource> listed;
    if (const int status = session.propfind(console, kListingQuery, "1",
                                            QStringLiteral("listing of %1 is"), listed))
        return status;
    const QString folder = session.target.url.path(QUrl::FullyDecoded);
    QList<DavResource> cards;
    for (const DavResource& r : listed) {
        if (r.status != 200 ||
            session.target.url.resolved(QUrl(r.href)).path(QUrl::FullyDecoded) == folder)
            continue;
        if (!r.refused.isEmpty())
            collector.leaveOut(r.href, r.refused);
        else if (!session.isMember(r.href))
            collector.leaveOut(r.href,
                               QStringLiteral("it is not in %1").arg(session.target.shown()));
        else if (!r.collection)
            cards.append(r);
    }
    for (qsizetype i = 0; i < cards.size(); i += kMultigetBatch) {
        if (const int status =
                session.multistatus(console,
                                    {"REPORT",
                                     session.target.url,
                                     MultigetQuery(cards.mid(i, kMultigetBatch)),
                                     "application/xml; charset=utf-8",
                                     {{"Depth", "0"}}},
                                    QStringLiteral("cards of %1 are"),
                                    [&collector](DavResource& r) { return collector.take(r); }))
            return status;
    }
    return Success;
}

} // namespace

int RunImportFromServer(const Invocation& invocation, Console& console)
{
    // Refused before anything is fetched; the import itself checks again.
    if (DataFileIsHeld(invocation.dataFile, console.calls())) {
        console.message(DataFileInUseText(invocation.dataFile));
        return FileHeld;
    }
    DavSession session;
    session.caFile = invocation.caFile;
    session.savingPassword = invocation.savePassword;
    CollectionKind kind = CollectionKind::Calendar;
    if (const int status = session.openCollection(invocation.url, invocation.user, console, kind))
        return status;
    if (invocation.savePassword)
        session.keepPassword(console);
    if (kind != CollectionKind::AddressBook) {
        console.message(QStringLiteral("%1 is a calendar; import --from reads an address book")
                            .arg(session.target.shown()));
        return ServerFailure;
    }
    QTemporaryFile cards;
    if (!cards.open()) {
        console.message(
            QStringLiteral("cannot make a file for the cards: %1").arg(cards.errorString()));
        return FileFailure;
    }
    CardCollector collector(session, console, cards);
    const MultistatusReader::Each each = [&collector](DavResource& r) { return collector.take(r); };
    auto query = [&](const QByteArray& body, DavReply* refused) {
        return session.multistatus(console,
                                   {"REPORT",
                                    session.target.url,
                                    body,
                                    "application/xml; charset=utf-8",
                                    {{"Depth", "1"}}},
                                   QStringLiteral("cards of %1 are"), each, refused);
    };
    DavReply refused;
    int status = query(kCardsQuery, &refused);
    if (status && refused.status != 0) {
        console.message(QStringLiteral("the server does not pick out the cards with a birthday "
                                       "(it answers %1 %2); natport reads every card and picks "
                                       "them out itself")
                            .arg(refused.status)
                            .arg(ServerText(QString::fromUtf8(refused.reason).trimmed())));
        refused = DavReply();
        status = query(kAllCardsQuery, &refused);
        if (status && refused.status != 0)
            status = ReadByMultiget(session, console, collector);
    }
    collector.tellLeftOut();
    if (status)
        return status;
    const qsizetype count = collector.count();
    console.message(QStringLiteral("%1 card%2 read from %3")
                        .arg(count)
                        .arg(count == 1 ? QString() : QStringLiteral("s"), session.target.shown()));
    if (!cards.flush() || !cards.seek(0)) {
        console.message(QStringLiteral("cannot read back the cards for the import: %1")
                            .arg(cards.errorString()));
        return FileFailure;
    }
    // The cards are read as a vCard file is: the same checks, notes,
    // duplicates and the one replace of the data file, with the collection
    // named in its messages.
    DataFileHold hold(console.calls());
    if (!HoldForImport(hold, invocation, console))
        return FileHeld;
    const int imported = RunImport(invocation, console, {cards, session.target.shown(), true});
    if (imported == Success && collector.leftOut() > 0)
        return SomeDamaged;
    return imported;
}

} // namespace natport

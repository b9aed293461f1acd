#include "DavItems.h"

#include "BirthdayDates.h"
#include "CommandSupport.h"
#include "EntryUid.h"
#include "ICalendarExport.h"
#include "VCard.h"
#include "VCardEntries.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>

namespace natport {
namespace {

QString NameFor(const QString& uid, CollectionKind kind)
{
    return QStringLiteral("korvane-%1.%2")
        .arg(uid.section(u'@', 0, 0),
             kind == CollectionKind::Calendar ? QStringLiteral("ics") : QStringLiteral("vcf"));
}

QByteArray Fingerprint(const QByteArray& body)
{
    QByteArray kept;
    for (const QByteArray& line : body.split('\n')) {
        if (!line.startsWith("DTSTAMP"))
            kept += line + '\n';
    }
    return QCryptographicHash::hash(kept, QCryptographicHash::Sha256).toHex();
}

// Splits "export --format ics" output into one calendar per event, keyed by
// the event's UID: the calendar's own lines around each VEVENT.
QHash<QString, QByteArray> CalendarPerEvent(const QByteArray& calendar)
{
    QHash<QString, QByteArray> byUid;
    const qsizetype first = calendar.indexOf("BEGIN:VEVENT");
    if (first < 0)
        return byUid;
    const QByteArray head = calendar.left(first);
    const QByteArray tail = "END:VCALENDAR\r\n";
    static const QRegularExpression uidLine(QStringLiteral("^UID:(.*)$"),
                                            QRegularExpression::MultilineOption);
    qsizetype at = first;
    while (at >= 0) {
        const qsizetype end = calendar.indexOf("END:VEVENT\r\n", at);
        if (end < 0)
            break;
        const qsizetype stop = end + qsizetype(sizeof("END:VEVENT\r\n") - 1);
        const QByteArray event = calendar.mid(at, stop - at);
        const QRegularExpressionMatch m = uidLine.match(QString::fromUtf8(event));
        if (m.hasMatch())
            byUid.insert(m.captured(1).trimmed(), head + event + tail);
        at = calendar.indexOf("BEGIN:VEVENT", stop);
    }
    return byUid;
}

} // namespace

QList<LocalItem> LocalItems(const QList<BirthdayRecord>& records, CollectionKind kind,
                            const QDateTime& stamp, QStringList& notes)
{
    const QStringList uids = EntryUids(records);
    QList<LocalItem> items;
    if (kind == CollectionKind::Calendar) {
        const QHash<QString, QByteArray> events =
            CalendarPerEvent(EntriesAsICalendar(records, stamp, notes));
        for (qsizetype i = 0; i < records.size(); ++i) {
            const auto found = events.constFind(uids[i]);
            if (found == events.constEnd())
                continue;
            items.append({NameFor(uids[i], kind), EntryLabel(i + 1, records[i]), *found,
                          "text/calendar; charset=utf-8", Fingerprint(*found)});
        }
        return items;
    }
    const QByteArray cards = EntriesAsVCards(records, notes);
    const QByteArray begin = "BEGIN:VCARD\r\n";
    const QByteArray end = "END:VCARD\r\n";
    qsizetype at = cards.indexOf(begin);
    for (qsizetype i = 0; i < records.size() && at >= 0; ++i) {
        const qsizetype stop = cards.indexOf(end, at);
        if (stop < 0)
            break;
        QByteArray card = cards.mid(at, stop - at);
        at = cards.indexOf(begin, stop);
        if (!CalendarBirthDay(records[i]))
            continue; // the writer has told why it has no birthday
        if (!card.contains("\r\nUID:"))
            card += VCardLine(QStringLiteral("UID"), uids[i]);
        card += end;
        items.append({NameFor(uids[i], kind), EntryLabel(i + 1, records[i]), card,
                      "text/vcard; charset=utf-8", Fingerprint(card)});
    }
    return items;
}

bool IsNatportResourceName(const QString& name)
{
    static const QRegularExpression ours(
        QStringLiteral("^korvane-[0-9a-f]{24}-[0-9]+\\.(ics|vcf)$"));
    return ours.match(name).hasMatch();
}

} // namespace natport

/*
 * Turns birthday records into the resources of a calendar or address book. LocalItems() pairs each
 * record with its UID, has ResourceBody() write it as iCalendar or vCard, and adds the name,
 * content type and fingerprint. IsNatportResourceName() goes the other way and tells by its form
 * whether a name is one of these.
 */
#include "dav/DavItems.h"

#include "formats/EntryUid.h"
#include "formats/ICalendarExport.h"
#include "formats/VCardExport.h"
#include "text/BirthdayDates.h"
#include "text/EntryLabel.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace natport {
namespace {

// Only the UID's part before the first "@" goes in: "ab-1@host" gives "korvane-ab-1.ics" for a
// calendar.
QString NameFor(const QString& uid, CollectionKind kind)
{
    return QStringLiteral("korvane-%1.%2")
        .arg(uid.section(u'@', 0, 0),
             kind == CollectionKind::Calendar ? QStringLiteral("ics") : QStringLiteral("vcf"));
}

// Comparable only with other results of this function, not with a plain SHA-256 of the body: the
// lines are joined again with a line feed after each, so "a\n" is hashed as "a\n\n".
QByteArray Fingerprint(const QByteArray& body)
{
    QByteArray kept;
    for (const QByteArray& line : body.split('\n')) {
        if (!line.startsWith("DTSTAMP"))
            kept += line + '\n';
    }
    return QCryptographicHash::hash(kept, QCryptographicHash::Sha256).toHex();
}

} // namespace

QString ResourceNameFor(const QString& uid, CollectionKind kind)
{
    return NameFor(uid, kind);
}

QByteArray ResourceContentType(CollectionKind kind)
{
    return kind == CollectionKind::Calendar ? "text/calendar; charset=utf-8"
                                            : "text/vcard; charset=utf-8";
}

std::optional<QByteArray> ResourceBody(CollectionKind kind, qint32 number, const BirthdayRecord& r,
                                       const QString& uid, const QDateTime& stamp,
                                       QStringList& notes, std::optional<int> alarmDays)
{
    if (kind == CollectionKind::Calendar) {
        ExportSettings settings;
        settings.stamp = stamp.toUTC();
        settings.today = stamp.toLocalTime().date();
        settings.alarmDays = alarmDays;
        settings.alarmUid = true;
        return EntryAsCalendarObject(number, r, uid, settings, notes);
    }
    const QByteArray body = EntryAsVCard(number, r, uid, VCardVersion::V3, notes);
    // A card without a birthday has no place among the birthdays; the
    // writer's note has said why it has none. An entry without a name gets
    // no card at all.
    if (body.isEmpty() || !CalendarBirthDay(r))
        return std::nullopt;
    return body;
}

QList<LocalItem> LocalItems(const QList<BirthdayRecord>& records, CollectionKind kind,
                            const QDateTime& stamp, QStringList& notes)
{
    // Made from the whole list before any entry is left out, so that uids[i] belongs to
    // records[i].
    const QStringList uids = EntryUids(records);
    QList<LocalItem> items;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const BirthdayRecord& r = records[i];
        // Counts from 1 and counts skipped entries too: when the second of three has no body, the
        // items carry 1 and 3.
        const qint32 number = qint32(i + 1);
        const std::optional<QByteArray> body = ResourceBody(kind, number, r, uids[i], stamp, notes);
        if (!body)
            continue;
        items.append({NameFor(uids[i], kind), EntryNoteLabel(number, r), *body,
                      ResourceContentType(kind), Fingerprint(*body)});
    }
    return items;
}

bool IsNatportResourceName(const QString& name)
{
    // Must keep step with NameFor(): a name of another form would no longer be recognised as
    // natport's own. Letter case counts, so ".ICS" does not match.
    static const QRegularExpression ours(
        QStringLiteral("^korvane-[0-9a-f]{24}-[0-9]+\\.(ics|vcf)$"));
    return ours.match(name).hasMatch();
}

} // namespace natport

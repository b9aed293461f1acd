#pragma once

#include "BirthdayRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace natport {

enum class CollectionKind { Calendar, AddressBook };

// One entry as a resource of a calendar or address book.
struct LocalItem
{
    QString name;  // the resource's name in the collection
    QString label; // "entry 3 (Ann Lee)", for messages
    QByteArray body;
    QByteArray contentType;
    // The body without what changes on every run (the calendar's DTSTAMP):
    // equal fingerprints mean the server's copy needs no new upload.
    QByteArray fingerprint;
};

// Every entry whose day and month are a calendar day: in a calendar one
// VCALENDAR with its VEVENT as "export --format ics" writes it, in an address
// book its vCard 3.0 as "export --format vcf" writes it.
// The name comes from the entry's UID, so it stays the same for as long as
// the name and birthday do. `notes` names each entry left out.
QList<LocalItem> LocalItems(const QList<BirthdayRecord>& records, CollectionKind kind,
                            const QDateTime& stamp, QStringList& notes);

// The resource name natport gives the entry of that UID.
QString ResourceNameFor(const QString& uid, CollectionKind kind);
// The body of one entry's resource under `uid`, as LocalItems() makes it;
// nothing when the entry has none (its notes say why). An event has natport's
// own alarm `alarmDays` before it, under its alarm UID.
std::optional<QByteArray> ResourceBody(CollectionKind kind, qint32 number,
                                       const BirthdayRecord& record, const QString& uid,
                                       const QDateTime& stamp, QStringList& notes,
                                       std::optional<int> alarmDays = std::nullopt);
QByteArray ResourceContentType(CollectionKind kind);

// Whether a resource of that name was made by natport: "korvane-" followed by
// the UID's hash and number, ".ics" or ".vcf". Nothing else is ever changed
// or deleted.
bool IsNatportResourceName(const QString& name);

} // namespace natport

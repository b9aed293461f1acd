#pragma once

#include "BirthdayRecord.h"
#include "formats/EntryUid.h"
#include "formats/EntryWriter.h"
#include "formats/ExportSettings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace natport {

enum class VCardVersion { V3, V4 };

// One vCard per entry: UID, N, FN, BDAY, TEL;TYPE=HOME, TEL;TYPE=WORK and
// EMAIL, empty texts left out, control characters written as blanks.
//
// UID comes from EntryUids, so a card keeps its identity from one
// export to the next; vCard 4.0 wants a URI there and gets the urn:uuid
// made from it. BDAY is the date when the year is known (1970-12-20 in 3.0,
// 19701220 in 4.0). Without a year 3.0 has no form of its own; --12-20 is the
// one address books read as a day without a year, and 4.0 has --1220. A day
// without a year is held by some readers as a date in a year without 29
// February, which drops that day; so a 29 February without a year is written
// as text (BDAY;VALUE=text:--02-29, or --0229 in 4.0). An entry whose day and
// month are no calendar day gets no BDAY; `notes` says so, and says when a
// year is not written (one outside 1000 to 9999, or a 29 February of a year
// without one). An entry without a name gets no card: the text is empty and
// `notes` says so (IsLeftOutForNoName()).
QByteArray EntryAsVCard(qint32 number, const BirthdayRecord& record, const QString& uid,
                        VCardVersion version, QStringList& notes);
// The same with the UID in UTF-8.
QByteArray EntryAsVCardUnderUid(qint32 number, const BirthdayRecord& record, QByteArrayView uid,
                                VCardVersion version, QStringList& notes);

// The cards one entry at a time, each under its UID.
class VCardWriter final : public EntryWriter
{
public:
    VCardWriter(VCardVersion version, qint64 expected) : m_version(version), m_uids(expected) {}
    int preparationPasses() const override { return EntryUidCounter::Passes; }
    void prepare(int pass, const BirthdayRecord& record) override { m_uids.prepare(pass, record); }
    void prepare(int pass, QByteArrayView record) override { m_uids.prepare(pass, record); }
    QByteArray entry(qint32 number, const BirthdayRecord& record, QStringList& notes) override
    {
        return EntryAsVCardUnderUid(number, record, m_uids.uidText(record), m_version, notes);
    }

private:
    VCardVersion m_version;
    EntryUidCounter m_uids;
};

} // namespace natport

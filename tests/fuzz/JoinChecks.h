#pragma once

// Joined cards: the fuzzer's bytes, cut into lines, go between the fields of
// three cards (or LDIF entries) whose every field holds its card's marker
// ("~0~", "~1~", "~2~"). The lines lose each "~" first, so only a card's own
// fields carry its marker. The first byte says which cards end without a
// line break (vCard: "END:VCARDBEGIN:VCARD") or without the blank line
// after them (LDIF). However the lines in between spoil a card, no entry
// may hold the markers of two cards: no field of one person is stored in
// another's entry.

#include "FuzzCheck.h"

#include "formats/ImportFormats.h"
#include "formats/ImportedEntry.h"

#include <QByteArray>
#include <QList>

namespace joinchecks {

// Each card has a field that the one before lacks, so that a card read on
// into the next would take it.
inline QList<QByteArray> Fields(const QString& format, int k)
{
    const QByteArray m = '~' + QByteArray::number(k) + '~';
    const QByteArray day = QByteArray::number(k + 1);
    QList<QByteArray> fields;
    if (format == u"ldif") {
        fields = {"dn: cn=First" + m + " Last" + m, "givenName: First" + m, "sn: Last" + m};
        if (k == 0)
            fields.append("telephoneNumber: +1 556 " + m);
        if (k == 1)
            fields.append("homePhone: +1 555 " + m);
        if (k == 2)
            fields.append("mail: m" + m + "@example.org");
        fields += {"birthyear: 1990", "birthmonth: 1", "birthday: " + day};
        return fields;
    }
    fields = {"BEGIN:VCARD", "VERSION:3.0", "N:Last" + m + ";First" + m + ";;;",
              "FN:First" + m + " Last" + m};
    if (k == 0)
        fields.append("TEL;TYPE=WORK:+1 556 " + m);
    if (k == 1)
        fields.append("TEL;TYPE=HOME:+1 555 " + m);
    if (k == 2)
        fields.append("EMAIL:m" + m + "@example.org");
    fields += {"BDAY:1990-01-0" + day, "END:VCARD"};
    return fields;
}

inline int MarkersIn(const natport::ImportedEntry& e)
{
    int count = 0;
    for (const char* m : {"~0~", "~1~", "~2~"}) {
        const QString marker = QString::fromLatin1(m);
        for (const QString* field :
             {&e.firstName, &e.lastName, &e.homePhone, &e.businessPhone, &e.email}) {
            if (field->contains(marker)) {
                ++count;
                break;
            }
        }
    }
    return count;
}

inline void CheckJoinedCards(const QString& format, QByteArrayView data)
{
    const unsigned char joins = data.isEmpty() ? 0 : static_cast<unsigned char>(data[0]);
    QByteArray rest = data.isEmpty() ? QByteArray() : data.sliced(1).toByteArray();
    rest.replace('~', "");
    const QList<QByteArray> pieces = rest.isEmpty() ? QList<QByteArray>() : rest.split('\n');
    QByteArray text;
    qsizetype piece = 0;
    for (int k = 0; k < 3; ++k) {
        const QList<QByteArray> fields = Fields(format, k);
        for (qsizetype f = 0; f < fields.size(); ++f) {
            text += fields[f];
            const bool last = f + 1 == fields.size();
            if (!last || format == u"ldif" || !(joins & (1 << k)))
                text += "\r\n";
            // The fuzzer's lines go between the fields, never after the last.
            if (!last && piece < pieces.size())
                text += pieces[piece++] + "\r\n";
        }
        if (format == u"ldif" && !(joins & (1 << k)))
            text += "\r\n";
    }
    natport::ImportReading reading;
    QString error;
    if (!natport::ReadImport(format, text, {}, reading, error))
        return;
    for (const natport::ImportedEntry& e : reading.entries)
        FUZZ_CHECK(MarkersIn(e) <= 1);
}

} // namespace joinchecks

/*
 * Builds the vCard text for one entry by appending UTF-8 straight to a single byte array. Each
 * folded property follows the same path: note the offset where its line starts, append name and
 * value, then let EndLine() finish it from that offset. EntryAsVCardUnderUid() sets the order of
 * the properties and picks the 3.0 or 4.0 form. What cannot be written goes to `notes` while the
 * rest of the card is still made; a missing name is the exception and gives an empty text.
 */
#include "formats/VCardExport.h"

#include "FieldText.h"

#include "formats/EntryUid.h"
#include "formats/TextValues.h"
#include "formats/VCard.h"
#include "text/BirthdayDates.h"
#include "text/EntryLabel.h"
#include "text/TextForm.h"

#include <QUuid>

#include <algorithm>

namespace natport {
namespace {

// Where the names of urn:uuid identities made from our UIDs live.
const QUuid kUidNamespace(QStringLiteral("{5b0f6f62-3c1e-4c5e-9a8e-6b6f7276616e}"));

// UTF-8 escaped as VCardEscaped() escapes it, line breaks as \n.
void AppendEscaped(QByteArray& out, QByteArrayView text)
{
    // Most texts (our UIDs) have nothing to escape, and go in whole.
    if (std::none_of(text.begin(), text.end(), [](char c) {
            return c == '\\' || c == ',' || c == ';' || c == '\r' || c == '\n';
        })) {
        out += text;
        return;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' || c == ',' || c == ';') {
            out += '\\';
            out += c;
        } else if (c == '\r' || c == '\n') {
            // CR LF is one break: stepping over the LF keeps "a\r\nb" from getting two \n escapes.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "\\n";
        } else {
            out += c;
        }
    }
}

// Writes at least `width` digits, filled from the end of the buffer because division yields the
// last digit first. 7 with width 2 puts '7' at index 11 and '0' at index 10, then appends the two
// bytes from index 10: "07". The value must not be negative, as it is taken as unsigned.
void AppendDigits(QByteArray& out, int value, int width)
{
    char digits[12];
    int n = 0;
    auto v = static_cast<unsigned int>(value);
    do {
        digits[11 - n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0 && n < 11);
    while (n < width && n < 11)
        digits[11 - n++] = '0';
    out.append(digits + 12 - n, n);
}

// Ends the line written into the card from `start` on: folded when it is
// longer than a line may be.
void EndLine(QByteArray& out, qsizetype start)
{
    if (out.size() - start <= 75) {
        out += "\r\n";
        return;
    }
    // The copy is needed: AppendVCardLine() writes to `out` while it reads the line, so it cannot
    // be given a view of the bytes just cut off.
    const QByteArray line = out.sliced(start);
    out.truncate(start);
    AppendVCardLine(out, line);
}

void AppendBirthday(QByteArray& out, qint32 number, const BirthdayRecord& r, VCardVersion version,
                    QStringList& notes)
{
    const std::optional<BirthDay> birthDay = CalendarBirthDay(r);
    if (!birthDay) {
        notes.append(
            QStringLiteral("%1: day %2, month %3 is no calendar day; its card has no birthday")
                .arg(EntryNoteLabel(number, r), PlainNumber(r.Day), PlainNumber(r.Month)));
        return;
    }
    const bool v4 = version == VCardVersion::V4;
    // Three outcomes follow: a full date, a day without a year because none is stored, or a day
    // without a year because the stored one is at fault. Only the last adds a note.
    const DateFault fault = FaultOfDate(r);
    const qsizetype start = out.size();
    if (fault == DateFault::None && r.Year != 0) {
        out += "BDAY:";
        AppendDigits(out, *KnownBirthYear(r), 4);
        if (!v4)
            out += '-';
    } else {
        if (fault != DateFault::None)
            notes.append(QStringLiteral("%1: the year %2 is not written to its card")
                             .arg(EntryNoteLabel(number, r), PlainNumber(r.Year)));
        // For 20 December without a year this leads to "BDAY:--12-20" in 3.0 and "BDAY:--1220" in
        // 4.0.
        out += birthDay->isLeapDay() ? "BDAY;VALUE=text:--" : "BDAY:--";
    }
    AppendDigits(out, birthDay->month, 2);
    if (!v4)
        out += '-';
    AppendDigits(out, birthDay->day, 2);
    EndLine(out, start);
}

// "NAME:value" for a field, when it has any text.
void AppendField(QByteArray& out, const char* name, const QString& field)
{
    // Tested before anything is appended, so an empty field leaves no bare property name behind.
    const QStringView value = UnpaddedView(field);
    if (value.isEmpty())
        return;
    const qsizetype start = out.size();
    out += name;
    out += ':';
    AppendOneLineValue(out, value);
    EndLine(out, start);
}

} // namespace

QByteArray EntryAsVCard(qint32 number, const BirthdayRecord& record, const QString& uid,
                        VCardVersion version, QStringList& notes)
{
    return EntryAsVCardUnderUid(number, record, uid.toUtf8(), version, notes);
}

QByteArray EntryAsVCardUnderUid(qint32 number, const BirthdayRecord& r, QByteArrayView uid,
                                VCardVersion version, QStringList& notes)
{
    if (IsLeftOutForNoName(number, r, notes))
        return {};
    const bool v4 = version == VCardVersion::V4;
    QByteArray out;
    out.reserve(384);
    out += v4 ? "BEGIN:VCARD\r\nVERSION:4.0\r\n" : "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    qsizetype start = out.size();
    out += "UID:";
    // A version 5 UUID is computed from the namespace and the name alone, so the same UID gives
    // the same URN in each export. Changing kUidNamespace would give every 4.0 card a new
    // identity.
    if (v4)
        out += QUuid::createUuidV5(kUidNamespace, uid.toByteArray())
                   .toString(QUuid::WithoutBraces)
                   .toLatin1()
                   .prepend("urn:uuid:");
    else
        AppendEscaped(out, uid);
    EndLine(out, start);

    start = out.size();
    out += "N:";
    AppendOneLineValue(out, UnpaddedView(r.LastName));
    out += ';';
    AppendOneLineValue(out, UnpaddedView(r.FirstName));
    // N has five parts, and the three after the given name stay empty: "N:Berg;Anna;;;". These
    // semicolons are separators and so must not be escaped.
    out += ";;;";
    EndLine(out, start);

    // FN is FullName(): the trimmed names, a blank between them.
    const QStringView first = TrimmedView(r.FirstName);
    const QStringView last = TrimmedView(r.LastName);
    start = out.size();
    out += "FN:";
    AppendOneLineValue(out, first);
    if (!first.isEmpty() && !last.isEmpty())
        out += ' ';
    AppendOneLineValue(out, last);
    EndLine(out, start);

    AppendBirthday(out, number, r, version, notes);
    AppendField(out, "TEL;TYPE=HOME", r.HomePhone);
    AppendField(out, "TEL;TYPE=WORK", r.BusinessPhone);
    AppendField(out, v4 ? "EMAIL" : "EMAIL;TYPE=INTERNET", r.Email);
    out += "END:VCARD\r\n";
    return out;
}

} // namespace natport

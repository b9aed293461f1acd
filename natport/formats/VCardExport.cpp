#include "formats/VCardExport.h"

#include "FieldText.h"

#include "formats/EntryUid.h"
#include "formats/TextValues.h"
#include "formats/VCard.h"
#include "text/BirthdayDates.h"
#include "text/EntryLabel.h"
#include "text/TextForm.h"

#include <QUuid>

namespace natport {
namespace {

// Where the names of urn:uuid identities made from our UIDs live.
const QUuid kUidNamespace(QStringLiteral("{5b0f6f62-3c1e-4c5e-9a8e-6b6f7276616e}"));

// UTF-8 escaped as VCardEscaped() escapes it, line breaks as \n.
void AppendEscaped(QByteArray& out, QByteArrayView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' || c == ',' || c == ';') {
            out += '\\';
            out += c;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "\\n";
        } else {
            out += c;
        }
    }
}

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

// The line, folded, after the card so far.
void Finish(QByteArray& out, QByteArray& line)
{
    AppendVCardLine(out, line);
    line.resize(0); // its room stays for the next line
}

void AppendBirthday(QByteArray& out, QByteArray& line, qint32 number, const BirthdayRecord& r,
                    VCardVersion version, QStringList& notes)
{
    const std::optional<BirthDay> birthDay = CalendarBirthDay(r);
    if (!birthDay) {
        notes.append(
            QStringLiteral("%1: day %2, month %3 is no calendar day; its card has no birthday")
                .arg(EntryNoteLabel(number, r), PlainNumber(r.Day), PlainNumber(r.Month)));
        return;
    }
    const bool v4 = version == VCardVersion::V4;
    const DateFault fault = FaultOfDate(r);
    if (fault == DateFault::None && r.Year != 0) {
        line += "BDAY:";
        AppendDigits(line, *KnownBirthYear(r), 4);
        if (!v4)
            line += '-';
    } else {
        if (fault != DateFault::None)
            notes.append(QStringLiteral("%1: the year %2 is not written to its card")
                             .arg(EntryNoteLabel(number, r), PlainNumber(r.Year)));
        line += birthDay->isLeapDay() ? "BDAY;VALUE=text:--" : "BDAY:--";
    }
    AppendDigits(line, birthDay->month, 2);
    if (!v4)
        line += '-';
    AppendDigits(line, birthDay->day, 2);
    Finish(out, line);
}

// "NAME:value" for a field, when it has any text.
void AppendField(QByteArray& out, QByteArray& line, const char* name, const QString& field)
{
    const QStringView value = UnpaddedView(field);
    if (value.isEmpty())
        return;
    line += name;
    line += ':';
    AppendOneLineValue(line, value);
    Finish(out, line);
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
    QByteArray line;
    line.reserve(160);
    out += v4 ? "BEGIN:VCARD\r\nVERSION:4.0\r\n" : "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    line += "UID:";
    if (v4)
        line += QUuid::createUuidV5(kUidNamespace, uid.toByteArray())
                    .toString(QUuid::WithoutBraces)
                    .toLatin1()
                    .prepend("urn:uuid:");
    else
        AppendEscaped(line, uid);
    Finish(out, line);

    line += "N:";
    AppendOneLineValue(line, UnpaddedView(r.LastName));
    line += ';';
    AppendOneLineValue(line, UnpaddedView(r.FirstName));
    line += ";;;";
    Finish(out, line);

    // FN is FullName(): the trimmed names, a blank between them.
    const QStringView first = TrimmedView(r.FirstName);
    const QStringView last = TrimmedView(r.LastName);
    line += "FN:";
    AppendOneLineValue(line, first);
    if (!first.isEmpty() && !last.isEmpty())
        line += ' ';
    AppendOneLineValue(line, last);
    Finish(out, line);

    AppendBirthday(out, line, number, r, version, notes);
    AppendField(out, line, "TEL;TYPE=HOME", r.HomePhone);
    AppendField(out, line, "TEL;TYPE=WORK", r.BusinessPhone);
    AppendField(out, line, v4 ? "EMAIL" : "EMAIL;TYPE=INTERNET", r.Email);
    out += "END:VCARD\r\n";
    return out;
}

} // namespace natport

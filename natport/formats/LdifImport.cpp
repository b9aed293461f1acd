#include "formats/LdifImport.h"

#include "text/BirthdayText.h"
#include "text/DateProblems.h"
#include "text/MessageText.h"
#include "text/TextForm.h"

namespace natport {

QByteArray LdifRecord::first(const QByteArray& name) const
{
    for (const auto& [n, value] : attributes) {
        if (n == name)
            return value;
    }
    return {};
}

QList<QByteArray> LdifRecord::all(const QByteArray& name) const
{
    QList<QByteArray> values;
    for (const auto& [n, value] : attributes) {
        if (n == name)
            values.append(value);
    }
    return values;
}

bool LdifRecords::line(QByteArray& text, int& number)
{
    if (!m_nextLine(text))
        return false;
    number = ++m_lineNumber;
    return true;
}

bool LdifRecords::next(LdifRecord& record, QString& damaged)
{
    record = LdifRecord();
    damaged.clear();
    QByteArray text;
    int number = 0;
    // The logical lines of one record: each with the number of its first line.
    QList<std::pair<QByteArray, int>> lines;
    bool comment = false;
    while (line(text, number)) {
        if (text.endsWith('\r'))
            text.chop(1);
        if (text.startsWith(' ')) {
            if (comment)
                continue;
            if (lines.isEmpty()) {
                if (!m_started) {
                    m_error =
                        QStringLiteral("line %1: no LDIF: it begins with a blank").arg(number);
                    return false;
                }
                continue;
            }
            lines.last().first += text.mid(1);
            continue;
        }
        comment = text.startsWith('#');
        if (comment)
            continue;
        if (text.isEmpty()) {
            if (lines.isEmpty())
                continue;
            break;
        }
        if (!m_started) {
            m_started = true;
            const QByteArray lower = text.toLower();
            if (lower.startsWith("version:"))
                continue;
            if (!lower.startsWith("dn:")) {
                m_error = QStringLiteral("line %1: no LDIF: it does not begin with \"dn:\" or "
                                         "\"version:\"")
                              .arg(number);
                return false;
            }
        }
        lines.append({text, number});
    }
    if (lines.isEmpty())
        return false;

    record.line = lines.first().second;
    for (const auto& [logical, at] : lines) {
        const qsizetype colon = logical.indexOf(':');
        if (colon <= 0) {
            damaged = QStringLiteral("line %1: \"%2\" is no attribute")
                          .arg(at)
                          .arg(OnOneLine(QString::fromUtf8(logical.left(60))));
            continue;
        }
        QByteArray name = logical.left(colon).trimmed().toLower();
        if (const qsizetype semicolon = name.indexOf(';'); semicolon >= 0)
            name.truncate(semicolon);
        QByteArray value = logical.mid(colon + 1);
        if (value.startsWith(':')) {
            const auto decoded = QByteArray::fromBase64Encoding(
                value.mid(1).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded) {
                record.spoiled.append(QStringLiteral("line %1: the %2 is not base64")
                                          .arg(at)
                                          .arg(QString::fromLatin1(name)));
                continue;
            }
            value = *decoded;
        } else if (value.startsWith('<')) {
            continue; // a value at a URL: not fetched
        } else {
            qsizetype fill = 0;
            while (fill < value.size() && value[fill] == ' ')
                ++fill;
            value.remove(0, fill);
        }
        record.attributes.append({name, value});
    }
    return true;
}

namespace {

class RecordText
{
public:
    RecordText(const InputBytes& input, const LdifRecord& record) : m_input(input), m_record(record)
    {
    }

    // An attribute's value as text: UTF-8, as LDIF is, unless --encoding
    // said otherwise; bytes that are no UTF-8 are read as Windows-1252.
    QString of(const char* name)
    {
        const QByteArray bytes = m_record.first(name);
        if (!m_input.guessed)
            return DecodedText(bytes, m_input.encoding);
        if (IsUtf8(bytes))
            return QString::fromUtf8(bytes);
        m_notUtf8.append(QString::fromLatin1(name));
        return DecodedText(bytes, QStringLiteral("Windows-1252"));
    }

    void tell(const QString& who, ImportReading& reading) const
    {
        for (const QString& name : m_notUtf8)
            reading.notes.append(
                QStringLiteral("%1: its %2 is not UTF-8 text; it is read as Windows-1252")
                    .arg(who, name));
        for (const QString& spoiled : m_record.spoiled)
            reading.notes.append(QStringLiteral("%1: %2; it is left out").arg(who, spoiled));
    }

private:
    const InputBytes& m_input;
    const LdifRecord& m_record;
    QStringList m_notUtf8;
};

bool IsList(const LdifRecord& record)
{
    for (const QByteArray& c : record.all("objectclass")) {
        if (c.trimmed().toLower() == "groupofnames")
            return true;
    }
    return false;
}

// Reads one record into `e`; false, with `why`, when it cannot be an entry.
bool ReadRecord(RecordText& text, ImportedEntry& e, QStringList& notes, QString& why)
{
    e.firstName = text.of("givenname");
    e.lastName = text.of("sn");
    if (e.firstName.trimmed().isEmpty() && e.lastName.trimmed().isEmpty()) {
        // As a vCard's FN: the last word is the last name.
        const QString full = text.of("cn").simplified();
        const qsizetype blank = full.lastIndexOf(u' ');
        e.firstName = blank < 0 ? full : full.left(blank);
        e.lastName = blank < 0 ? QString() : full.mid(blank + 1);
    }
    if (e.firstName.trimmed().isEmpty() && e.lastName.trimmed().isEmpty()) {
        why = QStringLiteral("it has no name");
        return false;
    }
    e.source =
        QStringLiteral("%1 (%2)").arg(e.source, (e.firstName + u' ' + e.lastName).simplified());

    const QString day = text.of("birthday");
    const QString month = text.of("birthmonth");
    const QString year = text.of("birthyear");
    const QString date = OnOneLine(text.of("birthdate").trimmed());
    if (!day.trimmed().isEmpty() || !month.trimmed().isEmpty()) {
        bool numbers = ReadPlainNumber(day, e.day) && ReadPlainNumber(month, e.month);
        if (numbers && !year.trimmed().isEmpty())
            numbers = ReadPlainNumber(year, e.year);
        if (!numbers) {
            why = QStringLiteral("its birthday \"%1\", \"%2\", \"%3\" is not three numbers")
                      .arg(OnOneLine(day), OnOneLine(month), OnOneLine(year));
            return false;
        }
    } else if (!date.isEmpty()) {
        if (ReadBirthdayText(date, DateOrder::DayFirst, e.day, e.month, e.year) !=
            BirthdayTextForm::Date) {
            why = QStringLiteral("its birthDate \"%1\" is no date").arg(date);
            return false;
        }
    } else {
        why = QStringLiteral("it has no birthday");
        return false;
    }
    if (const QString problem = ImportedDateProblem(e.day, e.month, e.year); !problem.isEmpty()) {
        why = date.isEmpty() || !day.trimmed().isEmpty() || !month.trimmed().isEmpty()
                  ? QStringLiteral("its birthday \"%1\", \"%2\", \"%3\" cannot be stored: %4")
                        .arg(OnOneLine(day), OnOneLine(month), OnOneLine(year), problem)
                  : QStringLiteral("its birthDate \"%1\" cannot be stored: %2").arg(date, problem);
        return false;
    }

    // homePhone, else mobile; telephoneNumber is the business number (Thunderbird's
    // "Work Phone"); fax and pager numbers fill neither field.
    const QString home = text.of("homephone").trimmed();
    const QString mobile = text.of("mobile").trimmed();
    e.homePhone = home.isEmpty() ? mobile : home;
    e.businessPhone = text.of("telephonenumber").trimmed();
    if (!home.isEmpty() && !mobile.isEmpty())
        notes.append(QStringLiteral("%1: the telephone number %2 is not imported: the home phone "
                                    "field takes %3")
                         .arg(e.source, OnOneLine(mobile), OnOneLine(home)));
    for (const char* other : {"facsimiletelephonenumber", "pager"}) {
        if (const QString number = text.of(other).trimmed(); !number.isEmpty())
            notes.append(QStringLiteral("%1: the fax or pager number %2 is not imported")
                             .arg(e.source, OnOneLine(number)));
    }
    e.email = text.of("mail").trimmed();
    if (const QString second = text.of("mozillasecondemail").trimmed(); !second.isEmpty()) {
        if (e.email.isEmpty())
            e.email = second;
        else
            notes.append(QStringLiteral("%1: the e-mail address %2 is not imported: the entry "
                                        "has one e-mail field")
                             .arg(e.source, OnOneLine(second)));
    }
    return true;
}

} // namespace

bool ReadLdifInput(const InputBytes& input, ImportReading& reading, QString& error)
{
    qsizetype at = 0;
    const QByteArray& bytes = input.bytes;
    LdifRecords records([&bytes, &at](QByteArray& line) {
        if (at >= bytes.size())
            return false;
        qsizetype end = at;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        line = bytes.mid(at, end - at);
        // CR LF, LF or CR alone.
        at = end + (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n' ? 2 : 1);
        return true;
    });
    LdifRecord record;
    QString damaged;
    int count = 0;
    while (records.next(record, damaged)) {
        ++count;
        ImportedEntry e;
        e.source = QStringLiteral("entry %1 on line %2").arg(count).arg(record.line);
        if (!damaged.isEmpty()) {
            reading.skip(QStringLiteral("%1 skipped: %2").arg(e.source, damaged));
            continue;
        }
        if (IsList(record))
            continue;
        RecordText text(input, record);
        QString why;
        QStringList notes;
        const bool read = ReadRecord(text, e, notes, why);
        text.tell(e.source, reading);
        reading.notes += notes;
        if (!read) {
            reading.skip(QStringLiteral("%1 skipped: %2").arg(e.source, why));
            continue;
        }
        reading.entries.append(e);
    }
    if (!records.error().isEmpty()) {
        error = records.error();
        return false;
    }
    return true;
}

} // namespace natport

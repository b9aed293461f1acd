/*
 * Reads LDIF in layers. LdifRecords::gather() takes lines from line(), joins the folded ones and
 * stops at the end of a record; readAttribute() parts each joined line into a name and a value;
 * LdifReader then makes an entry of the record's names, birthday, telephone numbers and e-mail
 * address. Trouble has three degrees: a spoiled line costs only that value, a damaged one the
 * whole record, and an error in m_error ends the import. LdifReader::next() goes on over records
 * that give no entry until one does or the input ends.
 */
#include "formats/LdifImport.h"

#include "FieldText.h"

#include "formats/ImportFormats.h"
#include "formats/ImportInput.h"
#include "formats/PhoneChoice.h"
#include "text/BirthdayText.h"
#include "text/DateProblems.h"
#include "text/TextForm.h"
#include "text/ValueText.h"

namespace natport {
namespace {

// The attributes an entry needs, kept however long the record is.
bool IsNameOrBirthday(const QByteArray& line)
{
    // The first colon ends the name even in the base64 form "sn:: TGVl", and "givenName;lang-de"
    // loses its option. A line without a colon gives an empty name, and so false.
    const qsizetype end = line.indexOf(':');
    QByteArray name = line.left(end < 0 ? 0 : end).trimmed().toLower();
    if (const qsizetype semicolon = name.indexOf(';'); semicolon >= 0)
        name.truncate(semicolon);
    return name == "givenname" || name == "sn" || name == "cn" || name == "birthyear" ||
           name == "birthmonth" || name == "birthday" || name == "birthdate";
}

} // namespace

// The pointer leads into `attributes` and holds only until the record changes. `name` has to be in
// lower case and without options, as readAttribute() stores it. Of several values, the one that
// stands first in the input is taken.
const LdifAttribute* LdifRecord::first(const QByteArray& name) const
{
    for (const LdifAttribute& a : attributes) {
        if (a.name == name)
            return &a;
    }
    return nullptr;
}

QList<QByteArray> LdifRecord::all(const QByteArray& name) const
{
    QList<QByteArray> values;
    for (const LdifAttribute& a : attributes) {
        if (a.name == name)
            values.append(a.value);
    }
    return values;
}

// A line that gather() put back comes before any new one. It keeps the number it got when it was
// first read, and m_lineNumber is not raised again for it.
bool LdifRecords::line(QByteArray& text, int& number, bool& cut)
{
    if (m_haveHeld) {
        m_haveHeld = false;
        text = std::move(m_held);
        number = m_heldNumber;
        cut = m_heldCut;
        return true;
    }
    if (!m_nextLine(text, cut))
        return false;
    number = ++m_lineNumber;
    return true;
}

// False both at the end of the input and where the text is no LDIF; the caller asks error() to
// tell them apart. A damaged record still gives true, with `damaged` set.
bool LdifRecords::next(LdifRecord& record, QString& damaged)
{
    record = LdifRecord();
    damaged.clear();
    QList<Logical> lines;
    int firstBeyond = 0;
    if (!gather(lines, firstBeyond) || lines.isEmpty())
        return false;
    record.line = lines.first().number;
    if (firstBeyond > 0)
        record.spoiled.append(QStringLiteral("line %1: the entry has more than %2 lines; those "
                                             "from here on are left out, but for its names "
                                             "and birthday")
                                  .arg(firstBeyond)
                                  .arg(MaxLines));
    for (const Logical& line : std::as_const(lines))
        readAttribute(line, record, damaged);
    return true;
}

bool LdifRecords::gather(QList<Logical>& lines, int& firstBeyond)
{
    QByteArray text;
    int number = 0;
    bool comment = false;
    bool cut = false;
    while (line(text, number, cut)) {
        // ImportInput ends a line at a CR of any kind, so this matters only where m_nextLine parts
        // lines at LF alone.
        if (text.endsWith('\r'))
            text.chop(1);
        if (text.startsWith(' ')) {
            if (comment)
                continue;
            // At the very start a leading blank shows that the input is no LDIF. Later the line it
            // continues may be one that was not kept, such as "version:".
            if (lines.isEmpty()) {
                if (!m_started) {
                    m_error =
                        QStringLiteral("line %1: no LDIF: it begins with a blank").arg(number);
                    return false;
                }
                continue;
            }
            Logical& last = lines.last();
            // Once set, tooLong stays set: the text grows no further, but its beginning is kept to
            // name the attribute in the message.
            if (!last.tooLong && (cut || last.text.size() + text.size() - 1 > ImportInput::MaxLine))
                last.tooLong = true;
            // Only the first blank belongs to the folding: "sn: Lee" followed by " son" is
            // "Leeson", and with two blanks it is "Lee son".
            if (!last.tooLong)
                last.text += QByteArrayView(text).sliced(1);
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
        // A dn: begins the next record, even where the blank line before it
        // is missing.
        if (!lines.isEmpty() && text.left(3).toLower() == "dn:") {
            // The line is already taken from the input, so it is put back for the next call;
            // otherwise the record it begins would lose its first line.
            m_held = text;
            m_heldNumber = number;
            m_heldCut = cut;
            m_haveHeld = true;
            break;
        }
        // Only the first line that is neither blank nor a comment is tested; from then on a record
        // may begin with any attribute.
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
        // Beyond MaxLines, only the names and the birthday are still kept.
        if (lines.size() >= MaxLines) {
            // The first line past the limit is remembered even if it is itself kept as a name, and
            // next() tells of it once for the record.
            if (firstBeyond == 0)
                firstBeyond = number;
            // The names and birthdays have a bound of their own, so a record that repeats them
            // without end does not grow `lines` without end.
            if (lines.size() >= MaxLines + MaxNameLines || !IsNameOrBirthday(text))
                continue;
        }
        lines.append({text, number, cut});
    }
    return true;
}

void LdifRecords::readAttribute(const Logical& line, LdifRecord& record, QString& damaged)
{
    const QByteArray& logical = line.text;
    const int at = line.number;
    if (line.tooLong) {
        const qsizetype end = logical.indexOf(':');
        record.spoiled.append(
            QStringLiteral("line %1: its %2 is longer than %3 bytes; it is left out")
                .arg(at)
                .arg(fieldtext::OneLineText(
                    QString::fromLatin1(logical.left(qMin<qsizetype>(end < 0 ? 40 : end, 40)))))
                .arg(ImportInput::MaxLine));
        return;
    }
    const qsizetype colon = logical.indexOf(':');
    // A colon at 0 leaves no name before it, which is as bad as no colon: LdifReader::next() then
    // skips the whole record.
    if (colon <= 0) {
        damaged = QStringLiteral("line %1: \"%2\" is no attribute")
                      .arg(at)
                      .arg(fieldtext::OneLineText(QString::fromUtf8(logical.left(60))));
        return;
    }
    QByteArray name = logical.left(colon).trimmed().toLower();
    if (const qsizetype semicolon = name.indexOf(';'); semicolon >= 0)
        name.truncate(semicolon);
    QByteArray value = logical.mid(colon + 1);
    // Two colons mark base64: "sn:: TGVl" is "Lee". The folded lines are already joined here, so a
    // value spread over several lines is decoded as one.
    if (value.startsWith(':')) {
        const auto decoded = QByteArray::fromBase64Encoding(
            value.mid(1).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            record.spoiled.append(QStringLiteral("line %1: the %2 is not base64; it is left out")
                                      .arg(at)
                                      .arg(QString::fromLatin1(name)));
            return;
        }
        value = *decoded;
    } else if (value.startsWith('<')) {
        return; // a value at a URL: not fetched
    } else {
        qsizetype fill = 0;
        while (fill < value.size() && value[fill] == ' ')
            ++fill;
        value.remove(0, fill);
    }
    record.attributes.append({name, value, at});
}

namespace {

class LdifReader final : public EntryReader
{
public:
    LdifReader(ImportInput& input, const ImportOptions& options, ImportReport& report)
        : m_input(input), m_options(options), m_report(report),
          m_records([&input](QByteArray& line, bool& cut) {
              const bool read = input.nextLine(line);
              cut = read && input.lineCut();
              return read;
          })
    {
    }

    Step next(ImportedEntry& entry) override
    {
        LdifRecord record;
        QString damaged;
        while (m_records.next(record, damaged)) {
            // Damaged, skipped and passed-over records count too, so the number is the record's
            // place in the input.
            ++m_count;
            ImportedEntry e;
            e.source = QStringLiteral("entry %1 on line %2").arg(m_count).arg(record.line);
            if (!damaged.isEmpty()) {
                m_report.damaged(
                    QStringLiteral("%1 skipped as damaged: %2").arg(e.source, damaged));
                continue;
            }
            if (IsList(record))
                continue;
            // `record` is local to this call, so m_record may be used only while read() runs.
            m_record = &record;
            QString why;
            if (!read(e, why)) {
                m_report.skip(QStringLiteral("%1 skipped: %2").arg(e.source, why));
                continue;
            }
            entry = e;
            return Step::Entry;
        }
        if (!m_records.error().isEmpty())
            return fail(m_records.error());
        if (m_input.failed())
            return fail(QStringLiteral("cannot read on after line %1: %2")
                            .arg(m_input.lineNumber())
                            .arg(m_input.error()));
        return Step::End;
    }

private:
    static bool IsList(const LdifRecord& record)
    {
        // An entry usually has several objectclass values, so all of them are looked at.
        // groupOfNames is the LDAP class of a group, here a mailing list, which is passed over
        // without a line in the report.
        for (const QByteArray& c : record.all("objectclass")) {
            if (c.trimmed().toLower() == "groupofnames")
                return true;
        }
        return false;
    }

    // An attribute's value as text, in UTF-8 unless --encoding says otherwise;
    // a value whose bytes are damaged is left out with a line.
    QString text(const char* name, const QString& who)
    {
        const LdifAttribute* a = m_record->first(name);
        if (!a)
            return {};
        const bool forced = !m_options.encoding.isEmpty();
        QString value;
        switch (ReadValueBytes(a->value, forced ? m_options.encoding : QStringLiteral("UTF-8"),
                               forced, value)) {
        case ValueReading::Text: return value;
        case ValueReading::ReadAsWindows1252:
            m_report.readAsWindows1252(QStringLiteral("line %1").arg(a->line));
            return value;
        case ValueReading::Spoiled: break;
        }
        const QString line =
            QStringLiteral("%1: line %2: its %3 \"%4\" is not valid %5; it is left out")
                .arg(who, QString::number(a->line), QString::fromLatin1(a->name),
                     fieldtext::OneLineText(value),
                     forced ? m_options.encoding : QStringLiteral("UTF-8"));
        // Only a value that fails in the set the user named is counted as spoiled, which the exit
        // status shows; without --encoding it is just a note.
        if (forced)
            m_report.spoiled(line);
        else
            m_report.note(line);
        return {};
    }

    bool read(ImportedEntry& e, QString& why);

    ImportInput& m_input;
    const ImportOptions& m_options;
    ImportReport& m_report;
    LdifRecords m_records;
    const LdifRecord* m_record = nullptr;
    int m_count = 0;
};

bool LdifReader::read(ImportedEntry& e, QString& why)
{
    const LdifRecord& record = *m_record;
    for (const QString& spoiled : record.spoiled)
        m_report.note(QStringLiteral("%1: %2").arg(e.source, spoiled));
    // A copy, since NameTheSource() changes e.source below; `who` then refers to the changed text,
    // with the name in it.
    const QString where = e.source;
    e.firstName = text("givenname", where);
    e.lastName = text("sn", where);
    // cn is read only when both names are blank. A last name alone is enough, and the first name
    // then stays empty.
    if (e.firstName.trimmed().isEmpty() && e.lastName.trimmed().isEmpty()) {
        NameFromFullName(e, text("cn", where));
    }
    if (e.firstName.trimmed().isEmpty() && e.lastName.trimmed().isEmpty()) {
        why = QStringLiteral("it has no name");
        return false;
    }
    NameTheSource(e);
    const QString& who = e.source;

    // All four are read before one form is chosen, so damaged bytes are told even in a value that
    // is not used.
    const QString day = text("birthday", who);
    const QString month = text("birthmonth", who);
    const QString year = text("birthyear", who);
    const QString date = fieldtext::OneLineText(text("birthdate", who).trimmed());
    // A day or a month alone decides for the numbers, and birthdate is then not tried even if they
    // fail. A year alone does not decide: the birthdate is used, or the entry has no birthday.
    if (!day.trimmed().isEmpty() || !month.trimmed().isEmpty()) {
        if (!ReadBirthdayNumbers(day, month, year, e.day, e.month, e.year, why))
            return false;
    } else if (!date.isEmpty()) {
        // Where the order of day and month is open, the day comes first: 3/4 is 3 April.
        if (ReadBirthdayText(date, DateOrder::DayFirst, e.day, e.month, e.year) !=
            BirthdayTextForm::Date) {
            why = QStringLiteral("its birthDate \"%1\" is no date").arg(date);
            return false;
        }
        // A text can have the form of a date and still not be storable; the problem's wording goes
        // into the reason for the skip.
        if (const QString problem = ImportedDateProblem(e.day, e.month, e.year);
            !problem.isEmpty()) {
            why = QStringLiteral("its birthDate \"%1\" cannot be stored: %2").arg(date, problem);
            return false;
        }
    } else {
        why = QStringLiteral("it has no birthday");
        return false;
    }

    // Thunderbird's "Work Phone" is telephoneNumber.
    QList<OfferedPhone> phones;
    // text() gives the first value of each attribute, so a repeated one offers one number. Fax and
    // pager go in as NotVoice, which lets ChoosePhones() tell them from numbers to call.
    for (const auto& [name, kind] :
         {std::pair{"homephone", PhoneKind::Home}, std::pair{"mobile", PhoneKind::Mobile},
          std::pair{"telephonenumber", PhoneKind::Work},
          std::pair{"facsimiletelephonenumber", PhoneKind::NotVoice},
          std::pair{"pager", PhoneKind::NotVoice}}) {
        if (const QString number = text(name, who); !number.trimmed().isEmpty())
            phones.append({kind, number, QString::fromLatin1(name)});
    }
    ChoosePhones(phones, e, m_report);
    e.email = text("mail", who).trimmed();
    if (const QString second = text("mozillasecondemail", who).trimmed(); !second.isEmpty()) {
        // This also holds when mail was damaged, since text() then gave an empty string.
        if (e.email.isEmpty())
            e.email = second;
        else
            m_report.leftOutEmail(
                QStringLiteral("%1: the e-mail address %2 is not imported: the entry "
                               "has one e-mail field")
                    .arg(who, fieldtext::OneLineText(second)));
    }
    return true;
}

} // namespace

// The reader keeps references to all three arguments, so they have to outlive it.
std::unique_ptr<EntryReader> MakeLdifReader(ImportInput& input, const ImportOptions& options,
                                            ImportReport& report)
{
    return std::make_unique<LdifReader>(input, options, report);
}

} // namespace natport

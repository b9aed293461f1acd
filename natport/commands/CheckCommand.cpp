#include "commands/Commands.h"

#include "commands/CommandSupport.h"
#include "console/ExitStatus.h"
#include "text/BirthdayDates.h"
#include "text/EntryKey.h"
#include "text/EntryLabel.h"
#include "text/RepeatFilter.h"
#include "text/TextForm.h"

#include <QLocale>

#include <map>

namespace natport {
namespace {

// Works on its own copy of the text. The test for empty is needed because text[0] must exist.
QString Capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString DateFaultText(const BirthdayRecord& r, DateFault fault)
{
    switch (fault) {
    case DateFault::NotCalendarDay:
        return QStringLiteral("day %1, month %2 is no calendar day")
            .arg(PlainNumber(r.Day), PlainNumber(r.Month));
    case DateFault::BadYear:
        return QStringLiteral("the year %1 is neither 0 (not known) nor a year from 1000 to 9999")
            .arg(PlainNumber(r.Year));
    // Such as 1900, which divides by 100 but not by 400.
    case DateFault::NoLeapDay:
        return QStringLiteral("%1 has no 29 February").arg(PlainNumber(r.Year));
    case DateFault::None: break;
    }
    return {};
}

// Two entries are one person twice when their names (case and runs of
// blanks aside) and all three numbers of the birthday are the same.
QString PersonKey(const BirthdayRecord& r)
{
    // The separator keeps neighbouring fields apart: without it day 1, month 12 and day 11, month
    // 2 would both read "112".
    return QStringList{r.FirstName.simplified().toCaseFolded(),
                       r.LastName.simplified().toCaseFolded(), PlainNumber(r.Day),
                       PlainNumber(r.Month), PlainNumber(r.Year)}
        .join(QChar(0x1F));
}

// Whether FullName() has any text: a name field is empty when it holds
// nothing but blanks and NUL bytes.
bool HasName(const RawRecord& raw)
{
    const QByteArrayView names =
        raw.bytes().first(BirthdayRecord::FirstNameWidth + BirthdayRecord::LastNameWidth);
    for (const char c : names) {
        if (c != ' ' && c != '\0')
            return true;
    }
    return false;
}

// Numbers 3, 7 and 12 give "3, 7 and 12". The list must hold at least two: takeLast() needs one,
// and the "and" needs another before it.
QString NumberList(const QList<qsizetype>& numbers)
{
    QStringList texts;
    for (const qsizetype n : numbers)
        texts.append(QString::number(n));
    const QString last = texts.takeLast();
    return texts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// The lines of a check, and how many of them tell a problem.
class CheckReport
{
public:
    explicit CheckReport(OutputBuffer& out) : m_out(out) {}
    void say(const QString& line) { m_out.add((line + u'\n').toUtf8()); }
    void problem(const QString& line)
    {
        ++m_problems;
        say(line);
    }
    int problems() const { return m_problems; }

private:
    OutputBuffer& m_out;
    int m_problems = 0;
};

// The file's length and records, and the bytes after the last whole record.
void TellSize(const QString& dataFile, const DataFileStream& stream, CheckReport& report)
{
    const qint32 count = stream.count();
    const qint64 length = stream.length();
    report.say(QStringLiteral("%1: %2 byte%3, %4 record%5")
                   .arg(dataFile)
                   .arg(length)
                   .arg(length == 1 ? QString() : QStringLiteral("s"))
                   .arg(count)
                   .arg(count == 1 ? QString() : QStringLiteral("s")));
    if (const qint64 stray = stream.strayBytes(); stray > 0) {
        report.problem(QStringLiteral("%1 stray byte%2 after the last whole record (%3): they are "
                                      "no entry")
                           .arg(stray)
                           .arg(stray == 1 ? QString() : QStringLiteral("s"))
                           .arg(count == 0 ? QStringLiteral("the file holds no whole record")
                                           : QStringLiteral("record %1").arg(count)));
    }
}

// The first pass: each entry's faults, and every named entry shown to the
// filter of repeats.
void TellEntryFaults(DataFileStream& stream, const QDate& today, RepeatFilter& repeats,
                     CheckReport& report)
{
    qint32 number = 0;
    RawRecord raw;
    while (stream.next(number, raw)) {
        BirthdayRecord dates;
        dates.Day = raw.day();
        dates.Month = raw.month();
        dates.Year = raw.year();
        if (const DateFault fault = FaultOfDate(dates); fault != DateFault::None) {
            report.problem(QStringLiteral("%1: %2").arg(
                Capitalised(EntryNoteLabel(number, raw.decoded())), DateFaultText(dates, fault)));
        } else if (BornAfter(dates, today)) {
            report.problem(QStringLiteral("%1: the date of birth %2 is in the future")
                               .arg(Capitalised(EntryNoteLabel(number, raw.decoded())),
                                    QLocale::c().toString(BirthdayIn(*KnownBirthYear(dates),
                                                                     *CalendarBirthDay(dates)),
                                                          QStringLiteral("d MMMM yyyy"))));
        }
        if (!HasName(raw)) {
            report.problem(QStringLiteral("Entry %1: the name is empty").arg(number));
            continue;
        }
        repeats.see(EntryKey(raw.bytes(), true));
    }
}

// The entries that are one person twice: the numbers of each such person's
// entries, in the order of their first entries.
struct Repeated
{
    std::map<QString, QList<qsizetype>> people;
    std::map<QString, BirthdayRecord> firstOf;
    QList<QString> order;
};

// The second pass counts the few entries that may be one person twice; the
// third gathers those that are, and only those.
void GatherRepeated(DataFileStream& stream, RepeatFilter& repeats, Repeated& repeated)
{
    qint32 number = 0;
    RawRecord raw;
    stream.rewind();
    while (!stream.error() && stream.next(number, raw)) {
        if (HasName(raw))
            repeats.count(EntryKey(raw.bytes(), true));
    }
    stream.rewind();
    while (!stream.error() && stream.next(number, raw)) {
        if (!HasName(raw) || !repeats.repeats(EntryKey(raw.bytes(), true)))
            continue;
        const BirthdayRecord r = raw.decoded();
        const QString key = PersonKey(r);
        QList<qsizetype>& numbers = repeated.people[key];
        if (numbers.isEmpty()) {
            repeated.order.append(key);
            repeated.firstOf.emplace(key, r);
        }
        numbers.append(number);
    }
}

void TellRepeated(const Repeated& repeated, CheckReport& report)
{
    for (const QString& key : repeated.order) {
        const QList<qsizetype>& numbers = repeated.people.at(key);
        if (numbers.size() < 2)
            continue;
        const BirthdayRecord& r = repeated.firstOf.at(key);
        report.problem(
            QStringLiteral("Entries %1 have the same name and birthday: %2, day %3, month %4, "
                           "year %5")
                .arg(NumberList(numbers), FullName(r), PlainNumber(r.Day), PlainNumber(r.Month),
                     PlainNumber(r.Year)));
    }
}

} // namespace

static int RunCheck(const Invocation& invocation, Console& console)
{
    DataFileStream stream(console.calls());
    if (!OpenDataFile(invocation, console, stream))
        return FileFailure;

    OutputBuffer out = ConsoleOutput(console);
    CheckReport report(out);
    TellSize(invocation.dataFile, stream, report);

    // The passes read the numbers and the key in place: an entry's text is
    // decoded only to name it in a line, and to tell apart entries whose
    // keys are the same.
    RepeatFilter repeats(stream.count());
    stream.comparePasses();
    TellEntryFaults(stream, console.clock().today(), repeats, report);
    Repeated repeated;
    GatherRepeated(stream, repeats, repeated);
    if (!FinishDataFile(invocation, console, stream))
        return FileFailure;
    TellRepeated(repeated, report);

    const int problems = report.problems();
    report.say(problems == 0 ? QStringLiteral("No problems found.")
                             : QStringLiteral("%1 problem%2 found.")
                                   .arg(problems)
                                   .arg(problems == 1 ? QString() : QStringLiteral("s")));
    out.flush();
    return problems == 0 ? Success : ProblemsFound;
}

const CommandSpec& CheckCommand(); // named in the registry
const CommandSpec& CheckCommand()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const CommandSpec command{
        QStringLiteral("check"),
        QStringLiteral("look the data file over"),
        QStringLiteral("Usage: natport check [--file PATH]\n"),
        QStringLiteral(
            "Looks the data file over and reports its length, its number of records, stray\n"
            "bytes after the last whole record, entries whose date is no calendar date\n"
            "(a year of 0 means \"not known\" and is fine) or a date of birth after today,\n"
            "entries with no name, and entries that are there twice (same name and\n"
            "birthday). The exit status is 0 when nothing is wrong and 1 otherwise.\n"),
        {},
        {},
        {},
        RunCheck,
    };
    return command;
}

} // namespace natport

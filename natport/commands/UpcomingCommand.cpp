/*
 * Lists the birthdays that fall within a stretch of days, soonest first, as CSV or in columns.
 * CheckUpcoming puts the options into the Invocation; RunUpcoming then reads the data file once,
 * keeping a small Found for each birthday and the names of the entries concerned in Names. After
 * sorting, each Found is turned back into an Occurrence, which WhenText and the table's cells put
 * into words. The first day of the stretch counts as today throughout, and the day numbers in
 * Found mean nothing without it.
 */
#include "commands/Commands.h"

#include "FieldText.h"

#include "commands/CommandSupport.h"
#include "console/ExitStatus.h"
#include "formats/Csv.h"
#include "text/BirthdayDates.h"
#include "text/TextForm.h"
#include "text/TextTable.h"

#include <QLocale>

#include <algorithm>
#include <map>
#include <vector>

namespace natport {
namespace {

// "today", "tomorrow", or the date with its weekday: "Tue 22 Dec 2026".
QString DayText(QDate date, QDate today)
{
    if (date == today)
        return QStringLiteral("today");
    if (date == today.addDays(1))
        return QStringLiteral("tomorrow");
    // The C locale keeps the weekday and month in English, like the rest of the output, whatever
    // the user's settings.
    return QLocale::c().toString(date, QStringLiteral("ddd d MMM yyyy"));
}

// What happens and when: "turns 47 in 3 days", "turns 47 today", "birthday
// tomorrow" when the year is not known, "born today" on the day of birth.
QString WhenText(const Occurrence& o, QDate today)
{
    // The stretch starts at today, so the count is 0 or more and "in %1 days" is reached only from
    // 2 on, where the plural is right.
    const qint64 days = today.daysTo(o.date);
    const QString when = days == 0   ? QStringLiteral("today")
                         : days == 1 ? QStringLiteral("tomorrow")
                                     : QStringLiteral("in %1 days").arg(days);
    if (!o.age)
        return QStringLiteral("birthday ") + when;
    // Age 0 is the day of birth itself; without this case it would read "turns 0 today".
    if (*o.age == 0)
        return QStringLiteral("born ") + when;
    return QStringLiteral("turns %1 %2").arg(*o.age).arg(when);
}

// A birthday found, in a third of the room an Occurrence takes.
struct Found
{
    qint32 entry;
    qint32 day; // days after the first day of the stretch
    qint16 age; // -1 when the year is not known
    bool moved; // a 29 February birthday shown on the 28th

    // The date is kept as its distance from first: with first on 20 December, a birthday on the
    // 22nd gets day 2. An unknown age becomes -1, because 0 is a real age.
    static Found Of(const Occurrence& o, QDate first)
    {
        return {o.entry, static_cast<qint32>(first.daysTo(o.date)),
                static_cast<qint16>(o.age.value_or(-1)), o.movedFromLeapDay};
    }
    // Reverses Of, and gives the right date only when passed the same first day.
    Occurrence occurrence(QDate first) const
    {
        Occurrence o;
        o.entry = entry;
        o.date = first.addDays(day);
        if (age >= 0)
            o.age = age;
        o.movedFromLeapDay = moved;
        return o;
    }
};

// The names of the entries found, trimmed, added in the order of their
// numbers, as UTF-8 end to end: a long file may have many birthdays in a
// stretch.
class Names
{
public:
    // Call this once for each entry and with rising numbers, since of() searches m_at by halves
    // and relies on that order.
    void add(qint32 entry, const BirthdayRecord& names)
    {
        const QByteArray first = TrimmedField(names.FirstName).toUtf8();
        const QByteArray last = TrimmedField(names.LastName).toUtf8();
        // Start and lengths count UTF-8 bytes, not characters. If "Ann" and "Lee" come first they
        // are noted as start 0, lengths 3 and 3, and the next entry starts at 6.
        m_at.push_back({entry, m_text.size(), first.size(), last.size()});
        m_text += first;
        m_text += last;
        const QString full = FullName(names);
        // The width is that of the name put on one line, counted in characters, though the name is
        // kept as it was. As the widest width begins at -1, even an empty first name is taken.
        if (const qsizetype width = CharacterCount(fieldtext::OneLineText(full));
            width > m_widestWidth) {
            m_widest = full;
            m_widestWidth = width;
        }
    }
    // The record of an entry added, with only its two names.
    BirthdayRecord of(qint32 entry) const
    {
        BirthdayRecord r;
        const auto it = std::lower_bound(m_at.begin(), m_at.end(), entry,
                                         [](const At& a, qint32 e) { return a.entry < e; });
        // The search stops at the first number not below entry, which may be a later one or the
        // end. An entry that was not added gives a record with empty names.
        if (it == m_at.end() || it->entry != entry)
            return r;
        r.FirstName = QString::fromUtf8(m_text.constData() + it->start, it->first);
        r.LastName = QString::fromUtf8(m_text.constData() + it->start + it->first, it->last);
        return r;
    }
    // The full name that takes the most characters on a line.
    const QString& widest() const { return m_widest; }

private:
    struct At
    {
        qint32 entry;
        qsizetype start;
        qsizetype first;
        qsizetype last;
    };
    std::vector<At> m_at;
    QByteArray m_text;
    QString m_widest;
    qsizetype m_widestWidth = -1;
};

} // namespace

static int RunUpcoming(const Invocation& invocation, Console& console)
{
    DataFileStream stream(console.calls());
    if (!OpenDataFile(invocation, console, stream))
        return FileFailure;
    // CheckUpcoming refuses a --from that is no date, so an invalid date here means the option was
    // not given.
    const QDate today = invocation.from.isValid() ? invocation.from : console.clock().today();
    // Only the birthdays found are kept, small, with the names they show.
    const BirthdayStretch stretch(today, today.addDays(invocation.days));
    std::vector<Found> kept;
    Names names;
    qint32 number = 0;
    RawRecord raw;
    QList<Occurrence> ofEntry;
    while (stream.next(number, raw)) {
        // Most of a long file can be passed over on day and month alone, before the calendar check
        // and before the names are fetched.
        if (!stretch.touches(raw.day(), raw.month()))
            continue;
        const std::optional<BirthDay> birthDay = CalendarBirthDay(raw.day(), raw.month());
        if (!birthDay)
            continue;
        ofEntry.clear();
        // A stretch longer than a year can hold several birthdays of one entry: with --days 800 a
        // birthday today comes three times. Each becomes a Found of its own, while the names are
        // added once.
        stretch.AddBirthdaysOf(number, *birthDay, KnownBirthYear(raw.year()), ofEntry);
        for (const Occurrence& o : ofEntry)
            kept.push_back(Found::Of(o, today));
        if (!ofEntry.isEmpty())
            names.add(number, raw.names());
    }
    // Nothing has been printed yet, so a file that fails partway leaves no partial list behind.
    if (!FinishDataFile(invocation, console, stream))
        return FileFailure;
    // Birthdays were kept in file order, and the stable sort preserves it among those on the same
    // day.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Found& a, const Found& b) { return a.day < b.day; });

    if (invocation.csv) {
        OutputBuffer out = ConsoleOutput(console);
        // The header goes out before any test for an empty result, so CSV without birthdays is
        // still a header row and not the message used for the table.
        out.add(CsvRecord({QStringLiteral("Date"), QStringLiteral("Number"),
                           QStringLiteral("FirstName"), QStringLiteral("LastName"),
                           QStringLiteral("Age"), QStringLiteral("Days"), QStringLiteral("When")}));
        for (const Found& f : kept) {
            const Occurrence o = f.occurrence(today);
            const BirthdayRecord r = names.of(o.entry);
            // The names are the only cells with text from the data file, and the only ones passed
            // through SpreadsheetCell.
            out.add(CsvRecord({o.date.toString(Qt::ISODate), QString::number(o.entry),
                               SpreadsheetCell(TrimmedField(r.FirstName)),
                               SpreadsheetCell(TrimmedField(r.LastName)),
                               o.age ? QString::number(*o.age) : QString(),
                               QString::number(today.daysTo(o.date)), WhenText(o, today)}));
        }
        out.flush();
        return Success;
    }
    if (kept.empty()) {
        console.message(invocation.days == 0
                            ? QStringLiteral("no birthdays today")
                            : QStringLiteral("no birthdays today or in the next %1 day%2")
                                  .arg(invocation.days)
                                  .arg(invocation.days == 1 ? QString() : QStringLiteral("s")));
        return Success;
    }
    using A = TextTable::Align;
    TextTable table({QStringLiteral("Day"), QStringLiteral("No"), QStringLiteral("Name"),
                     QStringLiteral("When"), QString()},
                    {A::Left, A::Right, A::Left, A::Left});
    // A stretch has few days and many birthdays: each day's text is made once.
    std::map<qint64, QString> dayTexts;
    // Returning a reference is sound because adding to a std::map leaves its existing elements
    // where they are. The widths and the lines ask for the same dates, so they share these texts.
    const auto dayText = [&](QDate date) -> const QString& {
        auto it = dayTexts.find(date.toJulianDay());
        if (it == dayTexts.end())
            it = dayTexts.emplace(date.toJulianDay(), DayText(date, today)).first;
        return it->second;
    };
    const auto cells = [&](const Occurrence& o) {
        return QStringList{dayText(o.date), QString::number(o.entry), FullName(names.of(o.entry)),
                           WhenText(o, today),
                           o.movedFromLeapDay ? QStringLiteral("(born 29 February)") : QString()};
    };
    // The columns' widths first: the number and the name from the widest
    // each can be, the day from every row, and "When" only when a note comes
    // after it (else the blanks that would fill it end the line and are
    // dropped); then the lines one at a time.
    qint32 lastEntry = 0;
    bool moved = false;
    for (const Found& f : kept) {
        table.widen({dayText(today.addDays(f.day))});
        // The highest number has the most digits, so measuring it alone covers the whole column.
        lastEntry = qMax(lastEntry, f.entry);
        moved = moved || f.moved;
    }
    if (moved) {
        for (const Found& f : kept)
            table.widen({QString(), QString(), QString(), WhenText(f.occurrence(today), today)});
    }
    table.widen({QString(), QString::number(lastEntry), names.widest(), QString(),
                 moved ? QStringLiteral("(born 29 February)") : QString()});
    OutputBuffer out = ConsoleOutput(console);
    out.add(table.headerLine());
    for (const Found& f : kept)
        out.add(table.line(cells(f.occurrence(today))));
    out.flush();
    return Success;
}

namespace {

// The help text of --days also gives this limit, written out as 3660, so the two have to change
// together.
constexpr int MaxUpcomingDays = 3660;

bool CheckUpcoming(const GivenOptions& given, QStringList& words, Invocation& inv, QString& error)
{
    if (!NoWordsLeft(words, error))
        return false;
    inv.csv = given.has(QStringLiteral("--csv"));
    // Without the option, inv.days keeps the value the Invocation came with.
    if (given.has(QStringLiteral("--days"))) {
        const QString text = given.value(QStringLiteral("--days"));
        bool ok = false;
        const int days = text.toInt(&ok);
        // The toInt call accepts blanks around a number, so the comparison with the trimmed text
        // is what refuses " 7".
        if (!ok || days < 0 || days > MaxUpcomingDays || text.trimmed() != text) {
            // The user's text is filled in last, so a "%1" typed there is shown as it is and not
            // replaced.
            error = QStringLiteral("--days takes a whole number of days from 0 to %1, not \"%2\"")
                        .arg(MaxUpcomingDays)
                        .arg(text);
            return false;
        }
        inv.days = days;
    }
    if (given.has(QStringLiteral("--from"))) {
        const QString text = given.value(QStringLiteral("--from"));
        inv.from = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        // The test uses the longest stretch, whatever --days says, so that no date shown needs a
        // five-digit year. The last start accepted is 9989-12-23, since 3660 days later is
        // 9999-12-31.
        if (!inv.from.isValid() || inv.from.addDays(MaxUpcomingDays).year() > 9999) {
            error = QStringLiteral("--from takes a date as YYYY-MM-DD, not \"%1\"").arg(text);
            return false;
        }
    }
    return true;
}

} // namespace

const CommandSpec& UpcomingCommand(); // named in the registry
const CommandSpec& UpcomingCommand()
{
    static const CommandSpec command{
        QStringLiteral("upcoming"),
        QStringLiteral("the birthdays of today and the next days"),
        QStringLiteral("Usage: natport upcoming [--days N] [--from DATE] [--csv] [--file PATH]\n"),
        QStringLiteral(
            "Shows whose birthday falls today or in the next N days, soonest first: the day\n"
            "(\"today\", \"tomorrow\" or the date), the entry's number, the name, and in words\n"
            "the age reached and when: \"turns 47 in 3 days\", \"turns 47 today\". When the\n"
            "year of birth is not known (0, or outside 1000 to 9999) it says \"birthday in 3\n"
            "days\"; on the day of birth itself, \"born today\".\n"
            "\n"
            "A birthday on 29 February is shown on 28 February in years without a 29th.\n"
            "Entries whose day or month is no calendar day (0, a fraction, 31 April) are\n"
            "left out; \"natport check\" lists them.\n"),
        {
            {QStringLiteral("--days"),
             {},
             true,
             QStringLiteral("  --days N      how many days after today to look at, 0 to 3660 "
                            "(default 14)\n")},
            {QStringLiteral("--from"),
             {},
             true,
             QStringLiteral("  --from DATE   start on DATE (YYYY-MM-DD) instead of today, as if "
                            "it were\n                today\n")},
            {QStringLiteral("--csv"),
             {},
             false,
             QStringLiteral(
                 "  --csv         the same as CSV (RFC 4180) with a header row: Date "
                 "(YYYY-MM-DD),\n                Number, FirstName, LastName, Age (empty when not "
                 "known), Days\n                (from today) and When (the words above)\n")},
        },
        {},
        CheckUpcoming,
        RunUpcoming,
    };
    return command;
}

} // namespace natport

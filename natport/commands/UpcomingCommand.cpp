#include "Commands.h"

#include "BirthdayDates.h"
#include "CommandSupport.h"
#include "Csv.h"
#include "ExitStatus.h"
#include "TextForm.h"
#include "TextTable.h"

#include <QHash>
#include <QLocale>

namespace natport {
namespace {

// "today", "tomorrow", or the date with its weekday: "Tue 22 Dec 2026".
QString DayText(QDate date, QDate today)
{
    if (date == today)
        return QStringLiteral("today");
    if (date == today.addDays(1))
        return QStringLiteral("tomorrow");
    return QLocale::c().toString(date, QStringLiteral("ddd d MMM yyyy"));
}

// What happens and when: "turns 47 in 3 days", "turns 47 today", "birthday
// tomorrow" when the year is not known, "born today" on the day of birth.
QString WhenText(const Occurrence& o, QDate today)
{
    const qint64 days = today.daysTo(o.date);
    const QString when = days == 0   ? QStringLiteral("today")
                         : days == 1 ? QStringLiteral("tomorrow")
                                     : QStringLiteral("in %1 days").arg(days);
    if (!o.age)
        return QStringLiteral("birthday ") + when;
    if (*o.age == 0)
        return QStringLiteral("born ") + when;
    return QStringLiteral("turns %1 %2").arg(*o.age).arg(when);
}

} // namespace

int RunUpcoming(const Invocation& invocation, Console& console)
{
    DataFileStream stream(console.calls());
    if (!OpenDataFile(invocation, console, stream))
        return FileFailure;
    const QDate today = invocation.from.isValid() ? invocation.from : console.clock().today();
    // Only the birthdays found are kept, with the names they show.
    const BirthdayStretch stretch(today, today.addDays(invocation.days));
    QList<Occurrence> found;
    QHash<int, BirthdayRecord> names;
    qint32 number = 0;
    RawRecord raw;
    while (stream.next(number, raw)) {
        const std::optional<BirthDay> birthDay = CalendarBirthDay(raw.day(), raw.month());
        if (!birthDay || !stretch.touches(*birthDay))
            continue;
        const qsizetype before = found.size();
        stretch.AddBirthdaysOf(number, *birthDay, KnownBirthYear(raw.year()), found);
        if (found.size() > before)
            names.insert(number, raw.decoded());
    }
    if (!FinishDataFile(invocation, console, stream))
        return FileFailure;
    BirthdayStretch::SortBirthdays(found);

    if (invocation.csv) {
        OutputBuffer out = ConsoleOutput(console);
        out.add(CsvRecord({QStringLiteral("Date"), QStringLiteral("Number"),
                           QStringLiteral("FirstName"), QStringLiteral("LastName"),
                           QStringLiteral("Age"), QStringLiteral("Days"), QStringLiteral("When")}));
        for (const Occurrence& o : found) {
            const BirthdayRecord& r = names[o.entry];
            out.add(CsvRecord({o.date.toString(Qt::ISODate), QString::number(o.entry),
                               TrimmedField(r.FirstName), TrimmedField(r.LastName),
                               o.age ? QString::number(*o.age) : QString(),
                               QString::number(today.daysTo(o.date)), WhenText(o, today)}));
        }
        out.flush();
        return Success;
    }
    if (found.isEmpty()) {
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
    for (const Occurrence& o : found) {
        table.addRow({DayText(o.date, today), QString::number(o.entry), FullName(names[o.entry]),
                      WhenText(o, today),
                      o.movedFromLeapDay ? QStringLiteral("(born 29 February)") : QString()});
    }
    console.write(table.text());
    return Success;
}

} // namespace natport

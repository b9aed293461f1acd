#include "Commands.h"

#include "BirthdayDates.h"
#include "CommandSupport.h"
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

} // namespace

int RunUpcoming(const Invocation& invocation, Console& console)
{
    DataFileStream stream(console.calls());
    if (!OpenDataFile(invocation, console, stream))
        return FileFailure;
    const QDate today = console.clock().today();
    // Only the birthdays found are kept, with the names they show.
    const BirthdayStretch stretch(today, today.addDays(invocation.days));
    QList<Occurrence> found;
    QHash<int, QString> names;
    qint32 number = 0;
    RawRecord raw;
    while (stream.next(number, raw)) {
        const std::optional<BirthDay> birthDay = CalendarBirthDay(raw.day(), raw.month());
        if (!birthDay || !stretch.touches(*birthDay))
            continue;
        const qsizetype before = found.size();
        stretch.AddBirthdaysOf(number, *birthDay, KnownBirthYear(raw.year()), found);
        if (found.size() > before)
            names.insert(number, FullName(raw.decoded()));
    }
    if (!FinishDataFile(invocation, console, stream))
        return FileFailure;
    BirthdayStretch::SortBirthdays(found);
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
                     QStringLiteral("Age"), QString()},
                    {A::Left, A::Right, A::Left, A::Right});
    for (const Occurrence& o : found) {
        table.addRow({DayText(o.date, today), QString::number(o.entry), names.value(o.entry),
                      o.age ? QString::number(*o.age) : QString(),
                      o.movedFromLeapDay ? QStringLiteral("(born 29 February)") : QString()});
    }
    console.write(table.text());
    return Success;
}

} // namespace natport

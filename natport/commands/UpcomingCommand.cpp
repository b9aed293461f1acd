#include "Commands.h"

#include "BirthdayDates.h"
#include "CommandSupport.h"
#include "ExitStatus.h"
#include "TextForm.h"
#include "TextTable.h"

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
    DataFileContent content;
    if (!LoadDataFile(invocation, console, content))
        return FileFailure;
    const QDate today = console.clock().today();
    const QList<Occurrence> found =
        BirthdaysBetween(content.records, today, today.addDays(invocation.days));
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
        table.addRow({DayText(o.date, today), QString::number(o.entry),
                      FullName(content.records[o.entry - 1]),
                      o.age ? QString::number(*o.age) : QString(),
                      o.movedFromLeapDay ? QStringLiteral("(born 29 February)") : QString()});
    }
    console.write(table.text());
    return Success;
}

} // namespace natport

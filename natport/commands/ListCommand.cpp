#include "Commands.h"

#include "CommandSupport.h"
#include "CsvEntries.h"
#include "ExitStatus.h"
#include "TextForm.h"
#include "TextTable.h"

namespace natport {

int RunList(const Invocation& invocation, Console& console)
{
    DataFileContent content;
    if (!LoadDataFile(invocation, console, content))
        return FileFailure;
    if (invocation.csv) {
        console.write(EntriesAsCsv(content.records));
        return Success;
    }
    using A = TextTable::Align;
    TextTable table({QStringLiteral("No"), QStringLiteral("First name"),
                     QStringLiteral("Last name"), QStringLiteral("Day"), QStringLiteral("Month"),
                     QStringLiteral("Year"), QStringLiteral("Home phone"),
                     QStringLiteral("Business phone"), QStringLiteral("E-mail")},
                    {A::Right, A::Left, A::Left, A::Right, A::Right, A::Right});
    for (qsizetype i = 0; i < content.records.size(); ++i) {
        const BirthdayRecord& r = content.records[i];
        table.addRow({QString::number(i + 1), TrimmedField(r.FirstName), TrimmedField(r.LastName),
                      NumberText(r.Day), NumberText(r.Month), NumberText(r.Year),
                      TrimmedField(r.HomePhone), TrimmedField(r.BusinessPhone),
                      TrimmedField(r.Email)});
    }
    console.write(table.text());
    return Success;
}

} // namespace natport

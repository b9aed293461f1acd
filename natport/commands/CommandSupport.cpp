#include "CommandSupport.h"

#include "EntryWriter.h"

namespace natport {

bool LoadDataFile(const Invocation& invocation, Console& console, DataFileContent& content)
{
    const FileErrorCode e = ReadDataFile(console.calls(), invocation.dataFile, content);
    if (e == FileError::PathNotFound) {
        console.message(QStringLiteral("there is no data file %1").arg(invocation.dataFile));
        return false;
    }
    if (e) {
        console.message(QStringLiteral("cannot read the data file %1: %2")
                            .arg(invocation.dataFile, FailureText(e)));
        return false;
    }
    return true;
}

QString EntryLabel(qsizetype number, const BirthdayRecord& record)
{
    return EntryNoteLabel(number, record);
}

void Tell(Console& console, const QStringList& notes)
{
    for (const QString& note : notes)
        console.message(note);
}

} // namespace natport

#include "commands/Commands.h"

#include "DataFileHold.h"
#include "FileReplacement.h"
#include "commands/CommandSupport.h"
#include "console/ExitStatus.h"
#include "formats/ImportDuplicates.h"
#include "formats/ImportFormats.h"
#include "formats/ImportedEntry.h"
#include "store/DataFileWriting.h"

#include <QFile>

namespace natport {
namespace {

// The whole input, or false after telling the user why not.
bool ReadInput(const Invocation& invocation, Console& console, QByteArray& bytes)
{
    const bool standardInput = invocation.input == u"-";
    const QString name = standardInput ? QStringLiteral("standard input") : invocation.input;
    if (standardInput) {
        if (!console.in()) {
            console.message(QStringLiteral("there is no standard input to read"));
            return false;
        }
        bytes = console.in()->readAll();
    } else {
        QFile file(invocation.input);
        if (!file.open(QIODevice::ReadOnly)) {
            console.message(QStringLiteral("cannot read %1: %2").arg(name, file.errorString()));
            return false;
        }
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            console.message(QStringLiteral("cannot read %1: %2").arg(name, file.errorString()));
            return false;
        }
    }
    return true;
}

} // namespace

int RunImport(const Invocation& invocation, Console& console)
{
    // The same hold the editor takes for its whole run: while someone else has
    // it the import changes nothing, and while the import has it no editor
    // starts on the file until the new content is in place.
    DataFileHold hold(console.calls());
    if (hold.take(invocation.dataFile) == FileError::AlreadyOpen) {
        console.message(QStringLiteral("%1 is in use by the editor (Natdesk) or another import; "
                                       "nothing imported. Close the editor and import again.")
                            .arg(invocation.dataFile));
        return FileHeld;
    }

    QByteArray bytes;
    if (!ReadInput(invocation, console, bytes))
        return FileFailure;

    ImportOptions options;
    options.encoding = invocation.encoding;
    if (!invocation.columns.isEmpty()) {
        QString wrong;
        ParseCsvColumnMap(invocation.columns, options.columns, wrong);
    }
    ImportReading reading;
    QString error;
    const bool read = ReadImport(invocation.format, bytes, options, reading, error);
    const QString inputName =
        invocation.input == u"-" ? QStringLiteral("standard input") : invocation.input;
    if (read && reading.readAsWindows1252)
        console.message(Windows1252Note(inputName));
    if (!read) {
        console.message(QStringLiteral("%1: %2").arg(inputName, error));
        console.message(
            QStringLiteral("nothing imported; %1 is unchanged").arg(invocation.dataFile));
        return FileFailure;
    }

    QList<BirthdayRecord> added = FittedRecords(reading);
    Tell(console, reading.notes);
    if (added.isEmpty()) {
        console.message(QStringLiteral("%1 holds no entry to import; %2 is unchanged")
                            .arg(inputName, invocation.dataFile));
        return Success;
    }

    bool exists = false;
    if (const FileErrorCode e = console.calls().isOrdinaryFile(invocation.dataFile, exists)) {
        console.message(QStringLiteral("cannot look for the data file %1: %2")
                            .arg(invocation.dataFile, FailureText(e)));
        return FileFailure;
    }
    // A pipe, a device or a folder at the name (or at the end of its links)
    // is no data file: the replace would put a new file in its place.
    if (!exists) {
        FileCalls::Entry entry;
        const QString target = ResolvedDataFileName(console.calls(), invocation.dataFile);
        if (const FileErrorCode e = console.calls().inspect(target, entry)) {
            console.message(QStringLiteral("cannot look for the data file %1: %2")
                                .arg(invocation.dataFile, FailureText(e)));
            return FileFailure;
        }
        if (entry.kind != FileCalls::Entry::Kind::Missing) {
            console.message(QStringLiteral("cannot write the data file %1: it is no ordinary file")
                                .arg(invocation.dataFile));
            console.message(
                QStringLiteral("nothing imported; %1 is unchanged").arg(invocation.dataFile));
            return FileFailure;
        }
    }
    DataFileContent content;
    if (exists && !LoadDataFile(invocation, console, content))
        return FileFailure;

    if (!invocation.keepDuplicates) {
        DuplicateCount duplicates;
        added = WithoutDuplicates(content.records, added, duplicates);
        if (duplicates.total() > 0)
            console.message(DuplicatesNote(duplicates, invocation.dataFile, inputName));
        if (added.isEmpty()) {
            console.message(QStringLiteral("%1 holds no new entry; %2 is unchanged")
                                .arg(inputName, invocation.dataFile));
            return Success;
        }
    }

    if (content.strayBytes() > 0)
        console.message(QStringLiteral("the %1 stray bytes after the last whole record of %2 are "
                                       "dropped")
                            .arg(content.strayBytes())
                            .arg(invocation.dataFile));

    // The rename would replace a file that we may read but not write; the
    // user who made it so meant it to stay as it is.
    if (exists) {
        FileCalls::Handle handle = -1;
        const FileErrorCode e =
            console.calls().open(invocation.dataFile, FileCalls::Access::ReadWrite, handle);
        if (e == FileError::None)
            console.calls().close(handle);
        if (e == FileError::PermissionDenied) {
            console.message(QStringLiteral("cannot write the data file %1: %2")
                                .arg(invocation.dataFile, FailureText(e)));
            console.message(
                QStringLiteral("nothing imported; %1 is unchanged").arg(invocation.dataFile));
            return FileFailure;
        }
    }

    ReplacementFailure failure;
    if (!ReplaceDataFile(console.calls(), invocation.dataFile, content.records + added, failure)) {
        console.message(ReplacementFailureText(invocation.dataFile, failure));
        console.message(
            QStringLiteral("nothing imported; %1 is unchanged").arg(invocation.dataFile));
        return FileFailure;
    }
    console.message(QStringLiteral("%1 entr%2 added to %3, which now holds %4%5")
                        .arg(added.size())
                        .arg(added.size() == 1 ? QStringLiteral("y") : QStringLiteral("ies"))
                        .arg(invocation.dataFile)
                        .arg(content.records.size() + added.size())
                        .arg(reading.skipped > 0
                                 ? QStringLiteral("; %1 skipped").arg(reading.skipped)
                                 : QString()));
    return Success;
}

} // namespace natport

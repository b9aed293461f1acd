#include "commands/Commands.h"

#include "commands/CommandSupport.h"
#include "console/ExitStatus.h"
#include "formats/ExportFormats.h"

#include "FileReplacement.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

namespace natport {
namespace {

// Every entry through the writer into `out`, after the passes its
// preparation needs; its notes go to the user as they come.
bool WriteAllEntries(const Invocation& invocation, Console& console, DataFileStream& stream,
                     EntryWriter& writer, OutputBuffer& out)
{
    qint32 number = 0;
    RawRecord raw;
    if (writer.preparationPasses() > 0)
        stream.comparePasses();
    for (int pass = 0; pass < writer.preparationPasses(); ++pass) {
        while (stream.next(number, raw))
            writer.prepare(pass, raw.bytes());
        if (stream.error())
            return FinishDataFile(invocation, console, stream);
        stream.rewind();
    }
    QStringList notes;
    out.add(writer.begin());
    while (!stream.error() && stream.next(number, raw)) {
        out.add(writer.entry(number, raw.decoded(), notes));
        Tell(console, notes);
        notes.clear();
    }
    if (!FinishDataFile(invocation, console, stream))
        return false;
    out.add(writer.end());
    return out.flush();
}

// A file is replaced whole or not at all: the text is written to a new file
// beside it (beside a link's target, so that the link stays), put on the
// disk and renamed over it.
int WriteWholeFile(const Invocation& invocation, Console& console, DataFileStream& stream,
                   EntryWriter& writer)
{
    FileReplacement file(console.calls(), ResolvedDataFileName(console.calls(), invocation.output));
    const auto tell = [&] {
        console.message(
            QStringLiteral("cannot write %1: %2").arg(invocation.output, file.failure().reason()));
    };
    if (!file.begin()) {
        tell();
        return FileFailure;
    }
    OutputBuffer out([&file](const QByteArray& data) { return file.write(data); });
    if (!WriteAllEntries(invocation, console, stream, writer, out)) {
        if (out.failed())
            tell();
        file.abandon();
        return FileFailure;
    }
    if (!file.commit()) {
        tell();
        return FileFailure;
    }
    // In place, but maybe not yet on the disk: said, and not taken as done.
    if (file.unsynced()) {
        tell();
        return FileFailure;
    }
    return Success;
}

} // namespace

static int RunExport(const Invocation& invocation, Console& console)
{
    // "-o -" is standard output, as "-" is standard input for import.
    const bool toStandardOutput = invocation.output.isEmpty() || invocation.output == u"-";
    // Text written over the data file would take every entry with it; by
    // any path or link to it, it is refused before anything is read.
    if (!toStandardOutput) {
        bool same = false;
        if (console.calls().sameFile(invocation.output, invocation.dataFile, same) ==
                FileError::None &&
            same) {
            console.message(QStringLiteral("%1 is the data file %2; nothing written. Give "
                                           "the export another name.")
                                .arg(invocation.output, invocation.dataFile));
            return UsageError;
        }
    }
    DataFileStream stream(console.calls());
    if (!OpenDataFile(invocation, console, stream))
        return FileFailure;
    ExportSettings settings;
    settings.stamp = console.clock().now();
    settings.today = console.clock().today();
    settings.entries = stream.count();
    settings.alarmDays = invocation.alarmDays;
    settings.warnDays = invocation.warnDays;
    const std::unique_ptr<EntryWriter> writer = FindExportFormat(invocation.format)->make(settings);

    if (toStandardOutput) {
        OutputBuffer out = ConsoleOutput(console);
        // A failing standard output is told once, after the command.
        return WriteAllEntries(invocation, console, stream, *writer, out) || out.failed()
                   ? Success
                   : FileFailure;
    }
    // A device or a pipe (/dev/stdout, a named pipe) is written to; replacing
    // it would put an ordinary file in its place.
    if (const QFileInfo target(invocation.output);
        target.exists() && !target.isFile() && !target.isDir()) {
        QFile device(invocation.output);
        if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            console.message(
                QStringLiteral("cannot write %1: %2").arg(invocation.output, device.errorString()));
            return FileFailure;
        }
        OutputBuffer out(
            [&device](const QByteArray& data) { return device.write(data) == data.size(); });
        if (!WriteAllEntries(invocation, console, stream, *writer, out)) {
            if (out.failed())
                console.message(QStringLiteral("cannot write %1: %2")
                                    .arg(invocation.output, device.errorString()));
            return FileFailure;
        }
        return Success;
    }
    return WriteWholeFile(invocation, console, stream, *writer);
}

// The most days ahead --alarm and --warn take: a year.
constexpr int MaxAheadDays = 366;

bool ReadAheadDays(const QString& option, const QString& text, std::optional<int>& days,
                   QString& error)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 0 || n > MaxAheadDays || text.trimmed() != text) {
        error = QStringLiteral("%1 takes a whole number of days from 0 to %2, not \"%3\"")
                    .arg(option)
                    .arg(MaxAheadDays)
                    .arg(text);
        return false;
    }
    days = n;
    return true;
}

namespace {

// "--format ics" or "--format remind or birthdays": the formats an option
// goes with.
QString FormatsTaking(bool ExportFormat::*takes)
{
    QStringList names;
    for (const ExportFormat& f : ExportFormats()) {
        if (f.*takes)
            names.append(QString::fromUtf16(f.name));
    }
    return QStringLiteral("--format ") + names.join(QStringLiteral(" or "));
}

// --alarm or --warn, when given: only with a format that takes it.
bool CheckAheadDays(const GivenOptions& given, const QString& option, bool ExportFormat::*takes,
                    const ExportFormat& format, std::optional<int>& days, QString& error)
{
    if (!given.has(option))
        return true;
    if (!(format.*takes)) {
        error = QStringLiteral("option %1 goes with %2").arg(option, FormatsTaking(takes));
        return false;
    }
    return ReadAheadDays(option, given.value(option), days, error);
}

bool CheckExport(const GivenOptions& given, QStringList& words, Invocation& inv, QString& error)
{
    if (!NoWordsLeft(words, error))
        return false;
    inv.format = given.value(QStringLiteral("--format"));
    const QStringList formats = ExportFormatNames();
    if (inv.format.isEmpty()) {
        error = QStringLiteral("export needs --format %1").arg(formats.join(u'|'));
        return false;
    }
    const ExportFormat* format = FindExportFormat(inv.format);
    if (!format) {
        error = QStringLiteral("export --format takes %1, not \"%2\"")
                    .arg(formats.join(QStringLiteral(", ")), inv.format);
        return false;
    }
    if (!CheckAheadDays(given, QStringLiteral("--alarm"), &ExportFormat::takesAlarm, *format,
                        inv.alarmDays, error) ||
        !CheckAheadDays(given, QStringLiteral("--warn"), &ExportFormat::takesWarn, *format,
                        inv.warnDays, error))
        return false;
    inv.output = given.value(QStringLiteral("--output"));
    if (given.has(QStringLiteral("--output")) && inv.output.isEmpty()) {
        error = QStringLiteral("option -o needs a file name");
        return false;
    }
    return true;
}

// The --format lines of the help: one for each format of the table.
QString FormatsHelp()
{
    constexpr qsizetype indent = 16;
    QString text;
    for (const ExportFormat& f : ExportFormats()) {
        QString first = QStringLiteral("  --format ") + QString::fromUtf16(f.name);
        const QStringList lines = QString::fromUtf16(f.help).split(u'\n');
        if (first.size() + 2 <= indent)
            first += QString(indent - first.size(), u' ');
        else
            first += u'\n' + QString(indent, u' ');
        text += first + lines.join(u'\n' + QString(indent, u' ')) + u'\n';
    }
    return text;
}

} // namespace

const CommandSpec& ExportCommand(); // named in the registry
const CommandSpec& ExportCommand()
{
    static const CommandSpec command{
        QStringLiteral("export"),
        QStringLiteral("the entries as iCalendar, vCard, CSV, remind or birthday lines"),
        QStringLiteral("Usage: natport export --format FORMAT [-o FILE] [--alarm N] [--warn N]\n"
                       "                      [--file PATH]\n"),
        QStringLiteral("Writes the entries in another tool's format, to standard output or "
                       "FILE.\nFORMAT is one of %1.\n")
            .arg(ExportFormatNames().join(QStringLiteral(", "))),
        {
            {QStringLiteral("--format"), {}, true, FormatsHelp()},
            {QStringLiteral("--output"), QStringLiteral("-o"), true,
             QString::fromUtf16(uR"(  -o, --output FILE
                write to FILE (replaced whole) instead of standard output;
                "-o -" is standard output
)")},
            {QStringLiteral("--alarm"),
             {},
             true,
             QString::fromUtf16(
                 uR"(  --alarm N     (ics) a reminder alarm N days before each birthday, 0 to 366;
                0 is at the start of the day
)")},
            {QStringLiteral("--warn"),
             {},
             true,
             QString::fromUtf16(
                 uR"(  --warn N      (remind, birthdays) show each birthday from N days before,
                0 to 366
)")},
        },
        QString::fromUtf16(
            uR"(Control characters in names and telephone numbers (a tab, a line break) are
written as blanks, except in CSV, which keeps them as they are (a line break
inside quotes). A CSV text that begins with =, +, -, @, a tab or a CR is
written with an apostrophe before it, so that a spreadsheet shows it as text
and never runs it as a formula; import takes that apostrophe off. Entries
whose day or month is no calendar day get no event, card birthday or line; a
line on standard error names each. An entry without a name is left out of
every format but CSV (a listing of the data, which keeps it), with a line on
standard error; no name is made up for it.
)"),
        CheckExport,
        RunExport,
    };
    return command;
}

} // namespace natport

#include "commands/CommandLine.h"

#include "formats/CsvLayouts.h"
#include "formats/ExportFormats.h"
#include "formats/ImportFormats.h"
#include "text/InputText.h"

#include <QSet>

#include <array>

namespace natport {
namespace {

struct CommandEntry
{
    Command command;
    const char16_t* name;
    // The options it takes beside --file and --help.
    std::array<const char16_t*, 6> options;
};

constexpr std::array<CommandEntry, 8> kCommands = {{
    {Command::Help, u"help", {}},
    {Command::List, u"list", {u"--csv"}},
    {Command::Upcoming, u"upcoming", {u"--days", u"--from", u"--csv"}},
    {Command::Export, u"export", {u"--format", u"--output", u"--alarm", u"--warn"}},
    {Command::Import,
     u"import",
     {u"--format", u"--encoding", u"--columns", u"--keep-duplicates", u"--from", u"--user"}},
    {Command::Check, u"check", {}},
    {Command::Publish, u"publish", {u"--user", u"--prune"}},
    {Command::Sync, u"sync", {u"--user", u"--prune", u"--prefer"}},
}};

const CommandEntry* FindCommand(const QString& name)
{
    for (const CommandEntry& c : kCommands) {
        if (name == QStringView(c.name))
            return &c;
    }
    return nullptr;
}

const CommandEntry& EntryFor(Command command)
{
    for (const CommandEntry& c : kCommands) {
        if (c.command == command)
            return c;
    }
    return kCommands[0];
}

bool TakesOption(const CommandEntry& c, const QString& option)
{
    for (const char16_t* o : c.options) {
        if (o && option == QStringView(o))
            return true;
    }
    return false;
}

// A whole number of days from 0 to MaxAheadDays.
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

} // namespace

QString CommandName(Command command)
{
    return command == Command::None ? QString() : QString::fromUtf16(EntryFor(command).name);
}

bool ParseCommandLine(const QStringList& arguments, Invocation& invocation, QString& error)
{
    Invocation inv;
    QStringList words;
    QSet<QString> given;
    QString daysText;
    QString fromText;
    QString alarmText;
    QString warnText;
    bool optionsEnded = false;

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (optionsEnded || arg == u"-" || !arg.startsWith(u'-')) {
            words.append(arg);
            continue;
        }
        if (arg == u"--") {
            optionsEnded = true;
            continue;
        }
        if (arg == u"--help" || arg == u"-h") {
            inv.help = true;
            continue;
        }
        QString name = arg;
        QString value;
        bool hasValue = false;
        if (const qsizetype eq = arg.indexOf(u'='); arg.startsWith(u"--") && eq > 0) {
            name = arg.left(eq);
            value = arg.mid(eq + 1);
            hasValue = true;
        }
        if (name == u"-o")
            name = QStringLiteral("--output");

        if (name == u"--csv" || name == u"--keep-duplicates" || name == u"--prune") {
            if (hasValue) {
                error = QStringLiteral("option %1 takes no value").arg(name);
                return false;
            }
        } else if (name == u"--file" || name == u"--days" || name == u"--format" ||
                   name == u"--output" || name == u"--encoding" || name == u"--columns" ||
                   name == u"--from" || name == u"--alarm" || name == u"--warn" ||
                   name == u"--user" || name == u"--prefer") {
            if (!hasValue) {
                if (i + 1 >= arguments.size()) {
                    error = QStringLiteral("option %1 needs a value").arg(arg);
                    return false;
                }
                value = arguments[++i];
            }
        } else {
            error = QStringLiteral("unknown option %1").arg(arg);
            return false;
        }
        if (given.contains(name)) {
            error = QStringLiteral("option %1 is given twice").arg(name);
            return false;
        }
        given.insert(name);
        if (name == u"--csv")
            inv.csv = true;
        else if (name == u"--file")
            inv.dataFile = value;
        else if (name == u"--days")
            daysText = value;
        else if (name == u"--format")
            inv.format = value;
        else if (name == u"--output")
            inv.output = value;
        else if (name == u"--from")
            fromText = value;
        else if (name == u"--alarm")
            alarmText = value;
        else if (name == u"--warn")
            warnText = value;
        else if (name == u"--encoding")
            inv.encoding = value;
        else if (name == u"--columns")
            inv.columns = value;
        else if (name == u"--keep-duplicates")
            inv.keepDuplicates = true;
        else if (name == u"--user")
            inv.user = value;
        else if (name == u"--prune")
            inv.prune = true;
        else if (name == u"--prefer")
            inv.prefer = value;
    }

    if (!words.isEmpty()) {
        const CommandEntry* c = FindCommand(words.first());
        if (!c) {
            error = QStringLiteral("unknown command \"%1\"").arg(words.first());
            return false;
        }
        inv.command = c->command;
        words.removeFirst();
    }

    // Help is asked for: whatever else is wrong with the line does not matter.
    if (inv.help || inv.command == Command::Help) {
        inv.helpTopic = inv.command == Command::Help ? Command::None : inv.command;
        if (inv.command == Command::Help && !words.isEmpty()) {
            const CommandEntry* topic = FindCommand(words.first());
            if (!topic) {
                error = QStringLiteral("unknown command \"%1\"").arg(words.first());
                return false;
            }
            inv.helpTopic = topic->command;
        }
        inv.help = true;
        invocation = inv;
        return true;
    }

    if (inv.command == Command::None) {
        error = QStringLiteral("no command given");
        return false;
    }
    const CommandEntry& command = EntryFor(inv.command);
    for (const QString& option : given) {
        if (option != u"--file" && !TakesOption(command, option)) {
            error = QStringLiteral("option %1 does not go with %2")
                        .arg(option == u"--output" ? QStringLiteral("-o/--output") : option,
                             CommandName(inv.command));
            return false;
        }
    }
    if (inv.dataFile.isEmpty()) {
        error = QStringLiteral("option --file needs a file name");
        return false;
    }

    const bool fromServer =
        inv.command == Command::Import && given.contains(QStringLiteral("--from"));
    if (fromServer) {
        if (given.contains(QStringLiteral("--format")) && inv.format != u"vcf") {
            error = QStringLiteral("import --from reads vCards: --format vcf or none");
            return false;
        }
        inv.format = QStringLiteral("vcf");
        inv.url = fromText; // for import, --from names the address book
        for (const QString& option : {QStringLiteral("--encoding"), QStringLiteral("--columns")}) {
            if (given.contains(option)) {
                error = QStringLiteral("option %1 does not go with import --from").arg(option);
                return false;
            }
        }
    } else if (inv.command == Command::Import && given.contains(QStringLiteral("--user"))) {
        error = QStringLiteral("option --user goes with import --from URL");
        return false;
    }
    if (given.contains(QStringLiteral("--user")) && inv.user.isEmpty()) {
        error = QStringLiteral("option --user needs a user name");
        return false;
    }
    const bool toServer = inv.command == Command::Publish || inv.command == Command::Sync;
    if (toServer) {
        if (words.isEmpty()) {
            error = QStringLiteral("%1 needs the URL of a calendar or address book")
                        .arg(CommandName(inv.command));
            return false;
        }
        inv.url = words.takeFirst();
    }
    if (given.contains(QStringLiteral("--prefer")) && inv.prefer != u"local" &&
        inv.prefer != u"server") {
        error = QStringLiteral("--prefer takes local or server, not \"%1\"").arg(inv.prefer);
        return false;
    }
    if ((fromServer || toServer) && inv.url.trimmed().isEmpty()) {
        error = QStringLiteral("%1 needs the URL of a %2")
                    .arg(fromServer ? QStringLiteral("import --from") : CommandName(inv.command),
                         fromServer ? QStringLiteral("address book")
                                    : QStringLiteral("calendar or address book"));
        return false;
    }
    if (inv.command == Command::Import && !fromServer) {
        if (words.isEmpty()) {
            error = QStringLiteral("import needs the file to read");
            return false;
        }
        inv.input = words.takeFirst();
    }
    if (!words.isEmpty()) {
        error = QStringLiteral("unexpected argument \"%1\"").arg(words.first());
        return false;
    }

    if (inv.command == Command::Upcoming && given.contains(QStringLiteral("--days"))) {
        bool ok = false;
        const int days = daysText.toInt(&ok);
        if (!ok || days < 0 || days > MaxUpcomingDays || daysText.trimmed() != daysText) {
            error = QStringLiteral("--days takes a whole number of days from 0 to %1, not \"%2\"")
                        .arg(MaxUpcomingDays)
                        .arg(daysText);
            return false;
        }
        inv.days = days;
    }
    if (inv.command == Command::Upcoming && given.contains(QStringLiteral("--from"))) {
        inv.from = QDate::fromString(fromText, QStringLiteral("yyyy-MM-dd"));
        if (!inv.from.isValid() || inv.from.addDays(MaxUpcomingDays).year() > 9999) {
            error = QStringLiteral("--from takes a date as YYYY-MM-DD, not \"%1\"").arg(fromText);
            return false;
        }
    }
    if (inv.command == Command::Export || inv.command == Command::Import) {
        const QStringList formats =
            inv.command == Command::Export ? ExportFormatNames() : ImportFormatNames();
        if (inv.format.isEmpty()) {
            error = QStringLiteral("%1 needs --format %2")
                        .arg(CommandName(inv.command), formats.join(u'|'));
            return false;
        }
        if (!formats.contains(inv.format)) {
            error =
                QStringLiteral("%1 --format takes %2, not \"%3\"")
                    .arg(CommandName(inv.command), formats.join(QStringLiteral(", ")), inv.format);
            return false;
        }
    }
    if (inv.command == Command::Export) {
        const ExportFormat* format = FindExportFormat(inv.format);
        if (given.contains(QStringLiteral("--alarm"))) {
            if (!format->takesAlarm) {
                error = QStringLiteral("option --alarm goes with %1")
                            .arg(FormatsTaking(&ExportFormat::takesAlarm));
                return false;
            }
            if (!ReadAheadDays(QStringLiteral("--alarm"), alarmText, inv.alarmDays, error))
                return false;
        }
        if (given.contains(QStringLiteral("--warn"))) {
            if (!format->takesWarn) {
                error = QStringLiteral("option --warn goes with %1")
                            .arg(FormatsTaking(&ExportFormat::takesWarn));
                return false;
            }
            if (!ReadAheadDays(QStringLiteral("--warn"), warnText, inv.warnDays, error))
                return false;
        }
    }
    if (inv.command == Command::Import && given.contains(QStringLiteral("--encoding"))) {
        const QString known = KnownEncoding(inv.encoding);
        if (known.isEmpty()) {
            error = QStringLiteral("--encoding takes UTF-8, Windows-1252 or ISO-8859-1, not "
                                   "\"%1\"")
                        .arg(inv.encoding);
            return false;
        }
        inv.encoding = known;
    }
    if (inv.command == Command::Import && given.contains(QStringLiteral("--columns"))) {
        if (inv.format != u"csv") {
            error = QStringLiteral("--columns goes with --format csv");
            return false;
        }
        CsvColumnMap map;
        if (!ParseCsvColumnMap(inv.columns, map, error))
            return false;
    }
    if (inv.command == Command::Export && given.contains(QStringLiteral("--output")) &&
        inv.output.isEmpty()) {
        error = QStringLiteral("option -o needs a file name");
        return false;
    }
    invocation = inv;
    return true;
}

} // namespace natport

#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace natport {

enum class Command { None, Help, List, Upcoming, Export, Import, Check, Publish, Sync };

// The command and options the program was started with.
struct Invocation
{
    Command command = Command::None;
    bool help = false;                 // --help, or the help command
    Command helpTopic = Command::None; // the command whose help is asked for
    QString dataFile = QStringLiteral("Birthday.bdy");
    bool csv = false;             // list and upcoming --csv
    int days = 14;                // upcoming --days N
    QDate from;                   // upcoming --from DATE; not valid for today
    QString format;               // export and import --format
    QString output;               // export -o FILE; empty for standard output
    std::optional<int> alarmDays; // export --alarm N
    std::optional<int> warnDays;  // export --warn N
    QString input;                // import FILE; "-" for standard input
    QString url;                  // publish URL, import --from URL
    QString user;                 // --user NAME for the server
    // import --encoding: the name of a character set natport knows, or empty
    QString encoding;
    // import --columns FIELD=Header,...
    QString columns;
    // import --keep-duplicates
    bool keepDuplicates = false;
    // publish and sync --prune: delete even most of natport's resources
    bool prune = false;
    // sync --prefer local|server; empty when not given
    QString prefer;
};

constexpr int MaxUpcomingDays = 3660;
// The most days ahead --alarm and --warn take: a year.
constexpr int MaxAheadDays = 366;

// Reads the arguments after the program's name. Options may come before or
// after the command, as "--name value" or "--name=value"; "--" ends the
// options. False, with `error` for the user, on anything it cannot take.
bool ParseCommandLine(const QStringList& arguments, Invocation& invocation, QString& error);

// "list", "upcoming", ...: the name a user types.
QString CommandName(Command command);

} // namespace natport

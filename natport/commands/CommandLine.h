#pragma once

#include "formats/CsvLayouts.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace natport {

// The command and options the program was started with, each value read
// and checked by the command that takes it.
struct Invocation
{
    QString command;      // "list", "upcoming", ...; empty for none
    bool help = false;    // --help, or the help command
    bool version = false; // --version or -V: the program's name and version
    QString helpTopic;    // the command whose help is asked for; empty: the program's
    QString dataFile = QStringLiteral("Birthday.bdy");
    bool dataFileGiven = false;   // --file named it; else the program's default stands
    bool csv = false;             // list and upcoming --csv
    int days = 14;                // upcoming --days N
    QDate from;                   // upcoming --from DATE; not valid for today
    QString format;               // export and import --format
    QString output;               // export -o FILE; empty for standard output
    std::optional<int> alarmDays; // export, publish and sync --alarm N
    bool alarmGiven = false;      // publish and sync --alarm N or none
    std::optional<int> warnDays;  // export --warn N
    QString input;                // import FILE; "-" for standard input
    QString url;                  // publish URL, import --from URL
    QString user;                 // --user NAME for the server
    // import --encoding: the name of a character set natport knows, or empty
    QString encoding;
    // import --columns FIELD=Header,...: which column holds which field
    CsvColumnMap columns;
    // import --date-order dmy|mdy|ymd; empty when not given
    QString dateOrder;
    // import --keep-duplicates
    bool keepDuplicates = false;
    // publish and sync --prune: delete even most of natport's resources
    bool prune = false;
    // sync --prefer local|server; empty when not given
    QString prefer;
    // publish and sync --save-password: keep the password in the keyring
    bool savePassword = false;
    // publish and sync --ca-file PATH: certificates trusted for the server
    QString caFile;
    // publish and sync --calendar NAME, --addressbook NAME: the collections
    // chosen by name on the server; empty when not given
    QString calendarName;
    QString addressBookName;
    // publish and sync --forget: what is kept for the data file is removed
    bool forget = false;
};

// Reads the arguments after the program's name against the commands'
// declarations. Options may come before or after the command, as
// "--name value" or "--name=value"; "--" ends the options. False, with
// `error` for the user, on anything it cannot take.
bool ReadCommandLine(const QStringList& arguments, Invocation& invocation, QString& error);

} // namespace natport

#pragma once

#include "commands/CommandLine.h"
#include "console/Console.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace natport {

// One option a command takes.
struct OptionSpec
{
    QString name;            // "--days"
    QString alias;           // "-o", or empty
    bool takesValue = false; // "--days N" rather than "--csv"
    QString help;            // its lines in the command's help, from "  --days" on
};

// The options given on the line, by their names ("--output" for "-o"): the
// value, or an empty text for an option without one.
class GivenOptions
{
public:
    bool has(const QString& name) const { return m_values.contains(name); }
    QString value(const QString& name) const { return m_values.value(name); }
    void set(const QString& name, const QString& value) { m_values.insert(name, value); }
    QStringList names() const { return m_values.keys(); }

private:
    QHash<QString, QString> m_values;
};

// One command: its name, options, checks, help and work.
struct CommandSpec
{
    QString name;              // "upcoming": what a user types
    QString summary;           // its line in "natport --help"
    QString usage;             // "Usage: natport upcoming [--days N] ...", one or more lines
    QString about;             // the paragraphs between the usage and the options
    QList<OptionSpec> options; // beside --file and --help
    QString notes;             // the paragraphs after the options
    // Checks the options and the words after the command's name and keeps
    // them in `invocation`; false with `error` for the user. Each value is
    // read here once. Without it the command takes no words.
    std::function<bool(const GivenOptions& given, QStringList& words, Invocation& invocation,
                       QString& error)>
        check;
    std::function<int(const Invocation& invocation, Console& console)> run;

    const OptionSpec* option(const QString& name) const;
};

// For a check: the words after the command are used up, or `error` names
// the first one left.
bool NoWordsLeft(const QStringList& words, QString& error);

// For a check: an option with a value that may not be empty.
bool NotEmpty(const GivenOptions& given, const QString& option, const QString& what,
              QString& error);

} // namespace natport

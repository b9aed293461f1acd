/*
 * Puts together the help texts and the short lines about the program, mostly from what the
 * commands and options declare about themselves. HelpText is the entry: it lays out one command's
 * help, or falls back to the whole program's, and both end up using the list of common options.
 */
#include "commands/CommandHelp.h"

#include "commands/CommandRegistry.h"

namespace natport {
namespace {

// Written by hand, so a status that is added or changes its meaning has to be changed here too.
// The text starts right behind the opening bracket, which avoids an empty first line.
const char16_t kExitStatus[] = uR"(Exit status:
  0  done
  1  check found something wrong in the data file
  2  unknown command or option, or a bad option value
  3  a file that cannot be found, read, understood or written
  4  the editor (or another import) holds the data file: import refused
  5  the server refused, failed or could not be reached (publish, sync,
     import --from), or left some entries as they were
  6  import skipped cards or rows that could not be read (damaged), and
     imported the rest
  7  publish or sync left another client's change, or a conflict, for the
     user to settle (each is named)
)";

QString CommonOptionsHelp()
{
    QString text = QStringLiteral("Options for every command:\n");
    for (const OptionSpec& o : CommonOptions())
        text += o.help;
    return text;
}

QString ProgramHelp()
{
    QString text = QStringLiteral("Usage: natport COMMAND [OPTIONS]\n\n") + ProgramSummary() +
                   QStringLiteral("\nCommands:\n");
    // Two spaces and a name padded to 11 put the summaries after 13 characters, the same as in the
    // fixed "help CMD" line below: 2 + 8 + 3.
    for (const CommandSpec* c : RegisteredCommands())
        text += QStringLiteral("  ") + c->name.leftJustified(11) + c->summary + u'\n';
    text += QStringLiteral("  help CMD   the help of one command (also: natport CMD --help)\n\n");
    return text + CommonOptionsHelp() + u'\n' + ExitStatusHelp();
}

} // namespace

QString ExitStatusHelp()
{
    return QString::fromUtf16(kExitStatus);
}

QString ProgramSummary()
{
    return QStringLiteral("The birthdays of Korvane Birthdays on the command line, and in other "
                          "tools'\nformats.\n");
}

QString UsageHint()
{
    return QStringLiteral("Try \"natport --help\".");
}

QString VersionLine()
{
    // The macro has to be a string literal, as it is joined to its neighbours at compile time.
    return QStringLiteral("natport (Korvane Birthdays) " KB_VERSION_TEXT "\n");
}

QString HelpText(const QString& command)
{
    const CommandSpec* c = FindCommand(command);
    if (!c)
        return ProgramHelp();
    QString text = c->usage + u'\n' + c->about + u'\n';
    // Without options the blank line is left out as well, so no gap appears before the next part.
    if (!c->options.isEmpty()) {
        for (const OptionSpec& o : c->options)
            text += o.help;
        text += u'\n';
    }
    if (!c->notes.isEmpty())
        text += c->notes + u'\n';
    return text + CommonOptionsHelp();
}

} // namespace natport

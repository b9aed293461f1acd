// kb_natportdocs FOLDER: writes natport's manual page (natport.1) and its
// shell completion (natport.bash for bash, _natport for zsh, natport.fish for
// fish) into FOLDER. Both are made from the commands' own declarations, the
// ones the help is made from, so that the page, the completion and
// "natport CMD --help" always name the same commands, options and values.
#include "commands/CommandHelp.h"
#include "commands/CommandRegistry.h"

#include "Transliteration.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <cstdio>

using natport::CommandSpec;
using natport::OptionSpec;

namespace {

// One entry of an option's help: "  --format ics  an iCalendar file ..."
// gives the option as typed, "--format ics", and the lines of its description.
struct HelpEntry
{
    // The option as typed: its alias if the line has one, its name and its value word, as in "-o,
    // --output FILE".
    QString spec;
    // The description, trimmed; what stood behind the option on its own line comes first, if there
    // was anything.
    QStringList lines;
};

// The entries of an option's help. An entry starts on a line that begins
// with two blanks and the option's alias or name, followed by its value word
// when it takes one; every other line continues the entry before it.
QList<HelpEntry> HelpEntries(const OptionSpec& option)
{
    QList<HelpEntry> entries;
    for (const QString& line : option.help.split(u'\n', Qt::SkipEmptyParts)) {
        const QString text = line.trimmed();
        QString rest = text;
        QString spec;
        // The alias is kept in the spec but taken off the text, so that the name can be compared
        // at its start: "-o, --output FILE" leaves "--output FILE". The 2 is the comma and the
        // blank.
        if (!option.alias.isEmpty() && rest.startsWith(option.alias + QStringLiteral(", "))) {
            spec = option.alias + QStringLiteral(", ");
            rest = rest.mid(option.alias.size() + 2);
        }
        // The name has to end at a blank or at the end of the line, so that an option "--form"
        // does not take a line about "--format" for its own. A continuation line that merely
        // mentions the option is indented deeper and fails the first test.
        const bool starts = line.startsWith(QStringLiteral("  -")) &&
                            !line.startsWith(QStringLiteral("   ")) &&
                            (rest == option.name || rest.startsWith(option.name + u' '));
        if (!starts) {
            // Text before the first entry belongs to no option and is dropped.
            if (!entries.isEmpty())
                entries.last().lines.append(text);
            continue;
        }
        spec += option.name;
        rest = rest.mid(option.name.size()).trimmed();
        // The first word behind the name is the value, the rest its description: "--format ics  an
        // iCalendar file" is parted into "--format ics" and "an iCalendar file". For an option
        // without a value all of the rest is description.
        if (option.takesValue && !rest.isEmpty()) {
            const qsizetype blank = rest.indexOf(u' ');
            spec += u' ' + (blank < 0 ? rest : rest.left(blank));
            rest = blank < 0 ? QString() : rest.mid(blank).trimmed();
        }
        HelpEntry entry;
        entry.spec = spec;
        if (!rest.isEmpty())
            entry.lines.append(rest);
        entries.append(entry);
    }
    return entries;
}

// The word after the option's name in a spec: "FILE" in "-o, --output FILE",
// "ics" in "--format ics"; empty for an option without a value.
QString ValueWord(const OptionSpec& option, const HelpEntry& entry)
{
    if (!option.takesValue)
        return {};
    // HelpEntries() puts the value word last and lets no blank into it, so the last word is the
    // value with or without an alias in front: "-o, --output FILE" splits into three words,
    // "--format ics" into two.
    const QStringList words = entry.spec.split(u' ', Qt::SkipEmptyParts);
    return words.size() > 1 ? words.last() : QString();
}

// A word that upper-casing leaves as it is, such as FILE, says what kind of value to give; "ics"
// is a value to type as it stands. A word of digits alone counts as a placeholder too.
bool IsPlaceholder(const QString& word)
{
    return !word.isEmpty() && word == word.toUpper();
}

// What the completion offers for an option's value.
struct ValueKind
{
    bool files = false;
    QStringList words; // the values it takes, where the help names them
};

// Gathers the values from all entries of one option: "--format ics" and "--format csv" give the
// words ics and csv, and a value word "a|b" gives both a and b. FILE and PATH ask for file names.
// Any other placeholder sets neither field, which the completions take as a value they can offer
// nothing for.
ValueKind ValuesOf(const OptionSpec& option)
{
    ValueKind kind;
    for (const HelpEntry& entry : HelpEntries(option)) {
        const QString word = ValueWord(option, entry);
        if (word == u"FILE" || word == u"PATH")
            kind.files = true;
        else if (!IsPlaceholder(word) && !word.isEmpty())
            kind.words += word.split(u'|');
    }
    kind.words.removeDuplicates();
    return kind;
}

QList<OptionSpec> OptionsOf(const CommandSpec& command)
{
    // The command's own options come first, so they also lead the lists that the completions
    // offer.
    return command.options + natport::CommonOptions();
}

QStringList OptionNames(const QList<OptionSpec>& options)
{
    QStringList names;
    for (const OptionSpec& o : options) {
        names.append(o.name);
        if (!o.alias.isEmpty())
            names.append(o.alias);
    }
    return names;
}

// ---- The manual page

// One line of text as roff input: backslashes and characters beyond ASCII
// as escapes, a hyphen that starts a word as a minus (options), and a line
// that would start with a control character made plain.
QString Roff(const QString& line)
{
    QString out;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // A backslash would start a roff escape, and \e prints one. Both hyphens of "--file"
        // become minus signs, the first by its place and the second because a hyphen precedes it,
        // while the one in "read-only" stays a hyphen. Beyond ASCII the code is written with at
        // least four capital digits, é as \[u00E9], the form WithFallbacks() searches for. The
        // halves of a surrogate pair are passed on as they are, since neither alone is a
        // character.
        if (c == u'\\')
            out += QStringLiteral("\\e");
        else if (c == u'-' && (i == 0 || QStringLiteral(" ([|\"/,").contains(line[i - 1]) ||
                               (line[i - 1] == u'-')))
            out += QStringLiteral("\\-");
        else if (c.unicode() > 126 && !c.isSurrogate())
            out += QStringLiteral("\\[u%1]").arg(
                QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0'));
        else
            out += c;
    }
    // The \& has no width; it only keeps roff from reading a help line that begins with a dot or
    // an apostrophe as a request.
    if (out.startsWith(u'.') || out.startsWith(u'\''))
        out.prepend(QStringLiteral("\\&"));
    return out;
}

// Paragraphs of help text: lines of prose are filled, a paragraph with an
// indented line (a list, a table) keeps its lines.
QString RoffParagraphs(const QString& text)
{
    QString out;
    for (const QString& paragraph : text.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
        const QStringList lines = paragraph.split(u'\n', Qt::SkipEmptyParts);
        // Text that ends in three line feeds leaves a last piece of one line feed, which holds no
        // line and must not open a paragraph.
        if (lines.isEmpty())
            continue;
        bool indented = false;
        for (const QString& line : lines)
            indented = indented || line.startsWith(u' ');
        out += QStringLiteral(".PP\n");
        // The .nf stops the filling of lines, and the .fi below has to switch it on again, or the
        // prose after this paragraph would keep its line breaks too.
        if (indented)
            out += QStringLiteral(".nf\n");
        for (const QString& line : lines)
            out += Roff(indented ? line : line.trimmed()) + u'\n';
        if (indented)
            out += QStringLiteral(".fi\n");
    }
    return out;
}

QString RoffOptions(const QList<OptionSpec>& options)
{
    QString out;
    for (const OptionSpec& option : options) {
        for (const HelpEntry& entry : HelpEntries(option)) {
            // After .TP the next line is the tag, here the spec in bold, and what follows is
            // indented under it. Each entry gets its own tag, so "--format ics" and "--format csv"
            // stand as separate items.
            out += QStringLiteral(".TP\n.B ") + Roff(entry.spec) + u'\n';
            for (const QString& line : entry.lines)
                out += Roff(line) + u'\n';
        }
    }
    return out;
}

QString Usage(const CommandSpec& command)
{
    // Every line of the usage loses its first seven characters, so a continuation line indented by
    // less than that would lose the start of its text.
    QString out = QStringLiteral(".nf\n");
    // "Usage: " and the seven blanks under it go; the rest of the layout stays.
    for (const QString& line : command.usage.split(u'\n', Qt::SkipEmptyParts))
        out += Roff(line.mid(7)) + u'\n';
    return out + QStringLiteral(".fi\n");
}

// Puts the declarations' texts between fixed pieces of roff. The fixed pieces must not go through
// Roff(), which would turn their backslashes into printed ones; the help texts must, because a
// backslash or a leading dot in them would act as markup.
QString ManualPage()
{
    // The .TH request has to stay the first line and end with the first line feed, because
    // WithFallbacks() puts its definitions right behind it. KB_VERSION_TEXT has to be a string
    // literal, as it is joined to its neighbours when compiled. The .nh and .ad l keep words from
    // being hyphenated and lines from being stretched to the margin.
    QString page = QStringLiteral(
        ".TH NATPORT 1 \"\" \"Korvane Birthdays " KB_VERSION_TEXT "\" \"User Commands\"\n"
        ".nh\n"
        ".ad l\n"
        ".SH NAME\n"
        "natport \\- the birthdays of Korvane Birthdays on the command line\n"
        ".SH SYNOPSIS\n"
        ".B natport\n"
        ".I COMMAND\n"
        "[\\fIOPTIONS\\fR]\n"
        ".br\n"
        ".B natport\n"
        "\\-\\-help | \\-\\-version\n"
        ".SH DESCRIPTION\n");
    page += RoffParagraphs(natport::ProgramSummary());
    page += QStringLiteral(".PP\n"
                           "Only the data asked for goes to standard output; every message goes to "
                           "standard error.\n"
                           ".SH COMMANDS\n");
    for (const CommandSpec* command : natport::RegisteredCommands()) {
        page += QStringLiteral(".SS ") + Roff(command->name) + u'\n';
        // The full stop is added here because the fish and zsh completions show the same summary
        // without one.
        page += Roff(command->summary) + QStringLiteral(".\n");
        page += Usage(*command);
        page += RoffParagraphs(command->about);
        // The .RS and .RE set the options one level deeper and have to stay paired, or the indent
        // would carry over into the next command.
        if (!command->options.isEmpty())
            page += QStringLiteral(".PP\n.RS\n") + RoffOptions(command->options) +
                    QStringLiteral(".RE\n");
        page += RoffParagraphs(command->notes);
    }
    page += QStringLiteral(".SS help\n"
                           "The help of one command: \\fBnatport help\\fR \\fICMD\\fR, the same as "
                           "\\fBnatport\\fR \\fICMD\\fR \\fB\\-\\-help\\fR.\n"
                           ".SH OPTIONS FOR EVERY COMMAND\n");
    page += RoffOptions(natport::CommonOptions());

    page += QStringLiteral(".SH EXIT STATUS\n");
    // A line of two blanks, a number, two blanks and a meaning opens an item: "  0  done" gives
    // the tag 0 and the text "done". Other indented lines continue the item before them, and lines
    // that are not indented are left out.
    static const QRegularExpression status(QStringLiteral("^  (\\d+)  (.*)$"));
    for (const QString& line : natport::ExitStatusHelp().split(u'\n', Qt::SkipEmptyParts)) {
        if (const QRegularExpressionMatch m = status.match(line); m.hasMatch())
            page +=
                QStringLiteral(".TP\n.B ") + m.captured(1) + u'\n' + Roff(m.captured(2)) + u'\n';
        else if (line.startsWith(u' '))
            page += Roff(line.trimmed()) + u'\n';
    }

    // This part is written by hand, not made from declarations: a change to a file name, a folder
    // or an environment variable in the programs has to be repeated here.
    page += QStringLiteral(
        ".SH FILES\n"
        ".TP\n"
        ".B Birthday.bdy\n"
        "The data file that Natdesk, Natwatch and natport (without \\fB\\-\\-file\\fR) "
        "use: beside the programs when a file of that name is there or the user may write "
        "their folder; otherwise, as for programs installed in \\fI/usr/bin\\fR, "
        "\\fI$XDG_DATA_HOME/korvane\\-birthdays/Birthday.bdy\\fR, or "
        "\\fI~/.local/share/korvane\\-birthdays/Birthday.bdy\\fR when \\fBXDG_DATA_HOME\\fR "
        "is not set. That folder is made, for the user only, on first use.\n"
        ".TP\n"
        ".B .Birthday.bdy.lock\n"
        "Beside the data file while Natdesk or an import has it: only one of them "
        "changes the file at a time.\n"
        ".TP\n"
        ".B ~~Tmp~~.Tmp\n"
        "Beside the data file while it is replaced in one step (an import, a sync, a "
        "deletion in Natdesk).\n"
        ".TP\n"
        ".I ~/.cache/korvane\\-birthdays/\n"
        "What publish and sync know of each server collection "
        "(\\fI$XDG_CACHE_HOME/korvane\\-birthdays/\\fR when that is set).\n"
        ".TP\n"
        ".I ~/.netrc\n"
        "The password for a server, by its host name; refused while others may read or "
        "write it.\n"
        ".SH ENVIRONMENT\n"
        ".TP\n"
        ".B XDG_DATA_HOME\n"
        "Where the user's own data folder is, for programs in a folder the user cannot "
        "write.\n"
        ".TP\n"
        ".B XDG_CACHE_HOME\n"
        "Where the cache folder is.\n"
        ".TP\n"
        ".B NATPORT_PASSWORD\n"
        "The server's password, when \\fI~/.netrc\\fR has none.\n"
        ".SH SEE ALSO\n"
        ".BR Natdesk (1),\n"
        ".BR Natwatch (1)\n");
    return page;
}

// ---- Shell completion

QString Words(const QStringList& words)
{
    // The shells part the list at its blanks again, so a value that held a blank would be offered
    // as two.
    return words.join(u' ');
}

// Every option that takes a value, for skipping values while the command is
// looked for.
QStringList ValueOptions()
{
    QStringList names;
    // While the command is still being looked for, it is not known whose options apply, so an
    // option counts as taking a value as soon as one command declares it so.
    QList<OptionSpec> all = natport::CommonOptions();
    for (const CommandSpec* c : natport::RegisteredCommands())
        all += c->options;
    for (const OptionSpec& o : all) {
        if (!o.takesValue)
            continue;
        names.append(o.name);
        if (!o.alias.isEmpty())
            names.append(o.alias);
    }
    // Commands may declare the same option, and the bash pattern needs each name once.
    names.removeDuplicates();
    return names;
}

QStringList CommandNames()
{
    // The word "help" is not added here: bash and fish add it where a command is expected, while
    // behind "help" itself the names alone are offered.
    QStringList names;
    for (const CommandSpec* c : natport::RegisteredCommands())
        names.append(c->name);
    return names;
}

QString BashCompletion()
{
    // The loop finds the command among the words before the cursor. An option that takes a value
    // moves the index one word further, so that in "natport --file my.bdy import" the word my.bdy
    // is not taken for the command. The script then answers in order: the value of the option just
    // before the cursor, options if the current word begins with a hyphen, and last a command or a
    // file.
    QString s =
        QStringLiteral("# bash completion for natport, made from its commands' declarations\n"
                       "_natport()\n"
                       "{\n"
                       "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
                       "    local command= i\n"
                       "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
                       "        case ${COMP_WORDS[i]} in\n"
                       "        %1) ((i++)) ;;\n"
                       "        --) ;;\n"
                       "        -*) ;;\n"
                       "        *) command=${COMP_WORDS[i]}; break ;;\n"
                       "        esac\n"
                       "    done\n"
                       "    COMPREPLY=()\n")
            .arg(ValueOptions().join(u'|'));

    // An option's value.
    s += QStringLiteral("    case $command:$prev in\n");
    QList<const CommandSpec*> commands = natport::RegisteredCommands();
    // The command and the word before the cursor are matched together, so one option can offer
    // different values under two commands. For an option of import with an alias the pattern reads
    // "import:--output|import:-o".
    for (const CommandSpec* c : commands) {
        for (const OptionSpec& o : c->options) {
            if (!o.takesValue)
                continue;
            const ValueKind kind = ValuesOf(o);
            QString pattern = c->name + u':' + o.name;
            if (!o.alias.isEmpty())
                pattern += u'|' + c->name + u':' + o.alias;
            // An option with nothing to offer still gets a branch: its return leaves the reply
            // empty, where import would otherwise go on to offer file names as if an argument were
            // wanted.
            if (kind.files)
                s += QStringLiteral("    %1) _natport_files; return ;;\n").arg(pattern);
            else if (!kind.words.isEmpty())
                s += QStringLiteral("    %1) COMPREPLY=($(compgen -W \"%2\" -- \"$cur\")); "
                                    "return ;;\n")
                         .arg(pattern, Words(kind.words));
            else
                s += QStringLiteral("    %1) return ;;\n").arg(pattern);
        }
    }
    // These follow the commands' own patterns because bash takes the first one that matches, so a
    // command's declaration wins. The star also matches the empty command, before one is typed.
    // Every common option with a value is given file names here, whatever its help says; one of
    // another kind would need its own branch.
    for (const OptionSpec& o : natport::CommonOptions()) {
        if (o.takesValue)
            s += QStringLiteral("    *:%1) _natport_files; return ;;\n").arg(o.name);
    }
    s += QStringLiteral("    esac\n");

    // Options, commands, words.
    s += QStringLiteral("    if [[ $cur == -* ]]; then\n"
                        "        case $command in\n");
    for (const CommandSpec* c : commands)
        s += QStringLiteral("        %1) COMPREPLY=($(compgen -W \"%2\" -- \"$cur\")) ;;\n")
                 .arg(c->name, Words(OptionNames(OptionsOf(*c))));
    // Reached while no command is typed yet, and for "help", which has no options of its own.
    s += QStringLiteral("        *) COMPREPLY=($(compgen -W \"%1\" -- \"$cur\")) ;;\n"
                        "        esac\n"
                        "        return\n"
                        "    fi\n")
             .arg(Words(OptionNames(natport::CommonOptions())));
    // The one arg() call fills both places marked %1. _natport_files may be defined below its
    // callers, since bash looks a function up when it is called. With only the line feed in IFS, a
    // file name with blanks stays one word, and compopt has the shell quote it when it is
    // inserted.
    s += QStringLiteral("    case $command in\n"
                        "    '') COMPREPLY=($(compgen -W \"%1 help\" -- \"$cur\")) ;;\n"
                        "    help) COMPREPLY=($(compgen -W \"%1\" -- \"$cur\")) ;;\n"
                        "    import) _natport_files ;;\n"
                        "    esac\n"
                        "}\n"
                        "\n"
                        "_natport_files()\n"
                        "{\n"
                        "    compopt -o filenames 2>/dev/null\n"
                        "    local IFS=$'\\n'\n"
                        "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
                        "}\n"
                        "\n"
                        "complete -F _natport natport\n")
             .arg(Words(CommandNames()));
    return s;
}

// fish: one line per command, option and value.
QString FishQuoted(QString text)
{
    // Backslashes go first: the second replacement adds some of its own, which would otherwise be
    // doubled. "it's" becomes 'it\'s'.
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + text + u'\'';
}

QString FishCompletion()
{
    // The -f turns file names off for natport as a whole; the lines that want them, for options
    // that take a file and for import's arguments, turn them on again with -F.
    QString s = QStringLiteral("# fish completion for natport, made from its commands' "
                               "declarations\n"
                               "complete -c natport -f\n");
    const QString commands = Words(CommandNames()) + QStringLiteral(" help");
    // A command is offered only as long as neither a command nor "help" has been typed. All texts
    // go in by one arg() call, which does not search the texts it inserts; in chained calls a "%2"
    // inside a summary would be taken for a place to fill.
    for (const CommandSpec* c : natport::RegisteredCommands())
        s += QStringLiteral("complete -c natport -n %1 -a %2 -d %3\n")
                 .arg(FishQuoted(QStringLiteral("not __fish_seen_subcommand_from ") + commands),
                      c->name, FishQuoted(c->summary));
    s += QStringLiteral("complete -c natport -n %1 -a help -d %2\n")
             .arg(FishQuoted(QStringLiteral("not __fish_seen_subcommand_from ") + commands),
                  FishQuoted(QStringLiteral("the help of one command")));
    s += QStringLiteral("complete -c natport -n %1 -a %2\n")
             .arg(FishQuoted(QStringLiteral("__fish_seen_subcommand_from help")),
                  FishQuoted(Words(CommandNames())));
    const auto option = [&](const QString& condition, const OptionSpec& o) {
        QString line = QStringLiteral("complete -c natport");
        if (!condition.isEmpty())
            line += QStringLiteral(" -n ") + FishQuoted(condition);
        // fish wants the names without their hyphens: "--format" becomes "format" and "-o" becomes
        // "o". So a name has to begin with two hyphens, and an alias has to be one hyphen and one
        // letter.
        line += QStringLiteral(" -l ") + o.name.mid(2);
        if (!o.alias.isEmpty())
            line += QStringLiteral(" -s ") + o.alias.mid(1);
        if (o.takesValue) {
            const ValueKind kind = ValuesOf(o);
            // Here -r demands a value and -F lets it be a file, while -x demands a value and keeps
            // file names out.
            if (kind.files)
                line += QStringLiteral(" -r -F");
            else if (!kind.words.isEmpty())
                line += QStringLiteral(" -x -a ") + FishQuoted(Words(kind.words));
            else
                line += QStringLiteral(" -x");
        }
        // An option whose values have entries of their own gets no one text.
        const QList<HelpEntry> entries = HelpEntries(o);
        if (entries.size() == 1 && !entries.first().lines.isEmpty())
            line += QStringLiteral(" -d ") + FishQuoted(entries.first().lines.first());
        return line + u'\n';
    };
    // With no condition the -n is left out, and the option is offered before a command as well as
    // after it.
    for (const OptionSpec& o : natport::CommonOptions())
        s += option({}, o);
    for (const CommandSpec* c : natport::RegisteredCommands()) {
        for (const OptionSpec& o : c->options)
            s += option(QStringLiteral("__fish_seen_subcommand_from ") + c->name, o);
    }
    s += QStringLiteral("complete -c natport -n %1 -F\n")
             .arg(FishQuoted(QStringLiteral("__fish_seen_subcommand_from import")));
    return s;
}

// A word in single quotes for a POSIX shell or zsh.
QString ShellQuoted(QString text)
{
    // Nothing can be escaped inside single quotes, so the quotes are closed, an escaped quote is
    // put in and they are opened again: "it's" becomes 'it'\''s'.
    text.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + text + u'\'';
}

// zsh: the commands and each command's options, values and files.
QString ZshCompletion()
{
    // The #compdef line has to come first: zsh reads it there to tie the file to natport. Word 1
    // is natport itself, so the script offers commands while the cursor is in word 2, and later
    // picks the options by that word.
    QString s = QStringLiteral("#compdef natport\n"
                               "# zsh completion for natport, made from its commands' "
                               "declarations\n"
                               "_natport() {\n"
                               "  local -a commands\n"
                               "  commands=(\n");
    // The first colon parts the name from its description, so a command's name must not hold one.
    for (const CommandSpec* c : natport::RegisteredCommands())
        s += QStringLiteral("    %1\n").arg(ShellQuoted(c->name + u':' + c->summary));
    s += QStringLiteral("    'help:the help of one command'\n"
                        "  )\n"
                        "  if (( CURRENT == 2 )); then\n"
                        "    _describe command commands\n"
                        "    return\n"
                        "  fi\n"
                        "  local -a options\n"
                        "  case $words[2] in\n");
    const auto spec = [](const OptionSpec& o) {
        QString action;
        if (o.takesValue) {
            const ValueKind kind = ValuesOf(o);
            // _files completes file names and a list in parentheses offers its words. The single
            // blank as an action says that a value is due but that there is nothing to suggest.
            action = kind.files             ? QStringLiteral(":file:_files")
                     : kind.words.isEmpty() ? QStringLiteral(":value: ")
                                            : QStringLiteral(":value:(%1)").arg(Words(kind.words));
        }
        // The braces stay outside the quotes so that zsh expands them: {-o,--output}':file:_files'
        // becomes two entries, one for each name, with the same action. An option without a value
        // gets an empty pair of quotes, which adds nothing.
        QString names = o.alias.isEmpty() ? o.name : u'{' + o.alias + u',' + o.name + u'}';
        return QStringLiteral("      %1%2\n").arg(names, ShellQuoted(action));
    };
    for (const CommandSpec* c : natport::RegisteredCommands()) {
        s += QStringLiteral("    %1)\n    options=(\n").arg(c->name);
        for (const OptionSpec& o : OptionsOf(*c))
            s += spec(o);
        s += QStringLiteral("    )\n");
        // The star stands for all arguments that are not options.
        if (c->name == u"import")
            s += QStringLiteral("    options+=('*:file:_files')\n");
        s += QStringLiteral("    ;;\n");
    }
    // Dropping the first word and lowering CURRENT belong together: _arguments then sees the
    // command as the program's name and counts arguments from behind it, which is why the command
    // after "help" is number 1.
    s += QStringLiteral("    help) options=('1:command:(%1)') ;;\n"
                        "  esac\n"
                        "  shift words\n"
                        "  (( CURRENT-- ))\n"
                        "  _arguments -s $options\n"
                        "}\n"
                        "_natport \"$@\"\n")
             .arg(Words(CommandNames()));
    return s;
}

// For a terminal whose character set lacks a letter of the page (a text
// about other scripts names some), the letter's Latin form in its place, as
// the data file would store it.
QString WithFallbacks(const QString& page)
{
    // Finds the escapes that Roff() wrote, so it has to run on the finished page.
    static const QRegularExpression escape(QStringLiteral("\\\\\\[u([0-9A-F]{4})\\]"));
    QString fallbacks;
    QStringList seen;
    for (const QRegularExpressionMatch& m : escape.globalMatch(page)) {
        const QString code = m.captured(1);
        const QChar letter(code.toUShort(nullptr, 16));
        // One definition is enough for a letter however often the page uses it, and the letters of
        // Latin-1 get none.
        if (seen.contains(code) || letter.unicode() <= 0xFF)
            continue;
        seen.append(code);
        const QString latin = cp1252::nearestForm(QString(letter));
        // A form equal to the letter would be no fallback, so it gets no line. For ł with the form
        // "l" the line is ".fchar \[u0142] l", which groff uses only where the letter itself
        // cannot be shown.
        if (latin != QString(letter))
            fallbacks += QStringLiteral(".fchar \\[u%1] %2\n").arg(code, Roff(latin));
    }
    // The definitions have to come before the first letter that needs them, yet behind the .TH
    // line that opens the page.
    const qsizetype afterHeader = page.indexOf(u'\n') + 1;
    return page.left(afterHeader) + fallbacks + page.mid(afterHeader);
}

bool WriteFile(const QString& path, const QString& text)
{
    // QSaveFile writes to a temporary file, and only commit() puts it in the place of the path, so
    // a failure leaves an earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        std::fprintf(stderr, "kb_natportdocs: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kb_natportdocs FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + u'/';
    // The folder has to exist, as nothing here makes it. The first failure, which WriteFile() has
    // already reported, stops the chain: files written before it stay, those after it are not
    // tried, and the program ends with 1, while wrong usage ends with 2.
    const bool written =
        WriteFile(folder + QStringLiteral("natport.1"), WithFallbacks(ManualPage())) &&
        WriteFile(folder + QStringLiteral("natport.bash"), BashCompletion()) &&
        WriteFile(folder + QStringLiteral("_natport"), ZshCompletion()) &&
        WriteFile(folder + QStringLiteral("natport.fish"), FishCompletion());
    return written ? 0 : 1;
}

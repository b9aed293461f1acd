/*
 * Reads the program's arguments into an Invocation in two passes. SplitArguments first sorts them
 * into options and words, checking options against those of all commands, because an option may
 * stand before the command it belongs to. ReadCommandLine then finds the command, refuses options
 * that do not go with it and lets the command's own check read the rest. Work is done on a local
 * Invocation, which is copied to the caller's only on success.
 */
#include "commands/CommandLine.h"

#include "commands/CommandRegistry.h"

namespace natport {
namespace {

// The option a name or alias stands for, among every command's and the
// common ones; nullptr for an option natport does not have.
const OptionSpec* KnownOption(const QString& name)
{
    for (const OptionSpec& o : CommonOptions()) {
        if (o.name == name || (!o.alias.isEmpty() && o.alias == name))
            return &o;
    }
    for (const CommandSpec* c : RegisteredCommands()) {
        for (const OptionSpec& o : c->options) {
            if (o.name == name || (!o.alias.isEmpty() && o.alias == name))
                return &o;
        }
    }
    return nullptr;
}

// Parts the arguments into options and words: each option once, with its
// value when it takes one.
bool SplitArguments(const QStringList& arguments, GivenOptions& given, QStringList& words,
                    bool& help, bool& version, QString& error)
{
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // A lone "-" counts as a word, and so does anything after "--": "-- -list.csv" gives the
        // word "-list.csv".
        if (optionsEnded || arg == u"-" || !arg.startsWith(u'-')) {
            words.append(arg);
            continue;
        }
        if (arg == u"--") {
            optionsEnded = true;
            continue;
        }
        if (arg == u"--help" || arg == u"-h") {
            help = true;
            continue;
        }
        if (arg == u"--version" || arg == u"-V") {
            version = true;
            continue;
        }
        QString name = arg;
        QString value;
        bool hasValue = false;
        // Splits at the first "=" only, so "--file=a=b" has the value "a=b". Short options are not
        // split.
        if (const qsizetype eq = arg.indexOf(u'='); arg.startsWith(u"--") && eq > 0) {
            name = arg.left(eq);
            value = arg.mid(eq + 1);
            hasValue = true;
        }
        const OptionSpec* option = KnownOption(name);
        if (!option) {
            error = QStringLiteral("unknown option %1").arg(arg);
            return false;
        }
        // From here on the option goes by its main name, so an alias and the full name together
        // are caught as given twice, and later lookups need only one spelling.
        name = option->name;
        // hasValue is kept apart from the text because a value may be empty: "--prune=" is refused
        // although nothing follows the sign.
        if (!option->takesValue && hasValue) {
            error = QStringLiteral("option %1 takes no value").arg(name);
            return false;
        }
        if (option->takesValue && !hasValue) {
            if (i + 1 >= arguments.size()) {
                error = QStringLiteral("option %1 needs a value").arg(arg);
                return false;
            }
            // Takes the next argument whatever it looks like, so "--calendar --help" asks for a
            // calendar named "--help" and not for help.
            value = arguments[++i];
        }
        if (given.has(name)) {
            error = QStringLiteral("option %1 is given twice").arg(name);
            return false;
        }
        given.set(name, value);
    }
    return true;
}

} // namespace

bool ReadCommandLine(const QStringList& arguments, Invocation& invocation, QString& error)
{
    Invocation inv;
    GivenOptions given;
    QStringList words;
    if (!SplitArguments(arguments, given, words, inv.help, inv.version, error))
        return false;
    // The version is asked for: nothing else on the line matters.
    if (inv.version) {
        invocation = inv;
        return true;
    }

    const CommandSpec* command = nullptr;
    bool helpCommand = false;
    if (!words.isEmpty()) {
        // "help" is told apart before the lookup, so `command` stays null for it and the tests
        // below have to ask for helpCommand too.
        helpCommand = words.first() == u"help";
        command = helpCommand ? nullptr : FindCommand(words.first());
        if (!command && !helpCommand) {
            error = QStringLiteral("unknown command \"%1\"").arg(words.first());
            return false;
        }
        words.removeFirst();
    }

    // Help is asked for: whatever else is wrong with the line does not matter.
    if (inv.help || helpCommand) {
        if (helpCommand) {
            inv.command = QStringLiteral("help");
            if (!words.isEmpty()) {
                const CommandSpec* topic = FindCommand(words.first());
                if (!topic) {
                    error = QStringLiteral("unknown command \"%1\"").arg(words.first());
                    return false;
                }
                // Stores the declared name. Words after the topic are ignored.
                inv.helpTopic = topic->name;
            }
        } else if (command) {
            // With neither a command nor a topic, helpTopic is left unset.
            inv.command = command->name;
            inv.helpTopic = command->name;
        }
        inv.help = true;
        invocation = inv;
        return true;
    }

    if (!command) {
        error = QStringLiteral("no command given");
        return false;
    }
    inv.command = command->name;
    for (const QString& name : given.names()) {
        if (name == u"--file")
            continue;
        if (const OptionSpec* option = command->option(name); !option) {
            // Cannot be null: SplitArguments has let through only names that KnownOption finds.
            const OptionSpec* known = KnownOption(name);
            error =
                QStringLiteral("option %1 does not go with %2")
                    .arg(known->alias.isEmpty() ? name : known->alias + u'/' + name, command->name);
            return false;
        }
    }
    if (given.has(QStringLiteral("--file"))) {
        inv.dataFile = given.value(QStringLiteral("--file"));
        inv.dataFileGiven = true;
    }
    if (inv.dataFile.isEmpty()) {
        error = QStringLiteral("option --file needs a file name");
        return false;
    }
    // A command's check takes the words it uses out of the list. One without a check accepts no
    // words at all.
    if (command->check ? !command->check(given, words, inv, error) : !NoWordsLeft(words, error))
        return false;
    // Catches words that the command's check left behind without complaint.
    if (!NoWordsLeft(words, error))
        return false;
    invocation = inv;
    return true;
}

} // namespace natport

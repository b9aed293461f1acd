/*
 * Small tests for reading a command's line: the lookup of a declared option, and two checks that
 * set `error` only when they return false.
 */
#include "commands/CommandSpec.h"

namespace natport {

const OptionSpec* CommandSpec::option(const QString& optionName) const
{
    for (const OptionSpec& o : options) {
        // Aliases are not compared, so callers pass the full name, as GivenOptions holds it.
        if (o.name == optionName)
            return &o;
    }
    return nullptr;
}

bool NoWordsLeft(const QStringList& words, QString& error)
{
    if (words.isEmpty())
        return true;
    error = QStringLiteral("unexpected argument \"%1\"").arg(words.first());
    return false;
}

bool NotEmpty(const GivenOptions& given, const QString& option, const QString& what, QString& error)
{
    if (!given.has(option) || !given.value(option).isEmpty())
        return true;
    error = QStringLiteral("option %1 needs %2").arg(option, what);
    return false;
}

} // namespace natport

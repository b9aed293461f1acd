#include "dav/Credentials.h"

#include "terminal/TerminalIo.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace natport {
namespace {

QStringList NetrcTokens(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList tokens;
    bool inMacro = false;
    for (const QString& line : text.split(u'\n')) {
        if (inMacro) {
            inMacro = !line.trimmed().isEmpty();
            continue;
        }
        for (const QString& word : line.split(blanks, Qt::SkipEmptyParts)) {
            if (word == u"macdef") {
                // The rest of the line is the macro's name, its body follows.
                inMacro = true;
                break;
            }
            tokens.append(word);
        }
    }
    return tokens;
}

} // namespace

NetrcEntry NetrcFor(const QString& netrcText, const QString& host)
{
    const QStringList tokens = NetrcTokens(netrcText);
    NetrcEntry matched;
    NetrcEntry fallback;
    NetrcEntry* current = nullptr;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString& t = tokens[i];
        if (t == u"machine" && i + 1 < tokens.size()) {
            const QString name = tokens[++i];
            current =
                !matched.found && name.compare(host, Qt::CaseInsensitive) == 0 ? &matched : nullptr;
            if (current)
                current->found = true;
        } else if (t == u"default") {
            current = fallback.found ? nullptr : &fallback;
            if (current)
                current->found = true;
        } else if ((t == u"login" || t == u"password" || t == u"account") &&
                   i + 1 < tokens.size()) {
            const QString value = tokens[++i];
            if (!current)
                continue;
            if (t == u"login")
                current->login = value;
            else if (t == u"password")
                current->password = value;
        }
    }
    return matched.found ? matched : fallback;
}

bool ResolveCredentials(const QString& givenUser, const QString& host,
                        const CredentialSources& sources, Credentials& credentials, QString& error)
{
    const NetrcEntry netrc = NetrcFor(sources.netrcText, host);
    Credentials c;
    c.user = givenUser.isEmpty() ? netrc.login : givenUser;
    if (c.user.isEmpty()) {
        credentials = c;
        return true;
    }
    if (netrc.found && !netrc.password.isEmpty() &&
        (netrc.login.isEmpty() || netrc.login == c.user)) {
        c.password = netrc.password;
    } else if (sources.environmentSet) {
        c.password = sources.environmentPassword;
    } else if (!sources.ask ||
               !sources.ask(QStringLiteral("Password for %1 on %2: ").arg(c.user, host),
                            c.password)) {
        error = QStringLiteral("no password for %1 on %2: put it in ~/.netrc (machine %2) or in "
                               "NATPORT_PASSWORD, or run natport on a terminal to be asked")
                    .arg(c.user, host);
        return false;
    }
    credentials = c;
    return true;
}

CredentialSources SystemCredentialSources()
{
    CredentialSources s;
    QFile netrc(QDir::home().filePath(QStringLiteral(".netrc")));
    if (netrc.open(QIODevice::ReadOnly))
        s.netrcText = QString::fromUtf8(netrc.readAll());
    s.environmentSet = qEnvironmentVariableIsSet("NATPORT_PASSWORD");
    s.environmentPassword = qEnvironmentVariable("NATPORT_PASSWORD");
    s.ask = [](const QString& prompt, QString& answer) { return AskWithoutEcho(prompt, answer); };
    return s;
}

} // namespace natport

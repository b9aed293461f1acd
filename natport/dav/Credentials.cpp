#include "dav/Credentials.h"

#include "keyring/PasswordStore.h"

#include "terminal/TerminalIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace natport {
namespace {

// Goes line by line because only an empty line ends a macro. "macdef init", "cd /tmp", an empty
// line and "machine h" give just the tokens "machine" and "h".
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

constexpr qint64 kNetrcLimit = 1024 * 1024;

// The permissions as chmod's octal digits: "644".
QString ModeText(QFile::Permissions p)
{
    const int owner = (p & QFile::ReadOwner ? 4 : 0) + (p & QFile::WriteOwner ? 2 : 0) +
                      (p & QFile::ExeOwner ? 1 : 0);
    const int group = (p & QFile::ReadGroup ? 4 : 0) + (p & QFile::WriteGroup ? 2 : 0) +
                      (p & QFile::ExeGroup ? 1 : 0);
    const int other = (p & QFile::ReadOther ? 4 : 0) + (p & QFile::WriteOther ? 2 : 0) +
                      (p & QFile::ExeOther ? 1 : 0);
    return QStringLiteral("%1%2%3").arg(owner).arg(group).arg(other);
}

} // namespace

NetrcEntry NetrcFor(const QString& netrcText, const QString& host)
{
    const QStringList tokens = NetrcTokens(netrcText);
    NetrcEntry matched;
    NetrcEntry fallback;
    // The entry being filled, or null while passing over one that does not count: another host's,
    // or a second match. For host b, "machine a login x default login y" drops x and keeps y.
    NetrcEntry* current = nullptr;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString& t = tokens[i];
        if (t == u"machine" && i + 1 < tokens.size()) {
            // The value is taken together with its keyword, so a password that reads "machine" or
            // "default" does not begin a new entry.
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
            // An account's value is consumed as well, though it is kept nowhere; otherwise it
            // could be read as a keyword.
            const QString value = tokens[++i];
            if (!current)
                continue;
            if (t == u"login")
                current->login = value;
            else if (t == u"password")
                current->password = value;
        }
    }
    // The default serves only when no machine matched, wherever it stands in the text.
    return matched.found ? matched : fallback;
}

bool ResolveCredentials(const QString& givenUser, const QString& host,
                        const CredentialSources& sources, Credentials& credentials, QString& error)
{
    if (!sources.netrcRefusal.isEmpty()) {
        error = sources.netrcRefusal;
        return false;
    }
    const NetrcEntry netrc = NetrcFor(sources.netrcText, host);
    Credentials c;
    c.user = givenUser.isEmpty() ? netrc.login : givenUser;
    if (c.user.isEmpty()) {
        credentials = c;
        return true;
    }
    QString keyringProblem;
    if (netrc.found && !netrc.password.isEmpty() &&
        (netrc.login.isEmpty() || netrc.login == c.user)) {
        c.password = netrc.password;
    } else if (sources.environmentSet) {
        c.password = sources.environmentPassword;
    } else if (!sources.passingKeyring && sources.keyring &&
               sources.keyring(host, c.user, c.password, keyringProblem)) {
        c.fromKeyring = true; // kept there by an earlier run's --save-password
    } else if (!sources.ask ||
               !sources.ask(QStringLiteral("Password for %1 on %2: ").arg(c.user, host),
                            c.password)) {
        error = QStringLiteral("no password for %1 on %2: put it in ~/.netrc (machine %2) or in "
                               "NATPORT_PASSWORD, or run natport on a terminal to be asked "
                               "(--save-password keeps it in the keyring for the next runs)")
                    .arg(c.user, host);
        if (!keyringProblem.isEmpty())
            error += QStringLiteral("; the keyring could not be asked: %1").arg(keyringProblem);
        return false;
    }
    credentials = c;
    return true;
}

QString NetrcRefusal(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (!info.isFile())
        return QStringLiteral("%1 is no ordinary file; natport takes no password from it")
            .arg(path);
    if (info.size() > kNetrcLimit)
        return QStringLiteral("%1 is larger than 1 MiB; natport takes no password from it")
            .arg(path);
    // Execute bits do not count: modes 600 and 700 pass, while 640 is refused for the group's read
    // bit.
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    if (!(info.permissions() & others))
        return {};
    return QStringLiteral("%1 may be read or written by others than you (mode %2); natport "
                          "takes no password while it is: chmod 600 %1")
        .arg(path, ModeText(info.permissions()));
}

namespace {

// The start of the file's text, at most kNetrcLimit bytes; empty when it
// cannot be read.
QByteArray ReadNetrc(FileCalls& calls, const QString& path)
{
    FileCalls::Handle handle = 0;
    if (calls.open(path, FileCalls::Access::ReadOnly, handle) != FileError::None)
        return {};
    // Room for the whole limit is made first, then cut to the bytes that came. A file that has
    // grown since its size was checked is still read only up to the limit.
    QByteArray text(qsizetype(kNetrcLimit), '\0');
    qint64 got = 0;
    if (calls.readAt(handle, 0, text.data(), kNetrcLimit, got) != FileError::None)
        got = 0;
    calls.close(handle);
    text.truncate(qsizetype(got));
    return text;
}

} // namespace

CredentialSources SystemCredentialSources(FileCalls& calls)
{
    CredentialSources s;
    const QString path = QDir::home().filePath(QStringLiteral(".netrc"));
    s.netrcRefusal = NetrcRefusal(path);
    bool ordinary = false;
    if (s.netrcRefusal.isEmpty() && calls.isOrdinaryFile(path, ordinary) == FileError::None &&
        ordinary)
        s.netrcText = QString::fromUtf8(ReadNetrc(calls, path));
    s.environmentSet = qEnvironmentVariableIsSet("NATPORT_PASSWORD");
    s.environmentPassword = qEnvironmentVariable("NATPORT_PASSWORD");
    s.keyring = [](const QString& host, const QString& user, QString& password, QString& problem) {
        return SystemPasswordStore().lookup(host, user, password, problem);
    };
    s.ask = [](const QString& prompt, QString& answer) { return AskWithoutEcho(prompt, answer); };
    return s;
}

} // namespace natport

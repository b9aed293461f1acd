/*
 * Turns the collection address a user typed into a folder URL, decides whether a password may be
 * sent to it, and takes member names out of the server's hrefs. Parsing writes the target only on
 * success.
 */
#include "dav/DavUrl.h"

#include <QHostAddress>

namespace natport {

bool IsLoopbackHost(const QString& host)
{
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    // Only a literal address parses here; another host name gives a null address and counts as
    // remote, with no lookup made.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool DavTarget::mayCarryPassword() const
{
    return secure() || IsLoopbackHost(host());
}

QString DavTarget::shown() const
{
    return url.toString(QUrl::RemoveUserInfo);
}

bool ParseDavTarget(const QString& text, DavTarget& target, QString& error)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") ||
        url.host().isEmpty()) {
        error = QStringLiteral("\"%1\" is not an http:// or https:// URL").arg(text);
        return false;
    }
    if (!url.userInfo().isEmpty()) {
        error = QStringLiteral("the URL must not hold a user name or password; give the user "
                               "with --user and the password in ~/.netrc, NATPORT_PASSWORD or "
                               "when asked");
        return false;
    }
    QUrl folder = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    // Without the slash, resolving "a.ics" against "/cal" would replace "cal" instead of going
    // inside it.
    if (!folder.path().endsWith(u'/'))
        folder.setPath(folder.path() + u'/');
    target.url = folder;
    return true;
}

QString ResourceName(const QString& href)
{
    QString path = QUrl(href).path();
    while (path.endsWith(u'/'))
        path.chop(1);
    // With no slash left, lastIndexOf gives -1 and the whole path is taken; "/" gives an empty
    // name.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace natport

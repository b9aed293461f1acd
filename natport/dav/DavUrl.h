#pragma once

#include <QString>
#include <QUrl>

namespace natport {

// The collection a user names on the command line: an http or https URL whose
// path is taken as a folder (a slash is added at its end).
struct DavTarget
{
    QUrl url;
    QString host() const { return url.host(); }
    bool secure() const { return url.scheme() == u"https"; }
    // Whether a password may go to it: over TLS, or to this machine itself.
    bool mayCarryPassword() const;
    // The URL as shown in messages: without any user or password in it.
    QString shown() const;
};

// False, with `error` for the user, when `text` is no http(s) URL with a host
// or carries a user name or password of its own.
bool ParseDavTarget(const QString& text, DavTarget& target, QString& error);

// "localhost", 127.0.0.0/8 and ::1.
bool IsLoopbackHost(const QString& host);

// The last segment of a resource's path, percent-decoded: "a.ics" for
// "/cal/a.ics" and for "https://host/cal/a.ics".
QString ResourceName(const QString& href);

} // namespace natport

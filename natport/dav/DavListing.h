#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace natport {

// One <response> of a WebDAV multistatus answer, with the properties the
// server found (those in a propstat with status 200).
struct DavResource
{
    QString href;    // as the server wrote it, percent-encoded
    QByteArray etag; // with its quotes, as If-Match wants it
    bool collection = false;
    bool calendar = false;    // resourcetype caldav:calendar
    bool addressBook = false; // resourcetype carddav:addressbook
    QString data;             // calendar-data or address-data, when asked for
    int status = 200;         // of the response itself when it gives one
};

// Reads a multistatus answer (RFC 4918). False, with `error` naming the line,
// when it is not well-formed XML or has no multistatus element.
// `syncToken`, when given, gets the answer's DAV:sync-token.
bool ParseMultistatus(const QByteArray& xml, QList<DavResource>& resources, QString& error,
                      QByteArray* syncToken = nullptr);

// The status code of an "HTTP/1.1 404 Not Found" line; 0 when it has none.
int StatusOfLine(const QString& line);

} // namespace natport

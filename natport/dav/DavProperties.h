#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace natport {

// One <response> of an answer to a PROPFIND that looks for the user's
// collections: what the resource is, and where it points to (only the
// properties of a propstat with status 200).
struct DavFound
{
    QString href; // as the server wrote it, percent-encoded
    int status = 200;
    bool collection = false;
    bool calendar = false;    // resourcetype caldav:calendar
    bool addressBook = false; // resourcetype carddav:addressbook
    QString displayName;      // DAV:displayname; empty when it has none
    QByteArray syncToken;     // DAV:sync-token; none when it holds a control character
    // DAV:current-user-principal (RFC 5397), the calendar-home-set (RFC
    // 4791) and addressbook-home-set (RFC 6352): their hrefs.
    QStringList principal;
    QStringList calendarHomes;
    QStringList addressBookHomes;
    // The components a calendar takes (supported-calendar-component-set);
    // empty when the server names none, which means every kind.
    QStringList components;
};

// Reads such an answer. False, with `error` naming the line, when it is not
// well-formed XML, has no multistatus element, or goes beyond natport's
// bounds (more than 10,000 responses, a name or href longer than 8 KiB,
// more than 100 hrefs in one property).
bool ReadDavProperties(const QByteArray& xml, QList<DavFound>& found, QString& error);

} // namespace natport

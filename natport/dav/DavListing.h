#pragma once

#include "dav/XmlIntake.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QXmlStreamReader>

#include <functional>
#include <vector>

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
    QByteArray syncToken;     // a collection's DAV:sync-token property, when asked for
    int status = 200;         // of the response itself when it gives one
    // Why natport cannot use this member ("its ETag holds control
    // characters"); empty when it can. Its data is then left out.
    QString refused;
};

// How much of a multistatus answer is read.
struct MultistatusLimits
{
    qint64 itemBytes = 1024 * 1024;      // one member's calendar or address data
    qint64 keptBytes = 64 * 1024 * 1024; // of the answer, all but what is passed over
    qsizetype members = 100000;
};

// Reads a multistatus answer (RFC 4918) as it arrives, in pieces of any
// size, and hands over each response as soon as it is complete. Memory stays
// bounded by the limits whatever the answer holds: data larger than the
// item limit is passed over (the member is refused), as are an href or ETag
// longer than 8 KiB; the rest of the answer may not exceed the kept limit.
class MultistatusReader
{
public:
    // `each` gets every response; a text from it stops the reading as a
    // bound reached, which error() then tells.
    using Each = std::function<QString(DavResource&)>;
    MultistatusReader(const MultistatusLimits& limits, Each each);

    bool take(QByteArrayView chunk);
    // After the last piece: false when the answer was cut short.
    bool finish();
    // Stops the reading; error() tells `error`. A bound reached (too many
    // members, more than natport keeps) rather than a fault of the XML.
    bool fail(const QString& error);
    bool failBeyondBounds(const QString& error);
    bool beyondBounds() const { return m_beyondBounds; }
    // Names the line and the fault: "line 3: Opening and ending tag mismatch."
    QString error() const { return m_error; }
    // The answer's DAV:sync-token (RFC 6578), once read; empty if none.
    QByteArray syncToken() const { return m_syncToken; }

private:
    enum class Role {
        Other,
        Multistatus,
        Response,
        Propstat,
        Prop,
        ResourceType,
        Href,
        ResponseStatus,
        PropstatStatus,
        Etag,
        Data,
        SyncToken,
        PropSyncToken
    };
    bool pump();
    void startElement();
    void endElement(Role role);
    bool collecting() const { return m_field != Role::Other; }

    MultistatusLimits m_limits;
    Each m_each;
    XmlIntake m_intake;
    qint64 m_kept = 0;
    QXmlStreamReader m_xml;
    std::vector<Role> m_roles;
    bool m_sawMultistatus = false;
    bool m_rootEnded = false; // the document's element has ended
    qsizetype m_responses = 0;
    DavResource m_current;
    DavResource m_propstat;
    int m_propstatStatus = 0;
    Role m_field = Role::Other; // whose text is being gathered
    QString m_text;
    bool m_textCut = false;
    QString m_error;
    bool m_beyondBounds = false;
    QByteArray m_syncToken;
};

// The status code of an "HTTP/1.1 404 Not Found" line; 0 when it has none.
int StatusOfLine(const QString& line);

// Whether the text holds a control character (C0, DEL or C1): such an href
// or ETag is never put into a request or a file.
bool HoldsControlCharacters(QStringView text);
bool HoldsControlCharacters(QByteArrayView text);

} // namespace natport

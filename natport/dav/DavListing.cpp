/*
 * Parses a multistatus answer piece by piece and hands each response to a callback. take() puts a
 * chunk through the intake, counts what comes out and feeds it to the XML reader; pump() then
 * works through the events at hand, while startElement() and endElement() keep a stack with one
 * role for each open element. Properties gather in m_propstat, move to m_current when their
 * propstat has status 200, and go out when the response ends. The first error stays and stops the
 * reading. finish() has to follow the last piece, as a cut-off answer shows only there.
 */
#include "dav/DavListing.h"

#include "dav/DataSize.h"

#include <QUrl>

namespace natport {
namespace {

constexpr QStringView kDav = u"DAV:";
constexpr QStringView kCalDav = u"urn:ietf:params:xml:ns:caldav";
constexpr QStringView kCardDav = u"urn:ietf:params:xml:ns:carddav";
constexpr qsizetype kNameLimit = 8 * 1024; // an href, an ETag, a status line

// Compares the namespace's URI, not the prefix, so the server may bind "DAV:" to whatever prefix
// it likes.
bool Is(const QXmlStreamReader& xml, QStringView ns, QStringView name)
{
    return xml.namespaceUri() == ns && xml.name() == name;
}

} // namespace

bool HoldsControlCharacters(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u <= 0x9f))
            return true;
    }
    return false;
}

// Decoded first, because single bytes mislead: C3 85 is the letter U+00C5, though 85 alone lies in
// the C1 range, while C2 85 really is the control character U+0085.
bool HoldsControlCharacters(QByteArrayView text)
{
    return HoldsControlCharacters(QString::fromUtf8(text));
}

// Takes the second word once runs of white space are collapsed, so the reason phrase may be
// missing. "HTTP/1.1" alone, or a second word that is no number, gives 0.
int StatusOfLine(const QString& line)
{
    const QStringList parts = line.simplified().split(u' ');
    if (parts.size() < 2)
        return 0;
    bool ok = false;
    const int code = parts[1].toInt(&ok);
    return ok ? code : 0;
}

MultistatusReader::MultistatusReader(const MultistatusLimits& limits, Each each)
    : m_limits(limits), m_each(std::move(each)), m_intake(limits.itemBytes)
{
}

// Keeps the first error, since later ones tend to follow from it. Returns false so that callers
// can pass the result straight on.
bool MultistatusReader::fail(const QString& error)
{
    if (m_error.isEmpty())
        m_error = error;
    return false;
}

bool MultistatusReader::failBeyondBounds(const QString& error)
{
    // Asked before fail() fills m_error, so the flag describes the error that is kept and not a
    // later one.
    if (m_error.isEmpty())
        m_beyondBounds = true;
    return fail(error);
}

bool MultistatusReader::take(QByteArrayView chunk)
{
    if (!m_error.isEmpty())
        return false;
    QByteArray passed;
    if (!m_intake.take(chunk, passed))
        return fail(m_intake.error());
    // Counts what the intake let through, not the raw chunk, so data it drops does not use up the
    // limit. Bytes after the root element still count.
    m_kept += passed.size();
    if (m_kept > m_limits.keptBytes)
        return failBeyondBounds(
            QStringLiteral("more than %1").arg(DataSizeText(m_limits.keptBytes)));
    // Past the document's element the reader is asked nothing more: what
    // it says of an end it cannot yet see depends on where a piece ends.
    if (m_rootEnded)
        return true;
    m_xml.addData(passed);
    return pump();
}

bool MultistatusReader::finish()
{
    if (!m_error.isEmpty())
        return false;
    // Roles still on the stack mean that elements are open, even where the reader has reported no
    // error. An answer without a single byte passes this check and fails the next one.
    if (!m_rootEnded && (m_xml.hasError() || !m_roles.empty()))
        return fail(QStringLiteral("line %1: %2")
                        .arg(m_xml.lineNumber())
                        .arg(m_xml.hasError() ? m_xml.errorString()
                                              : QStringLiteral("Premature end of document.")));
    if (!m_sawMultistatus)
        return fail(QStringLiteral("no DAV:multistatus element"));
    return true;
}

bool MultistatusReader::pump()
{
    for (;;) {
        switch (m_xml.readNext()) {
        case QXmlStreamReader::Invalid:
            // This error is not final in QXmlStreamReader: after addData() it reads on where it
            // stopped. Whether the end really came too early is for finish() to tell.
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                return true;
            return fail(
                QStringLiteral("line %1: %2").arg(m_xml.lineNumber()).arg(m_xml.errorString()));
        case QXmlStreamReader::StartElement: startElement(); break;
        case QXmlStreamReader::EndElement: {
            // Copied before the pop, which would leave a reference dangling. The stack cannot be
            // empty here, because the reader reports an end tag without its start as an error.
            const Role role = m_roles.back();
            m_roles.pop_back();
            endElement(role);
            if (m_roles.empty()) {
                m_rootEnded = true;
                return m_error.isEmpty();
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (collecting() && !m_textCut) {
                const qsizetype limit = m_field == Role::Data ? m_limits.itemBytes : kNameLimit;
                // A piece that does not fit is dropped whole, and m_textCut keeps out all that
                // follows, so the text never has a gap. With 8000 characters of an href held, 300
                // more would pass 8192: the 8000 stay and the value counts as cut.
                if (m_text.size() + m_xml.text().size() > limit)
                    m_textCut = true;
                else
                    m_text += m_xml.text();
            }
            break;
        case QXmlStreamReader::EndDocument: return true;
        default: break;
        }
        if (!m_error.isEmpty())
            return false;
    }
}

// The parent's role decides what an element means. Below an unknown element everything becomes
// Other, so a DAV:href nested in a foreign property is not taken for the response's own.
void MultistatusReader::startElement()
{
    const Role parent = m_roles.empty() ? Role::Other : m_roles.back();
    Role role = Role::Other;
    // Tested before collecting(), whose branch would swallow it: such an element inside a value
    // marks that value as cut, just as outgrowing the limit in pump() does.
    if (m_xml.namespaceUri() == kXmlCutNamespace) {
        m_textCut |= collecting();
    } else if (m_roles.empty()) {
        if (Is(m_xml, kDav, u"multistatus")) {
            m_sawMultistatus = true;
            role = Role::Multistatus;
        }
    } else if (collecting()) {
        // Elements inside a value count with their text only.
    } else if (parent == Role::Multistatus) {
        if (Is(m_xml, kDav, u"response")) {
            if (++m_responses > m_limits.members) {
                // Leaves without pushing a role. The stack is then one short, which does no harm
                // as pump() stops on the error before the next event.
                failBeyondBounds(QStringLiteral("more than %1 members").arg(m_limits.members));
                return;
            }
            role = Role::Response;
            m_current = DavResource();
        } else if (Is(m_xml, kDav, u"sync-token")) {
            // The token of the whole answer. The same element inside a prop is a collection's
            // property and gets PropSyncToken.
            role = Role::SyncToken;
        }
    } else if (parent == Role::Response) {
        if (Is(m_xml, kDav, u"href"))
            role = Role::Href;
        else if (Is(m_xml, kDav, u"status"))
            role = Role::ResponseStatus;
        else if (Is(m_xml, kDav, u"propstat"))
            role = Role::Propstat;
        if (role == Role::Propstat) {
            // Kept apart from m_current because the status may come after the properties it
            // applies to.
            m_propstat = DavResource();
            m_propstatStatus = 0;
        }
    } else if (parent == Role::Propstat) {
        if (Is(m_xml, kDav, u"status"))
            role = Role::PropstatStatus;
        else if (Is(m_xml, kDav, u"prop"))
            role = Role::Prop;
    } else if (parent == Role::Prop) {
        if (Is(m_xml, kDav, u"getetag"))
            role = Role::Etag;
        else if (Is(m_xml, kDav, u"resourcetype"))
            role = Role::ResourceType;
        else if (Is(m_xml, kCalDav, u"calendar-data") || Is(m_xml, kCardDav, u"address-data"))
            role = Role::Data;
        else if (Is(m_xml, kDav, u"sync-token"))
            role = Role::PropSyncToken;
    } else if (parent == Role::ResourceType) {
        // Added up, as a resourcetype has several children: a calendar gives both collection and
        // calendar.
        m_propstat.collection |= Is(m_xml, kDav, u"collection");
        m_propstat.calendar |= Is(m_xml, kCalDav, u"calendar");
        m_propstat.addressBook |= Is(m_xml, kCardDav, u"addressbook");
    }
    if (role == Role::Href || role == Role::ResponseStatus || role == Role::PropstatStatus ||
        role == Role::Etag || role == Role::Data || role == Role::SyncToken ||
        role == Role::PropSyncToken) {
        // One value is gathered at a time: until this element ends, those inside it get no role
        // but Other.
        m_field = role;
        m_text.clear();
        m_textCut = false;
    }
    m_roles.push_back(role);
}

void MultistatusReader::endElement(Role role)
{
    // Both tests are needed. An element inside a value ends with role Other, which differs from
    // m_field; with nothing being gathered, m_field is Other too and would match.
    if (role == m_field && collecting()) {
        m_field = Role::Other;
        switch (role) {
        case Role::Href:
            m_current.href = m_text.trimmed();
            if (m_textCut)
                m_current.refused = QStringLiteral("its href is longer than 8 KiB");
            break;
        case Role::ResponseStatus: m_current.status = StatusOfLine(m_text); break;
        case Role::SyncToken:
            // A cut token counts as none, since part of one would be useless to the server.
            m_syncToken = m_textCut ? QByteArray() : m_text.trimmed().toUtf8();
            break;
        case Role::PropSyncToken:
            m_propstat.syncToken = m_textCut ? QByteArray() : m_text.trimmed().toUtf8();
            break;
        case Role::PropstatStatus: m_propstatStatus = StatusOfLine(m_text); break;
        case Role::Etag:
            m_propstat.etag = m_text.trimmed().toUtf8();
            // Noted on the propstat, so it refuses the member only if that propstat has status
            // 200. A cut href refuses it at once.
            if (m_textCut)
                m_propstat.refused = QStringLiteral("its ETag is longer than 8 KiB");
            break;
        case Role::Data:
            m_propstat.data = m_textCut ? QString() : m_text;
            if (m_textCut)
                m_propstat.refused =
                    QStringLiteral("it is larger than %1").arg(DataSizeText(m_limits.itemBytes));
            break;
        default: break;
        }
        m_text.clear();
        return;
    }
    if (role == Role::Propstat) {
        // Also drops a propstat without a readable status, which is 0. With the ETag under 200 and
        // calendar-data under 404, only the ETag is taken over.
        if (m_propstatStatus != 200)
            return;
        // A later propstat that lacks a value does not wipe out one already found.
        if (!m_propstat.etag.isEmpty())
            m_current.etag = m_propstat.etag;
        m_current.collection |= m_propstat.collection;
        m_current.calendar |= m_propstat.calendar;
        m_current.addressBook |= m_propstat.addressBook;
        if (!m_propstat.data.isEmpty())
            m_current.data = m_propstat.data;
        if (!m_propstat.syncToken.isEmpty())
            m_current.syncToken = m_propstat.syncToken;
        if (m_current.refused.isEmpty())
            m_current.refused = m_propstat.refused;
        return;
    }
    if (role == Role::Response) {
        if (m_current.refused.isEmpty()) {
            // Checked as written and decoded: "a%0Ab.ics" looks harmless until "%0A" becomes a
            // line feed.
            if (HoldsControlCharacters(m_current.href) ||
                HoldsControlCharacters(QUrl::fromPercentEncoding(m_current.href.toUtf8())))
                m_current.refused = QStringLiteral("its href holds control characters");
            else if (HoldsControlCharacters(QByteArrayView(m_current.etag)))
                m_current.refused = QStringLiteral("its ETag holds control characters");
        }
        // A refused member is still handed over, with its href and the reason, so the callback can
        // report it.
        if (!m_current.refused.isEmpty()) {
            m_current.data.clear();
            m_current.etag.clear();
        }
        if (const QString stop = m_each(m_current); !stop.isEmpty())
            failBeyondBounds(stop);
        // Reset only after the callback, which gets the resource by reference and may move its
        // contents out.
        m_current = DavResource();
    }
}

} // namespace natport

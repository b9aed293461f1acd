/*
 * Turns the multistatus answer to a PROPFIND into DavFound records, one for each response with a
 * usable href. The whole text passes XmlIntake first, then a stream reader walks the result in one
 * pass. Each open element gets a Role chosen from its parent's Role, and the stack of Roles tells
 * a status inside a response from one inside a propstat. Values gather between start and end tags,
 * collect in a propstat's record and move to the response's record once that propstat proves to
 * have status 200. An error anywhere fails the whole answer, and the caller's list then stays as
 * it was.
 */
#include "dav/DavProperties.h"

#include "dav/DavListing.h"
#include "dav/XmlIntake.h"

#include <QUrl>
#include <QXmlStreamReader>

#include <vector>

namespace natport {
namespace {

constexpr QStringView kDav = u"DAV:";
constexpr QStringView kCalDav = u"urn:ietf:params:xml:ns:caldav";
constexpr QStringView kCardDav = u"urn:ietf:params:xml:ns:carddav";
constexpr qsizetype kTextLimit = 8 * 1024;
constexpr qsizetype kResponses = 10000;
constexpr qsizetype kHrefs = 100;

// What an element means at its place in the tree. Other covers everything not looked for, and
// since no branch of start() begins at an Other parent, whatever lies below such an element is
// Other too.
enum class Role {
    Other,
    Multistatus,
    Response,
    Href,
    ResponseStatus,
    Propstat,
    PropstatStatus,
    Prop,
    ResourceType,
    DisplayName,
    SyncToken,
    Principal,
    CalendarHomes,
    AddressBookHomes,
    PointerHref, // an href inside one of the three above
    Components,
};

// Compares the resolved namespace, not the prefix: D:href and a plain href under xmlns="DAV:" are
// the same element here.
bool Is(const QXmlStreamReader& xml, QStringView ns, QStringView name)
{
    return xml.namespaceUri() == ns && xml.name() == name;
}

class Reader
{
public:
    explicit Reader(QList<DavFound>& found) : m_found(found) {}

    bool read(const QByteArray& text, QString& error)
    {
        XmlIntake intake(kTextLimit);
        QByteArray passed;
        if (!intake.take(text, passed)) {
            error = intake.error();
            return false;
        }
        m_xml.addData(passed);
        // An error must end the loop at once: start() returns on one without pushing a Role, and
        // the matching end tag would then pop the Role of the parent.
        while (!m_xml.atEnd() && m_error.isEmpty()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement: start(); break;
            case QXmlStreamReader::EndElement: end(); break;
            case QXmlStreamReader::Characters:
                if (m_gathering) {
                    if (m_text.size() + m_xml.text().size() > kTextLimit)
                        m_error = QStringLiteral("line %1: a value longer than 8 KiB")
                                      .arg(m_xml.lineNumber());
                    else
                        m_text += m_xml.text();
                }
                break;
            default: break;
            }
        }
        // atEnd() is true after a parse error too, so hasError() is what tells a broken or cut-off
        // document from a finished one. An error set by this class comes first.
        if (m_error.isEmpty() && m_xml.hasError())
            m_error =
                QStringLiteral("line %1: %2").arg(m_xml.lineNumber()).arg(m_xml.errorString());
        if (m_error.isEmpty() && !m_sawMultistatus)
            m_error = QStringLiteral("no DAV:multistatus element");
        error = m_error;
        return m_error.isEmpty();
    }

private:
    void start()
    {
        const Role parent = m_roles.empty() ? Role::Other : m_roles.back();
        Role role = Role::Other;
        if (m_xml.namespaceUri() == kXmlCutNamespace) {
            m_error = QStringLiteral("line %1: a value longer than 8 KiB").arg(m_xml.lineNumber());
            return;
        }
        if (m_roles.empty()) {
            if (Is(m_xml, kDav, u"multistatus")) {
                m_sawMultistatus = true;
                role = Role::Multistatus;
            }
        } else if (parent == Role::Multistatus && Is(m_xml, kDav, u"response")) {
            // Counts the responses kept, not those seen: one passed over for its href takes no
            // place. With 10,000 kept, the next start tag fails the read.
            if (m_found.size() >= kResponses) {
                m_error = QStringLiteral("more than %1 responses").arg(kResponses);
                return;
            }
            role = Role::Response;
            m_current = DavFound();
        } else if (parent == Role::Response) {
            if (Is(m_xml, kDav, u"href"))
                role = Role::Href;
            else if (Is(m_xml, kDav, u"status"))
                role = Role::ResponseStatus;
            else if (Is(m_xml, kDav, u"propstat")) {
                role = Role::Propstat;
                // The flags and values wait here because the status of a propstat usually stands
                // after its prop. Status 0 means none was read, so a propstat without a status is
                // dropped in end().
                m_propstat = DavFound();
                m_propstatStatus = 0;
            }
        } else if (parent == Role::Propstat) {
            if (Is(m_xml, kDav, u"status"))
                role = Role::PropstatStatus;
            else if (Is(m_xml, kDav, u"prop"))
                role = Role::Prop;
        } else if (parent == Role::Prop) {
            if (Is(m_xml, kDav, u"resourcetype"))
                role = Role::ResourceType;
            else if (Is(m_xml, kDav, u"displayname"))
                role = Role::DisplayName;
            else if (Is(m_xml, kDav, u"sync-token"))
                role = Role::SyncToken;
            else if (Is(m_xml, kDav, u"current-user-principal"))
                role = Role::Principal;
            else if (Is(m_xml, kCalDav, u"calendar-home-set"))
                role = Role::CalendarHomes;
            else if (Is(m_xml, kCardDav, u"addressbook-home-set"))
                role = Role::AddressBookHomes;
            else if (Is(m_xml, kCalDav, u"supported-calendar-component-set"))
                role = Role::Components;
        } else if (parent == Role::ResourceType) {
            m_propstat.collection |= Is(m_xml, kDav, u"collection");
            m_propstat.calendar |= Is(m_xml, kCalDav, u"calendar");
            m_propstat.addressBook |= Is(m_xml, kCardDav, u"addressbook");
        } else if ((parent == Role::Principal || parent == Role::CalendarHomes ||
                    parent == Role::AddressBookHomes) &&
                   Is(m_xml, kDav, u"href")) {
            role = Role::PointerHref;
        } else if (parent == Role::Components && Is(m_xml, kCalDav, u"comp")) {
            // Names past the hundredth are left out without an error, while too many hrefs in
            // end() fail the read. Upper case makes "vevent" and "VEVENT" one value.
            if (m_propstat.components.size() < kHrefs)
                m_propstat.components.append(
                    m_xml.attributes().value(QStringLiteral("name")).toString().toUpper());
        }
        if (role == Role::Href || role == Role::ResponseStatus || role == Role::PropstatStatus ||
            role == Role::DisplayName || role == Role::SyncToken || role == Role::PointerHref) {
            m_gathering = true;
            m_text.clear();
        }
        // Other is pushed as well: the stack has to be as deep as the document for end() to pop
        // the right Role.
        m_roles.push_back(role);
    }

    void end()
    {
        const Role role = m_roles.back();
        m_roles.pop_back();
        const Role parent = m_roles.empty() ? Role::Other : m_roles.back();
        m_gathering = false;
        switch (role) {
        case Role::Href: m_current.href = m_text.trimmed(); break;
        case Role::ResponseStatus: m_current.status = StatusOfLine(m_text); break;
        case Role::PropstatStatus: m_propstatStatus = StatusOfLine(m_text); break;
        case Role::DisplayName: m_propstat.displayName = m_text.trimmed(); break;
        case Role::SyncToken:
            // One that could not go back into a request as it is, is none.
            if (!HoldsControlCharacters(m_text.trimmed()))
                m_propstat.syncToken = m_text.trimmed().toUtf8();
            break;
        case Role::PointerHref: {
            QStringList& list = parent == Role::Principal       ? m_propstat.principal
                                : parent == Role::CalendarHomes ? m_propstat.calendarHomes
                                                                : m_propstat.addressBookHomes;
            // Tested before the blank check, so with 100 hrefs in the list the next one fails the
            // read even if it is empty.
            if (list.size() >= kHrefs)
                m_error = QStringLiteral("more than %1 hrefs in one property").arg(kHrefs);
            else if (!m_text.trimmed().isEmpty())
                list.append(m_text.trimmed());
            break;
        }
        case Role::Propstat:
            if (m_propstatStatus == 200)
                take(m_propstat);
            break;
        // The decoded form is tested as well, because /cal/a%0Ab shows no control character until
        // %0A becomes a line break.
        case Role::Response:
            // An href that could reach a request or a message garbled is
            // none: the resource is passed over.
            if (!m_current.href.isEmpty() && !HoldsControlCharacters(m_current.href) &&
                !HoldsControlCharacters(QUrl::fromPercentEncoding(m_current.href.toUtf8())))
                m_found.append(m_current);
            break;
        default: break;
        }
    }

    // Joins one propstat with status 200 into the response, which may have several. Flags add up
    // and lists grow; a later name or token replaces an earlier one, but an empty one does not
    // erase it.
    void take(const DavFound& p)
    {
        m_current.collection |= p.collection;
        m_current.calendar |= p.calendar;
        m_current.addressBook |= p.addressBook;
        if (!p.displayName.isEmpty())
            m_current.displayName = p.displayName;
        if (!p.syncToken.isEmpty())
            m_current.syncToken = p.syncToken;
        m_current.principal += p.principal;
        m_current.calendarHomes += p.calendarHomes;
        m_current.addressBookHomes += p.addressBookHomes;
        m_current.components += p.components;
    }

    QList<DavFound>& m_found;
    QXmlStreamReader m_xml;
    std::vector<Role> m_roles;
    bool m_sawMultistatus = false;
    bool m_gathering = false;
    QString m_text;
    QString m_error;
    // Reset at each response's start tag; its default status of 200 stands when the response has
    // no status of its own.
    DavFound m_current;
    DavFound m_propstat;
    int m_propstatStatus = 0;
};

} // namespace

bool ReadDavProperties(const QByteArray& xml, QList<DavFound>& found, QString& error)
{
    QList<DavFound> read;
    Reader reader(read);
    if (!reader.read(xml, error))
        return false;
    found = read;
    return true;
}

} // namespace natport

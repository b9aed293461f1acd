/*
 * Puts the DAV:error body of a refused request into words for a message. One pass over the XML
 * looks up each child of the root in a fixed table, gathers an href below it, and at the child's
 * end tag joins the table's meaning, the href and the element's name into one line. A body that is
 * empty, stopped by XmlIntake or without a known precondition gives an empty string, which lets
 * DavSession::problem() fall back on the HTTP status.
 */
#include "dav/DavRefusal.h"

#include "dav/XmlIntake.h"
#include "text/MessageText.h"

#include <QStringList>
#include <QXmlStreamReader>

namespace natport {
namespace {

constexpr QStringView kDav = u"DAV:";
constexpr QStringView kCalDav = u"urn:ietf:params:xml:ns:caldav";
constexpr QStringView kCardDav = u"urn:ietf:params:xml:ns:carddav";

// Namespace and name together are the key: no-uid-conflict stands twice, once for calendars and
// once for address books.
struct Precondition
{
    QStringView ns;
    QStringView name;
    const char* meaning;
};

// The preconditions natport's requests can break, and what each means.
const Precondition kKnown[] = {
    {kCalDav, u"no-uid-conflict", "another resource in the calendar has the same UID"},
    {kCardDav, u"no-uid-conflict", "another card in the address book has the same UID"},
    {kCalDav, u"unique-scheduling-object-resource",
     "another of the user's calendars holds an event with the same UID"},
    {kCalDav, u"valid-calendar-data", "the server does not take it as valid iCalendar data"},
    {kCardDav, u"valid-address-data", "the server does not take it as valid vCard data"},
    {kCalDav, u"supported-calendar-data", "the server does not take calendar data of this type"},
    {kCardDav, u"supported-address-data", "the server does not take card data of this type"},
    {kCalDav, u"supported-calendar-component", "the calendar does not take events"},
    {kCalDav, u"valid-calendar-object-resource",
     "the server does not take it as one calendar object"},
    {kCalDav, u"max-resource-size", "it is larger than the server takes"},
    {kCardDav, u"max-resource-size", "it is larger than the server takes"},
    {kCalDav, u"min-date-time", "its dates lie before what the server takes"},
    {kCalDav, u"max-date-time", "its dates lie after what the server takes"},
    {kCalDav, u"max-instances", "its rule makes more instances than the server takes"},
    {kCalDav, u"calendar-collection-location-ok", "no calendar may be made there"},
    {kCardDav, u"addressbook-collection-location-ok", "no address book may be made there"},
    {kDav, u"need-privileges", "the user lacks the right to do this"},
    {kDav, u"resource-must-be-null", "something has that name already"},
    {kDav, u"quota-not-exceeded", "the user's space on the server is used up"},
    {kDav, u"lock-token-submitted", "the resource is locked"},
};

const Precondition* Find(QStringView ns, QStringView name)
{
    for (const Precondition& p : kKnown) {
        if (p.ns == ns && p.name == name)
            return &p;
    }
    return nullptr;
}

} // namespace

QString RefusalText(const QByteArray& body)
{
    XmlIntake intake(8 * 1024);
    QByteArray passed;
    if (body.isEmpty() || !intake.take(body, passed))
        return {};
    QXmlStreamReader xml(passed);
    int depth = 0;
    bool inError = false;
    const Precondition* current = nullptr;
    int currentDepth = 0;
    bool inHref = false;
    QString href;
    QStringList said;
    auto say = [&]() {
        if (!current)
            return;
        QString line = QString::fromLatin1(current->meaning);
        if (!href.trimmed().isEmpty())
            line += QStringLiteral(": ") + ServerText(href.trimmed());
        // arg() works on this suffix alone, so a %1 in a percent-encoded href is not taken for a
        // place to fill in.
        line += QStringLiteral(" (%1)").arg(current->name);
        // The same line twice is said once, and a body with many preconditions gives three lines
        // at most.
        if (!said.contains(line) && said.size() < 3)
            said.append(line);
        // Both are cleared so that the next precondition does not take over this one's href.
        current = nullptr;
        href.clear();
    };
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 1) {
                inError = xml.namespaceUri() == kDav && xml.name() == u"error";
            } else if (inError && depth == 2) {
                // An unknown name gives null, and then neither its hrefs nor its end tag have an
                // effect.
                current = Find(xml.namespaceUri(), xml.name());
                currentDepth = depth;
            } else if (current && xml.namespaceUri() == kDav && xml.name() == u"href" &&
                       href.isEmpty()) {
                // Taken at any depth below the precondition, since the href may lie inside further
                // elements; the first one with text wins.
                inHref = true;
            }
            break;
        case QXmlStreamReader::EndElement:
            // Depth is lowered only after this test: a child of the root opened at depth 2 and
            // must be compared at 2.
            if (inHref)
                inHref = false;
            else if (current && depth == currentDepth)
                say();
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (inHref && href.size() < 8 * 1024)
                href += xml.text();
            break;
        default: break;
        }
    }
    return said.join(QStringLiteral("; "));
}

} // namespace natport

#include "DavListing.h"

#include <QXmlStreamReader>

namespace natport {
namespace {

constexpr QStringView kDav = u"DAV:";
constexpr QStringView kCalDav = u"urn:ietf:params:xml:ns:caldav";
constexpr QStringView kCardDav = u"urn:ietf:params:xml:ns:carddav";

bool Is(const QXmlStreamReader& xml, QStringView ns, QStringView name)
{
    return xml.namespaceUri() == ns && xml.name() == name;
}

// One <propstat>: its properties go into `found` when its status is 200.
void ReadPropstat(QXmlStreamReader& xml, DavResource& into)
{
    DavResource found;
    int status = 0;
    while (xml.readNextStartElement()) {
        if (Is(xml, kDav, u"status")) {
            status = StatusOfLine(xml.readElementText());
        } else if (Is(xml, kDav, u"prop")) {
            while (xml.readNextStartElement()) {
                if (Is(xml, kDav, u"getetag")) {
                    found.etag = xml.readElementText(QXmlStreamReader::IncludeChildElements)
                                     .trimmed()
                                     .toUtf8();
                } else if (Is(xml, kDav, u"resourcetype")) {
                    while (xml.readNextStartElement()) {
                        found.collection |= Is(xml, kDav, u"collection");
                        found.calendar |= Is(xml, kCalDav, u"calendar");
                        found.addressBook |= Is(xml, kCardDav, u"addressbook");
                        xml.skipCurrentElement();
                    }
                } else if (Is(xml, kCalDav, u"calendar-data") ||
                           Is(xml, kCardDav, u"address-data")) {
                    found.data = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                } else {
                    xml.skipCurrentElement();
                }
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    if (status == 200) {
        if (!found.etag.isEmpty())
            into.etag = found.etag;
        into.collection |= found.collection;
        into.calendar |= found.calendar;
        into.addressBook |= found.addressBook;
        if (!found.data.isEmpty())
            into.data = found.data;
    }
}

DavResource ReadResponse(QXmlStreamReader& xml)
{
    DavResource r;
    while (xml.readNextStartElement()) {
        if (Is(xml, kDav, u"href"))
            r.href = xml.readElementText().trimmed();
        else if (Is(xml, kDav, u"propstat"))
            ReadPropstat(xml, r);
        else if (Is(xml, kDav, u"status"))
            r.status = StatusOfLine(xml.readElementText());
        else
            xml.skipCurrentElement();
    }
    return r;
}

} // namespace

int StatusOfLine(const QString& line)
{
    const QStringList parts = line.simplified().split(u' ');
    if (parts.size() < 2)
        return 0;
    bool ok = false;
    const int code = parts[1].toInt(&ok);
    return ok ? code : 0;
}

bool ParseMultistatus(const QByteArray& text, QList<DavResource>& resources, QString& error,
                      QByteArray* syncToken)
{
    QXmlStreamReader xml(text);
    QList<DavResource> found;
    bool sawMultistatus = false;
    if (xml.readNextStartElement()) {
        if (Is(xml, kDav, u"multistatus")) {
            sawMultistatus = true;
            while (xml.readNextStartElement()) {
                if (Is(xml, kDav, u"response"))
                    found.append(ReadResponse(xml));
                else if (Is(xml, kDav, u"sync-token") && syncToken)
                    *syncToken = xml.readElementText().trimmed().toUtf8();
                else
                    xml.skipCurrentElement();
            }
        }
    }
    // Read to the end: a fault after the last response still makes the whole
    // answer one that cannot be trusted.
    while (!xml.atEnd() && !xml.hasError())
        xml.readNext();
    if (xml.hasError()) {
        error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
        return false;
    }
    if (!sawMultistatus) {
        error = QStringLiteral("no DAV:multistatus element");
        return false;
    }
    resources = found;
    return true;
}

} // namespace natport

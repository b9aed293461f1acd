// What natport reads while it looks for the user's collections, how it
// matches a name, why it refuses a redirect, what a refusal says in words,
// and the file in which it keeps what it reached.

#include "dav/DavDiscovery.h"
#include "dav/DavProperties.h"
#include "dav/DavRefusal.h"
#include "dav/KeptCollections.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace natport;

namespace {

const QByteArray kStart = R"(<?xml version="1.0"?>
<d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav" xmlns:a="urn:ietf:params:xml:ns:carddav">)";

// Sets only the three fields that CollectionsNamed() is tested on here; anything else in the
// collection keeps its default.
FoundCollection Found(const QString& url, CollectionKind kind, const QString& name)
{
    FoundCollection c;
    c.url = QUrl(url);
    c.kind = kind;
    c.displayName = name;
    return c;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name without that ending, which then runs once for each row. The names must
// therefore stay in pairs, and the columns must match the QFETCH lines in name and type.
class TestNatportDiscovery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void properties();
    void propertiesRefused_data();
    void propertiesRefused();
    void collectionsNamed_data();
    void collectionsNamed();
    void segmentFor_data();
    void segmentFor();
    void redirectRefusal_data();
    void redirectRefusal();
    void refusalText_data();
    void refusalText();
    void keptTextRoundTrip();
    void keptTextRefused_data();
    void keptTextRefused();
    void keptFileIsPrivate();
    void keptFileNeverThroughALink();
};

// One reply with five responses goes in and four entries come out, in document order, so the
// indexes below follow the responses that are kept.
void TestNatportDiscovery::properties()
{
    // The first response has a propstat with 200 and one with 404, and both hold a
    // calendar-home-set; /nope/ must not reach the result. The later responses bring a component
    // name in small letters, a sync token with the control character U+009B, a status on the
    // response itself, and an href whose %0a decodes to a line break.
    const QByteArray xml = kStart + R"(
<d:response><d:href>/dav/principals/ann/</d:href>
 <d:propstat><d:prop>
  <d:resourcetype><d:collection/><d:principal/></d:resourcetype>
  <d:current-user-principal><d:href>/dav/principals/ann/</d:href></d:current-user-principal>
  <c:calendar-home-set><d:href>/dav/cal/ann/</d:href><d:href>/dav/cal/shared/</d:href></c:calendar-home-set>
  <a:addressbook-home-set><d:href>/dav/card/ann/</d:href></a:addressbook-home-set>
 </d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>
 <d:propstat><d:prop><d:displayname/><c:calendar-home-set><d:href>/nope/</d:href></c:calendar-home-set></d:prop>
 <d:status>HTTP/1.1 404 Not Found</d:status></d:propstat>
</d:response>
<d:response><d:href>/dav/cal/ann/tasks/</d:href>
 <d:propstat><d:prop>
  <d:resourcetype><d:collection/><c:calendar/></d:resourcetype>
  <d:displayname>  Things &amp; Tasks </d:displayname>
  <c:supported-calendar-component-set><c:comp name="vtodo"/></c:supported-calendar-component-set>
  <d:sync-token>http://example/sync/7</d:sync-token>
 </d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>
</d:response>
<d:response><d:href>/dav/card/ann/tokens/</d:href>
 <d:propstat><d:prop><d:sync-token>a&#x9b;2Jb</d:sync-token></d:prop>
 <d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>
<d:response><d:href>/dav/card/ann/gone/</d:href><d:status>HTTP/1.1 404 Not Found</d:status></d:response>
<d:response><d:href>/dav/card/ann/bad%0a/</d:href>
 <d:propstat><d:prop><d:resourcetype><d:collection/><a:addressbook/></d:resourcetype></d:prop>
 <d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>
</d:multistatus>)";
    QList<DavFound> found;
    QString error;
    QVERIFY2(ReadDavProperties(xml, found, error), qPrintable(error));
    // The href with a line break in it is passed over.
    QCOMPARE(found.size(), 4);
    QCOMPARE(found[0].principal, QStringList{"/dav/principals/ann/"});
    // Only what a propstat with status 200 holds.
    QCOMPARE(found[0].calendarHomes, QStringList({"/dav/cal/ann/", "/dav/cal/shared/"}));
    QCOMPARE(found[0].addressBookHomes, QStringList{"/dav/card/ann/"});
    // A principal is a collection as well, so the plain collection flag alone does not make an
    // entry a calendar.
    QVERIFY(found[0].collection && !found[0].calendar);
    QCOMPARE(found[0].displayName, QString());
    QVERIFY(found[1].calendar && !found[1].addressBook);
    // The entity is decoded and the blanks at both ends are dropped.
    QCOMPARE(found[1].displayName, "Things & Tasks");
    // The component is matched and kept in capitals, although the server sent "vtodo".
    QCOMPARE(found[1].components, QStringList{"VTODO"});
    QCOMPARE(found[1].syncToken, "http://example/sync/7");
    // A token that could not go back into a request is none.
    QCOMPARE(found[2].syncToken, QByteArray());
    // This response has no propstat. Its own status is handed on, and the entry stays in the list,
    // so the caller can see that the resource is gone.
    QCOMPARE(found[3].status, 404);
}

// An empty error column means that the wording is not compared, only that there is some message.
void TestNatportDiscovery::propertiesRefused_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("error");
    QTest::newRow("no XML") << QByteArray("<html>") << "line 1: Premature end of document.";
    QTest::newRow("no multistatus")
        << QByteArray("<d:error xmlns:d=\"DAV:\"/>") << "no DAV:multistatus element";
    // 9000 bytes are over the limit of 8192. The propstat has no status, so the refusal does not
    // wait for a 200.
    QTest::newRow("a display name longer than 8 KiB")
        << kStart + "<d:response><d:href>/a/</d:href><d:propstat><d:prop><d:displayname>" +
               QByteArray(9000, 'x') + "</d:displayname></d:prop></d:propstat></d:response>" +
               "</d:multistatus>"
        << "line 2: a value longer than 8 KiB";
    QByteArray hrefs;
    // The loop runs from /h0/ to /h100/, which makes 101 hrefs, one more than is allowed.
    for (int i = 0; i < 101; ++i)
        hrefs += "<d:href>/h" + QByteArray::number(i) + "/</d:href>";
    QTest::newRow("more than 100 home sets")
        << kStart + "<d:response><d:href>/a/</d:href><d:propstat><d:prop><c:calendar-home-set>" +
               hrefs + "</c:calendar-home-set></d:prop></d:propstat></d:response></d:multistatus>"
        << "more than 100 hrefs in one property";
    // The root element is a proper multistatus, so the document type is what is left to refuse.
    // The message is left open here.
    QTest::newRow("a document type")
        << QByteArray("<!DOCTYPE x [<!ENTITY a \"b\">]><d:multistatus xmlns:d=\"DAV:\"/>")
        << QString();
}

void TestNatportDiscovery::propertiesRefused()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, error);
    // The list starts with one entry, so that the size check at the end can tell a list left alone
    // from one that was cleared or added to.
    QList<DavFound> found{DavFound()};
    QString got;
    QVERIFY(!ReadDavProperties(xml, found, got));
    if (!error.isEmpty())
        QCOMPARE(got, error);
    QVERIFY(!got.isEmpty());
    QCOMPARE(found.size(), 1); // untouched
}

// The kind travels through the table as an int and is cast back in collectionsNamed(). The
// expected URLs refer to the list built there, in the order of that list.
void TestNatportDiscovery::collectionsNamed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("urls");
    const int calendar = int(CollectionKind::Calendar);
    const int book = int(CollectionKind::AddressBook);
    QTest::newRow("display name") << "Birthdays" << calendar
                                  << QStringList{"https://h/cal/personal/"};
    QTest::newRow("display name, blanks around it")
        << "  Birthdays " << calendar << QStringList{"https://h/cal/personal/"};
    QTest::newRow("the same name of the other kind")
        << "Birthdays" << book << QStringList{"https://h/card/b/"};
    // No display name is spelled exactly so, and the comparison without regard to letter case then
    // finds "Birthdays".
    QTest::newRow("another letter case")
        << "birthdays" << calendar << QStringList{"https://h/cal/personal/"};
    // "Work" fits w1 exactly, so w2, which is named "work", is left out.
    QTest::newRow("letter case tells two apart")
        << "Work" << calendar << QStringList{"https://h/cal/w1/"};
    // "WORK" fits neither name exactly. Both fit when case is ignored, and both are returned
    // instead of one being picked.
    QTest::newRow("letter case alike: both")
        << "WORK" << calendar << QStringList{"https://h/cal/w1/", "https://h/cal/w2/"};
    // The segment of /cal/personal/ is spelled exactly like this, yet the collection x with the
    // display name "Personal" wins: a display name goes first even when only its letter case
    // differs.
    QTest::newRow("a display name before a segment")
        << "personal" << calendar << QStringList{"https://h/cal/x/"};
    // This collection has an empty display name, so it is found by its last path segment, where
    // a%20b reads as "a b".
    QTest::newRow("the last part of the URL, decoded")
        << "a b" << calendar << QStringList{"https://h/cal/a%20b/"};
    QTest::newRow("none") << "Nothing" << calendar << QStringList();
}

void TestNatportDiscovery::collectionsNamed()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QStringList, urls);
    const QList<FoundCollection> all = {
        Found("https://h/cal/personal/", CollectionKind::Calendar, "Birthdays"),
        Found("https://h/card/b/", CollectionKind::AddressBook, "Birthdays"),
        Found("https://h/cal/w1/", CollectionKind::Calendar, "Work"),
        Found("https://h/cal/w2/", CollectionKind::Calendar, "work"),
        Found("https://h/cal/x/", CollectionKind::Calendar, "Personal"),
        Found("https://h/cal/a%20b/", CollectionKind::Calendar, ""),
    };
    QStringList got;
    // The fully encoded form keeps %20 in the URL, as the expected strings have it; the default
    // form of toString() would show a blank there.
    for (const FoundCollection& c : CollectionsNamed(all, CollectionKind(kind), name))
        got.append(c.url.toString(QUrl::FullyEncoded));
    QCOMPARE(got, urls);
}

// A segment is the name in small letters with a single hyphen wherever other characters stood
// between usable ones, and none at either end: "Family Birthdays!" loses its mark and gets no
// hyphen for it.
void TestNatportDiscovery::segmentFor_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("segment");
    QTest::newRow("words") << "Family Birthdays!"
                           << "family-birthdays";
    QTest::newRow("marks between") << "a--b__c"
                                   << "a-b-c";
    // Letters outside ASCII stay as they are; the segment is not percent-encoded at this point.
    QTest::newRow("letters of any script")
        << QString::fromUtf8("Geburtstage Müller") << QString::fromUtf8("geburtstage-müller");
    // With no usable character left the result would be empty, so a fixed word takes its place.
    QTest::newRow("nothing usable") << "!!!"
                                    << "birthdays";
    // Dots and slashes do not survive, so a name cannot add path levels or climb out of the home
    // set: "../x/y" becomes the one segment "x-y".
    QTest::newRow("a path of its own") << "../x/y"
                                       << "x-y";
    // A segment is cut at 64 characters.
    QTest::newRow("long") << QString(100, 'a') << QString(64, 'a');
}

void TestNatportDiscovery::segmentFor()
{
    QFETCH(QString, name);
    QFETCH(QString, segment);
    QCOMPARE(CollectionSegmentFor(name), segment);
}

// The hop is the number of the redirect, counted from 1. The refusal is the end of a sentence that
// tells what the redirect would do.
void TestNatportDiscovery::redirectRefusal_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("hop");
    QTest::addColumn<QString>("refusal"); // empty: followed
    QTest::newRow("same host") << "https://h/.well-known/caldav"
                               << "https://h/dav/" << 1 << "";
    // Only the host name has to stay the same; going from port 80 to 8008 is followed.
    QTest::newRow("same host, other port") << "http://h:80/"
                                           << "http://h:8008/dav/" << 1 << "";
    QTest::newRow("to https") << "http://h/"
                              << "https://h/dav/" << 1 << "";
    QTest::newRow("letter case of the host") << "https://H/"
                                             << "https://h/dav/" << 1 << "";
    // These two rows hold both sides of the limit: hop 5 is followed and hop 6 is not.
    QTest::newRow("the fifth") << "https://h/a/"
                               << "https://h/b/" << 5 << "";
    QTest::newRow("the sixth") << "https://h/a/"
                               << "https://h/b/" << 6 << "more than 5 times";
    QTest::newRow("another host") << "https://h/"
                                  << "https://evil.example/dav/" << 1 << "to another host";
    // The whole host name is compared. A test of the beginning alone would let h.evil.example pass
    // for h.
    QTest::newRow("a host that only starts alike")
        << "https://h/"
        << "https://h.evil.example/" << 1 << "to another host";
    QTest::newRow("down to http") << "https://h/"
                                  << "http://h/dav/" << 1 << "from https to plain http";
    // The host is the same, so the scheme alone decides. The loss of https to plain http has a
    // wording of its own in the row above.
    QTest::newRow("another scheme") << "https://h/"
                                    << "ftp://h/dav/" << 1 << "to another scheme";
}

void TestNatportDiscovery::redirectRefusal()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, hop);
    QFETCH(QString, refusal);
    QCOMPARE(RedirectRefusal(QUrl(from), QUrl(to), hop), refusal);
}

// A known precondition gives a phrase, then a colon and the href if there is one, then the element
// name in brackets. Anything else gives an empty text, so a caller must be ready to have no
// explanation to show.
void TestNatportDiscovery::refusalText_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    // The literals join into one start tag that is left open, so the rows close D:error
    // themselves. The prefixes are capitals here and small letters in kStart; what counts is the
    // namespace they stand for.
    const QByteArray start = R"(<?xml version="1.0"?><D:error xmlns:D="DAV:" )"
                             R"(xmlns:C="urn:ietf:params:xml:ns:caldav" )"
                             R"(xmlns:A="urn:ietf:params:xml:ns:carddav">)";
    QTest::newRow("a UID in another calendar")
        << start + "<C:unique-scheduling-object-resource><D:href>/dav/cal/ann/a/x.ics</D:href>"
                   "</C:unique-scheduling-object-resource></D:error>"
        << "another of the user's calendars holds an event with the same UID: "
           "/dav/cal/ann/a/x.ics (unique-scheduling-object-resource)";
    QTest::newRow("a UID in the same calendar")
        << start + "<C:no-uid-conflict><D:href>/cal/other.ics</D:href></C:no-uid-conflict>"
                   "</D:error>"
        << "another resource in the calendar has the same UID: /cal/other.ics "
           "(no-uid-conflict)";
    // The element has the same local name as in the row before, but the CardDAV namespace makes it
    // speak of a card and an address book.
    QTest::newRow("a UID in the same address book")
        << start + "<A:no-uid-conflict><D:href>/book/other.vcf</D:href></A:no-uid-conflict>"
                   "</D:error>"
        << "another card in the address book has the same UID: /book/other.vcf "
           "(no-uid-conflict)";
    QTest::newRow("data the server does not take")
        << start + "<C:valid-calendar-data/></D:error>"
        << "the server does not take it as valid iCalendar data (valid-calendar-data)";
    QTest::newRow("too large") << start + "<A:max-resource-size/></D:error>"
                               << "it is larger than the server takes (max-resource-size)";
    // Several preconditions are joined with "; " in the order of the document. The size limit
    // reads the same here from the CalDAV namespace as it did above from the CardDAV one.
    QTest::newRow("two at once")
        << start + "<C:valid-calendar-data/><C:max-resource-size/></D:error>"
        << "the server does not take it as valid iCalendar data (valid-calendar-data); it is "
           "larger than the server takes (max-resource-size)";
    QTest::newRow("an href that would turn the text around")
        << start +
               "<C:no-uid-conflict><D:href>/cal/\xe2\x80\xaesci.exe</D:href></C:no-uid-conflict>"
               "</D:error>"
        << "another resource in the calendar has the same UID: /cal/\\u202Esci.exe "
           "(no-uid-conflict)";
    QTest::newRow("a precondition natport does not know") << start + "<C:something-else/></D:error>"
                                                          << "";
    // The local name is a known one, but it stands in DAV: instead of the CalDAV or CardDAV
    // namespace.
    QTest::newRow("in the wrong namespace")
        << QByteArray(R"(<D:error xmlns:D="DAV:"><D:no-uid-conflict/></D:error>)") << "";
    QTest::newRow("no error element")
        << QByteArray(R"(<D:multistatus xmlns:D="DAV:"><D:no-uid-conflict/></D:multistatus>)")
        << "";
    // This body is well-formed XML, so it is turned down for what it contains and not by a parse
    // error.
    QTest::newRow("a page") << QByteArray("<html><body>Forbidden</body></html>") << "";
    QTest::newRow("nothing") << QByteArray() << "";
}

void TestNatportDiscovery::refusalText()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QCOMPARE(RefusalText(body), text);
}

// KeptSettingsText() and ReadKeptSettings() must be each other's inverse, and a field added to
// KeptSettings belongs in both of them and in its comparison.
void TestNatportDiscovery::keptTextRoundTrip()
{
    KeptSettings settings;
    settings.dataFile = "/home/ann/Birthday.bdy";
    settings.user = "ann";
    settings.asksBasic = true;
    settings.collections = {{CollectionKind::Calendar, "https://h/cal/b/"},
                            {CollectionKind::AddressBook, "https://h/card/c/"}};
    KeptSettings read;
    QString error;
    QVERIFY2(ReadKeptSettings(KeptSettingsText(settings), read, error), qPrintable(error));
    QVERIFY(read == settings);
    // The alarm and the certificate file of each collection.
    KeptSettings chosen = settings;
    // An alarm of 0 has to come back as 0 and must not be dropped as if none had been given.
    chosen.collections[0].alarmDays = 0;
    chosen.collections[0].caFile = "/home/ann/ca.pem";
    chosen.collections[1].caFile = "/home/ann/ca.pem";
    // The same object is read into again while it still holds two collections. Reading must
    // replace them; adding to them would leave four and fail the comparison.
    QVERIFY2(ReadKeptSettings(KeptSettingsText(chosen), read, error), qPrintable(error));
    QVERIFY(read == chosen);
    // Guards the check above: a comparison that overlooked both the alarm and the certificate
    // files would pass it without proving anything.
    QVERIFY(!(chosen == settings));
    // What a later version adds beside a collection does not stop this one.
    QByteArray text = KeptSettingsText(settings);
    // The text to replace has to match what KeptSettingsText() writes, down to the one blank after
    // the colon. If that layout changes, this line must change too, or the unknown key is never
    // put in.
    text.replace("\"kind\": \"calendar\"", "\"kind\": \"calendar\", \"colour\": 1");
    QVERIFY2(ReadKeptSettings(text, read, error), qPrintable(error));
    QVERIFY(read == settings);
}

// The JSON rows are meant to have one thing wrong each, so that a refusal can be put down to that
// point. Keep the rest of a row acceptable when the format changes.
void TestNatportDiscovery::keptTextRefused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("no JSON") << QByteArray("user=ann");
    QTest::newRow("another format")
        << QByteArray(R"({"format": 2, "dataFile": "/a", "collections": [{"kind": "calendar",)"
                      R"( "url": "https://h/c/"}]})");
    QTest::newRow("no collection")
        << QByteArray(R"({"format": 1, "dataFile": "/a", "collections": []})");
    QTest::newRow("a URL natport does not use")
        << QByteArray(R"({"format": 1, "dataFile": "/a", "collections": [{"kind": "calendar",)"
                      R"( "url": "file:///etc/"}]})");
    QTest::newRow("a URL with a password in it")
        << QByteArray(R"({"format": 1, "dataFile": "/a", "collections": [{"kind": "calendar",)"
                      R"( "url": "https://ann:pw@h/c/"}]})");
    QTest::newRow("an alarm beyond a year")
        << QByteArray(R"({"format": 1, "dataFile": "/a", "collections": [{"kind": "calendar",)"
                      R"( "url": "https://h/c/", "alarm": 367}]})");
    // The value would be within range as a number; as a string it is refused and not converted.
    QTest::newRow("an alarm that is no whole number")
        << QByteArray(R"({"format": 1, "dataFile": "/a", "collections": [{"kind": "calendar",)"
                      R"( "url": "https://h/c/", "alarm": "1"}]})");
    // The number itself is fine, but an alarm goes only with a calendar.
    QTest::newRow("an alarm for an address book")
        << QByteArray(R"({"format": 1, "dataFile": "/a", "collections": [{"kind": )"
                      R"("addressbook", "url": "https://h/c/", "alarm": 1}]})");
    QTest::newRow("a kind natport does not know")
        << QByteArray(R"({"format": 1, "dataFile": "/a", "collections": [{"kind": "todo",)"
                      R"( "url": "https://h/c/"}]})");
}

void TestNatportDiscovery::keptTextRefused()
{
    QFETCH(QByteArray, text);
    KeptSettings read;
    // A mark that must still be there after the failure: a refused text does not overwrite the
    // settings the caller already has.
    read.user = "before";
    QString error;
    QVERIFY(!ReadKeptSettings(text, read, error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(read.user, "before");
}

// Follows one file through its life: saved, replaced, loaded, refused for two reasons, forgotten.
// The steps build on one another, so their order matters.
void TestNatportDiscovery::keptFileIsPrivate()
{
    QTemporaryDir dir;
    // Neither directory below the temporary one exists yet; SaveKeptSettings() has to make them.
    const QString path = dir.filePath("config/korvane-birthdays/collections-x.json");
    KeptSettings settings;
    settings.dataFile = "/d/Birthday.bdy";
    settings.collections = {{CollectionKind::Calendar, "https://h/cal/b/"}};
    QString error;
    QVERIFY2(SaveKeptSettings(path, settings, error), qPrintable(error));
    // Group and others: no access at all (0x0077 of Qt's permissions).
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // The mask leaves out the bits that Qt reports for the current user beside those of the owner,
    // which would otherwise spoil the comparison. What remains must be read and write for the
    // owner, mode 0600.
    QCOMPARE(QFile::permissions(path) & (owner | QFile::Permissions(0x0077)),
             QFile::ReadOwner | QFile::WriteOwner);
    // The directory has the owner's execute bit as well, mode 0700, since without it the files
    // inside could not be reached.
    QCOMPARE(QFile::permissions(QFileInfo(path).absolutePath()) &
                 (owner | QFile::Permissions(0x0077)),
             owner);
    // Replaced whole, nothing left beside it.
    settings.user = "ann";
    QVERIFY2(SaveKeptSettings(path, settings, error), qPrintable(error));
    // Hidden files are listed too, so a temporary file with a leading dot would show up.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"collections-x.json"});
    KeptSettings read;
    QCOMPARE(LoadKeptSettings(path, settings.dataFile, read, error), KeptLoad::Loaded);
    QCOMPARE(read.user, "ann");
    // Kept for another data file (a hash that met another): not used.
    QCOMPARE(LoadKeptSettings(path, "/d/Other.bdy", read, error), KeptLoad::Unusable);
    // The message names the data file that the settings belong to, so the user can see whose they
    // are.
    QVERIFY2(error.contains("/d/Birthday.bdy"), qPrintable(error));
    // Larger than 64 KiB: not read.
    QFile big(path);
    QVERIFY(big.open(QIODevice::Append));
    // JSON allows blanks at its end, so the content would still parse; the size, more than 70000
    // bytes against 65536, is the reason to refuse.
    big.write(QByteArray(70000, ' '));
    big.close();
    QCOMPARE(LoadKeptSettings(path, settings.dataFile, read, error), KeptLoad::Unusable);
    QCOMPARE(error, "it is larger than 64 KiB");
    bool removed = false;
    // The return value tells whether it worked, and removed tells whether there was a file to
    // delete.
    QVERIFY(ForgetKeptSettings(path, removed, error));
    QVERIFY(removed);
    // A missing file is an outcome of its own, apart from one that is there but cannot be used.
    QCOMPARE(LoadKeptSettings(path, settings.dataFile, read, error), KeptLoad::Nothing);
    // Forgetting what is not there still succeeds. The flag was true from the call before, so this
    // also shows that it is set anew.
    QVERIFY(ForgetKeptSettings(path, removed, error));
    QVERIFY(!removed);
}

// A link at the place of the kept file must be neither written through nor read through.
void TestNatportDiscovery::keptFileNeverThroughALink()
{
    QTemporaryDir dir;
    // The directory has to exist before the link can be put into it, since no save has made it
    // here.
    QDir().mkpath(dir.filePath("k"));
    const QString path = dir.filePath("k/collections-x.json");
    const QString elsewhere = dir.filePath("elsewhere.txt");
    QFile target(elsewhere);
    QVERIFY(target.open(QIODevice::WriteOnly));
    target.write("someone else's file\n");
    target.close();
    // The first argument is the file pointed to, the second the link that is created.
    QVERIFY(QFile::link(elsewhere, path));
    KeptSettings settings;
    settings.dataFile = "/d/Birthday.bdy";
    settings.collections = {{CollectionKind::Calendar, "https://h/cal/b/"}};
    QString error;
    // The target exists and could be written, so the refusal comes from the link itself.
    QVERIFY(!SaveKeptSettings(path, settings, error));
    QVERIFY2(error.contains("no ordinary file"), qPrintable(error));
    // Read back through its own path, the target must be unchanged: the save has to refuse before
    // it opens or empties anything.
    QVERIFY(target.open(QIODevice::ReadOnly));
    QCOMPARE(target.readAll(), QByteArray("someone else's file\n"));
    KeptSettings read;
    // The target holds no JSON either, but the message speaks of the link, so the link is noticed
    // before the content is judged.
    QCOMPARE(LoadKeptSettings(path, settings.dataFile, read, error), KeptLoad::Unusable);
    QCOMPARE(error, "it is a link, which natport does not follow there");
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the class with Q_OBJECT is declared in a .cpp file and not in a header.
QTEST_GUILESS_MAIN(TestNatportDiscovery)
#include "tst_natport_discovery.moc"

// natport's server commands without a server: the URL, the credentials, the
// listing's XML and the resources made from the entries.

#include "CommandLine.h"
#include "Credentials.h"
#include "DavItems.h"
#include "DavListing.h"
#include "DavUrl.h"
#include "ExitStatus.h"
#include "NatportRun.h"

#include <QtTest>

using namespace natport;

namespace {

} // namespace

class TestNatportDav : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void targets_data();
    void targets();
    void netrc_data();
    void netrc();
    void passwordSources_data();
    void passwordSources();
    void multistatus();
    void badMultistatus_data();
    void badMultistatus();
    void calendarResources();
    void cardResources();
    void commandLine_data();
    void commandLine();
    void progressOnlyOnATerminal_data();
    void progressOnlyOnATerminal();
};

void TestNatportDav::targets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url"); // empty: refused
    QTest::addColumn<bool>("mayCarryPassword");
    QTest::newRow("https") << "https://dav.example.org/ann/cal"
                           << "https://dav.example.org/ann/cal/" << true;
    QTest::newRow("http to another machine") << "http://dav.example.org/ann/cal/"
                                             << "http://dav.example.org/ann/cal/" << false;
    QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:5232/a/b"
                                       << "http://127.0.0.1:5232/a/b/" << true;
    QTest::newRow("http to 127.8.9.10") << "http://127.8.9.10/a/"
                                        << "http://127.8.9.10/a/" << true;
    QTest::newRow("http to ::1") << "http://[::1]:5232/a/"
                                 << "http://[::1]:5232/a/" << true;
    QTest::newRow("http to localhost") << "http://LocalHost/a/"
                                       << "http://localhost/a/" << true;
    QTest::newRow("a name that only starts like localhost")
        << "http://localhost.example.org/a/"
        << "http://localhost.example.org/a/" << false;
    QTest::newRow("query and fragment dropped") << "https://h.example/a?x=1#y"
                                                << "https://h.example/a/" << true;
    QTest::newRow("ftp") << "ftp://h.example/a/" << QString() << false;
    QTest::newRow("no scheme") << "h.example/a/" << QString() << false;
    QTest::newRow("no host") << "https:///a/" << QString() << false;
    QTest::newRow("password in the URL") << "https://ann:pw@h.example/a/" << QString() << false;
}

void TestNatportDav::targets()
{
    QFETCH(QString, text);
    QFETCH(QString, url);
    QFETCH(bool, mayCarryPassword);
    DavTarget target;
    QString error;
    const bool ok = ParseDavTarget(text, target, error);
    QCOMPARE(ok, !url.isEmpty());
    if (!ok) {
        QVERIFY(!error.isEmpty());
        QVERIFY(!error.contains("pw"));
        return;
    }
    QCOMPARE(target.url.toString(), url);
    QCOMPARE(target.mayCarryPassword(), mayCarryPassword);
}

void TestNatportDav::netrc_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::newRow("one line") << "machine dav.example.org login ann password s3cret" << true
                              << "ann"
                              << "s3cret";
    QTest::newRow("over lines, among others")
        << "machine other.example login bob password nope\n"
           "machine DAV.example.org\n\tlogin ann\n\tpassword s3cret\n"
        << true << "ann"
        << "s3cret";
    QTest::newRow("default when the machine is missing")
        << "machine other.example login bob password nope\ndefault login any password dflt" << true
        << "any"
        << "dflt";
    QTest::newRow("the machine before the default")
        << "default login any password dflt\nmachine dav.example.org login ann password pw" << true
        << "ann"
        << "pw";
    QTest::newRow("a macro is skipped")
        << "macdef init\nmachine dav.example.org login evil password evil\n\n"
           "machine dav.example.org login ann password pw\n"
        << true << "ann"
        << "pw";
    QTest::newRow("login only") << "machine dav.example.org login ann" << true << "ann"
                                << "";
    QTest::newRow("none") << "machine other.example login bob password nope" << false << ""
                          << "";
    QTest::newRow("empty") << "" << false << ""
                           << "";
}

void TestNatportDav::netrc()
{
    QFETCH(QString, text);
    QFETCH(bool, found);
    QFETCH(QString, login);
    QFETCH(QString, password);
    const NetrcEntry e = NetrcFor(text, "dav.example.org");
    QCOMPARE(e.found, found);
    QCOMPARE(e.login, login);
    QCOMPARE(e.password, password);
}

void TestNatportDav::passwordSources_data()
{
    QTest::addColumn<QString>("givenUser");
    QTest::addColumn<QString>("netrc");
    QTest::addColumn<bool>("environmentSet");
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<QString>("user"); // empty with password "-": refused
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("asked");
    const QString netrc = "machine h.example login ann password from-netrc";
    QTest::newRow(".netrc first") << "ann" << netrc << true << true << "ann"
                                  << "from-netrc" << false;
    QTest::newRow("the user from .netrc") << "" << netrc << false << false << "ann"
                                          << "from-netrc" << false;
    QTest::newRow(".netrc for another login: the variable")
        << "bob" << netrc << true << true << "bob"
        << "from-env" << false;
    QTest::newRow("no .netrc: the variable") << "ann"
                                             << "" << true << true << "ann"
                                             << "from-env" << false;
    QTest::newRow("neither: asked") << "ann"
                                    << "" << false << true << "ann"
                                    << "typed" << true;
    QTest::newRow("no terminal: refused") << "ann"
                                          << "" << false << false << ""
                                          << "-" << false;
    QTest::newRow("no user: no password") << ""
                                          << "" << true << true << ""
                                          << "" << false;
}

void TestNatportDav::passwordSources()
{
    QFETCH(QString, givenUser);
    QFETCH(QString, netrc);
    QFETCH(bool, environmentSet);
    QFETCH(bool, terminal);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, asked);
    CredentialSources sources;
    sources.netrcText = netrc;
    sources.environmentSet = environmentSet;
    sources.environmentPassword = "from-env";
    bool wasAsked = false;
    QString prompt;
    sources.ask = [&](const QString& p, QString& answer) {
        wasAsked = true;
        prompt = p;
        answer = "typed";
        return terminal;
    };
    Credentials c;
    QString error;
    const bool ok = ResolveCredentials(givenUser, "h.example", sources, c, error);
    if (password == "-") {
        QVERIFY(!ok);
        QVERIFY2(error.contains("NATPORT_PASSWORD") && error.contains(".netrc"), qPrintable(error));
        return;
    }
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(c.user, user);
    QCOMPARE(c.password, password);
    QCOMPARE(wasAsked, asked);
    if (asked)
        QCOMPARE(prompt, "Password for ann on h.example: ");
}

void TestNatportDav::multistatus()
{
    // Prefixes as different servers choose them, a property not found, a
    // member gone, and the data of a REPORT.
    const QByteArray xml = R"(<?xml version="1.0" encoding="utf-8"?>
<d:multistatus xmlns:d="DAV:" xmlns:cal="urn:ietf:params:xml:ns:caldav">
 <d:response>
  <d:href>/alice/cal/</d:href>
  <d:propstat><d:prop><d:resourcetype><d:collection/><cal:calendar/></d:resourcetype>
   <d:getetag>"c1"</d:getetag></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>
 </d:response>
 <d:response>
  <d:href>/alice/cal/a%20b.ics</d:href>
  <d:propstat><d:prop><d:getetag>"e&amp;1"</d:getetag><d:resourcetype/></d:prop>
   <d:status>HTTP/1.1 200 OK</d:status></d:propstat>
  <d:propstat><d:prop><d:displayname/></d:prop><d:status>HTTP/1.1 404 Not Found</d:status></d:propstat>
 </d:response>
 <response xmlns="DAV:"><href>/alice/book/x.vcf</href>
  <propstat><prop><getetag>"e2"</getetag>
   <C:address-data xmlns:C="urn:ietf:params:xml:ns:carddav">BEGIN:VCARD&#13;
END:VCARD&#13;
</C:address-data></prop><status>HTTP/1.1 200 OK</status></propstat></response>
 <d:response><d:href>/alice/cal/gone.ics</d:href><d:status>HTTP/1.1 404 Not Found</d:status></d:response>
</d:multistatus>)";
    QList<DavResource> found;
    QString error;
    QVERIFY2(ParseMultistatus(xml, found, error), qPrintable(error));
    QCOMPARE(found.size(), 4);
    QCOMPARE(found[0].href, "/alice/cal/");
    QVERIFY(found[0].collection && found[0].calendar && !found[0].addressBook);
    QCOMPARE(found[1].href, "/alice/cal/a%20b.ics");
    QCOMPARE(found[1].etag, "\"e&1\"");
    QVERIFY(!found[1].collection);
    QCOMPARE(ResourceName(found[1].href), "a b.ics");
    QCOMPARE(found[2].data, "BEGIN:VCARD\r\nEND:VCARD\r\n");
    QCOMPARE(found[3].status, 404);
}

void TestNatportDav::badMultistatus_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("not XML") << QByteArray("<html><body>Oops</body>");
    QTest::newRow("cut off") << QByteArray(
        R"(<multistatus xmlns="DAV:"><response><href>/a/</href></response>)");
    QTest::newRow("garbage after the end")
        << QByteArray(R"(<multistatus xmlns="DAV:"></multistatus><x/>)");
    QTest::newRow("another root") << QByteArray(R"(<error xmlns="DAV:"/>)");
    QTest::newRow("multistatus without the DAV namespace")
        << QByteArray("<multistatus><response/></multistatus>");
    QTest::newRow("empty") << QByteArray();
}

void TestNatportDav::badMultistatus()
{
    QFETCH(QByteArray, xml);
    QList<DavResource> found;
    QString error;
    QVERIFY(!ParseMultistatus(xml, found, error));
    QVERIFY(!error.isEmpty());
}

void TestNatportDav::calendarResources()
{
    const QList<BirthdayRecord> records = {
        Entry("Ann", "Lee", 20, 12, 1970),
        Entry("Bob", "Marsh", 29, 2, 1992),
        Entry("Ann", "Lee", 20, 12, 1970), // the same person twice
        Entry("No", "Day", 31, 4, 1980),
    };
    QStringList notes;
    const QList<LocalItem> items =
        LocalItems(records, CollectionKind::Calendar,
                   QDateTime(QDate(2026, 12, 20), QTime(12, 0), Qt::UTC), notes);
    QCOMPARE(items.size(), 3);
    QCOMPARE(notes.size(), 1);
    QVERIFY2(notes[0].startsWith("entry 4 (No Day)"), qPrintable(notes[0]));
    QSet<QString> names;
    for (const LocalItem& item : items) {
        QVERIFY(IsNatportResourceName(item.name));
        QVERIFY(item.name.endsWith(".ics"));
        names.insert(item.name);
        QCOMPARE(item.body.count("BEGIN:VCALENDAR"), 1);
        QCOMPARE(item.body.count("BEGIN:VEVENT"), 1);
        QVERIFY(item.body.endsWith("END:VCALENDAR\r\n"));
        const QString uid = item.name.mid(8).chopped(4) + "@korvane-birthdays";
        QVERIFY2(item.body.contains("UID:" + uid.toUtf8() + "\r\n"), item.body.constData());
    }
    QCOMPARE(names.size(), 3);
    QCOMPARE(items[0].label, "entry 1 (Ann Lee)");
    QVERIFY(items[1].body.contains("SUMMARY:Birthday: Bob Marsh"));
    QVERIFY(items[1].body.contains("RRULE:FREQ=YEARLY;BYMONTHDAY=-1;BYMONTH=2") ||
            items[1].body.contains("RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1"));
    QCOMPARE(items[2].label, "entry 3 (Ann Lee)");

    // Another run: a new DTSTAMP, the same fingerprints.
    const QList<LocalItem> later =
        LocalItems(records, CollectionKind::Calendar,
                   QDateTime(QDate(2027, 1, 1), QTime(8, 0), Qt::UTC), notes);
    for (qsizetype i = 0; i < items.size(); ++i) {
        QCOMPARE(later[i].name, items[i].name);
        QVERIFY(later[i].body != items[i].body);
        QCOMPARE(later[i].fingerprint, items[i].fingerprint);
    }
    // A phone number is no new event, but a new upload of the same one.
    QList<BirthdayRecord> changed = records;
    changed[0].HomePhone = "555";
    changed[1].FirstName = "Robert";
    const QList<LocalItem> after =
        LocalItems(changed, CollectionKind::Calendar,
                   QDateTime(QDate(2027, 1, 1), QTime(8, 0), Qt::UTC), notes);
    QCOMPARE(after[0].name, items[0].name);
    QVERIFY(after[1].name != items[1].name);
}

void TestNatportDav::cardResources()
{
    const QList<BirthdayRecord> records = {Entry("Ann", "Lee", 20, 12, 1970, "555-1234"),
                                           Entry("No", "Day", 0, 0, 0),
                                           Entry("Bob", "Marsh", 29, 2, 0)};
    QStringList notes;
    const QList<LocalItem> items =
        LocalItems(records, CollectionKind::AddressBook, QDateTime(), notes);
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0].label, "entry 1 (Ann Lee)");
    QCOMPARE(items[1].label, "entry 3 (Bob Marsh)");
    for (const LocalItem& item : items) {
        QVERIFY(IsNatportResourceName(item.name));
        QVERIFY(item.name.endsWith(".vcf"));
        QVERIFY(item.body.startsWith("BEGIN:VCARD\r\n"));
        QVERIFY(item.body.endsWith("END:VCARD\r\n"));
        QCOMPARE(item.body.count("BEGIN:VCARD"), 1);
        const QString uid = item.name.mid(8).chopped(4) + "@korvane-birthdays";
        QVERIFY2(item.body.contains("\r\nUID:" + uid.toUtf8() + "\r\n"), item.body.constData());
    }
    QVERIFY(items[0].body.contains("BDAY:1970-12-20\r\n"));
    QVERIFY(items[0].body.contains("TEL;TYPE=HOME:555-1234\r\n"));
    QVERIFY2(items[1].body.contains("BDAY;VALUE=text:--02-29\r\n"), items[1].body.constData());
    QVERIFY2(notes.join('\n').contains("entry 2"), qPrintable(notes.join('\n')));
}

void TestNatportDav::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error"); // empty: accepted
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("user");
    QTest::newRow("publish") << QStringList{"publish", "https://h/c/", "--user", "ann"} << ""
                             << "https://h/c/"
                             << "ann";
    QTest::newRow("publish --user=") << QStringList{"publish", "--user=ann", "https://h/c/"} << ""
                                     << "https://h/c/"
                                     << "ann";
    QTest::newRow("publish without URL")
        << QStringList{"publish"} << "publish needs the URL of a calendar or address book"
        << ""
        << "";
    QTest::newRow("publish, empty user")
        << QStringList{"publish", "https://h/c/", "--user", ""} << "option --user needs a user name"
        << ""
        << "";
    QTest::newRow("publish, two URLs") << QStringList{"publish", "https://h/c/", "https://h/d/"}
                                       << "unexpected argument \"https://h/d/\""
                                       << ""
                                       << "";
    QTest::newRow("publish takes no --format")
        << QStringList{"publish", "https://h/c/", "--format", "ics"}
        << "option --format does not go with publish"
        << ""
        << "";
    QTest::newRow("import --from")
        << QStringList{"import", "--from", "https://h/b/", "--user", "a"} << ""
        << "https://h/b/"
        << "a";
    QTest::newRow("import --from --format vcf")
        << QStringList{"import", "--from", "https://h/b/", "--format", "vcf"} << ""
        << "https://h/b/"
        << "";
    QTest::newRow("import --from --format csv")
        << QStringList{"import", "--from", "https://h/b/", "--format", "csv"}
        << "import --from reads vCards: --format vcf or none"
        << ""
        << "";
    QTest::newRow("import --from --encoding")
        << QStringList{"import", "--from", "https://h/b/", "--encoding", "UTF-8"}
        << "option --encoding does not go with import --from"
        << ""
        << "";
    QTest::newRow("import --from --keep-duplicates")
        << QStringList{"import", "--from", "https://h/b/", "--keep-duplicates"} << ""
        << "https://h/b/"
        << "";
    QTest::newRow("import --from and a file")
        << QStringList{"import", "--from", "https://h/b/", "x.vcf"}
        << "unexpected argument \"x.vcf\""
        << ""
        << "";
    QTest::newRow("import --user without --from")
        << QStringList{"import", "--format", "vcf", "x.vcf", "--user", "a"}
        << "option --user goes with import --from URL"
        << ""
        << "";
    QTest::newRow("list --user") << QStringList{"list", "--user", "a"}
                                 << "option --user does not go with list"
                                 << ""
                                 << "";
    QTest::newRow("a password option does not exist")
        << QStringList{"publish", "https://h/c/", "--password", "x"} << "unknown option --password"
        << ""
        << "";
}

void TestNatportDav::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QFETCH(QString, url);
    QFETCH(QString, user);
    Invocation inv;
    QString got;
    const bool ok = ParseCommandLine(arguments, inv, got);
    QCOMPARE(got, error);
    QCOMPARE(ok, error.isEmpty());
    if (ok) {
        QCOMPARE(inv.url, url);
        QCOMPARE(inv.user, user);
    }
}

void TestNatportDav::progressOnlyOnATerminal_data()
{
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("terminal") << true
                              << QByteArray("\r\x1b[Knatport: 1 of 1,000\r\x1b[Knatport: 120 of "
                                            "1,000\r\x1b[Knatport: done\n");
    QTest::newRow("file or pipe") << false << QByteArray("natport: done\n");
}

void TestNatportDav::progressOnlyOnATerminal()
{
    QFETCH(bool, terminal);
    QFETCH(QByteArray, err);
    QBuffer out;
    QBuffer errors;
    out.open(QIODevice::WriteOnly);
    errors.open(QIODevice::WriteOnly);
    const FixedNatportClock clock;
    Console console(nullptr, out, errors, clock);
    console.setMessagesOnTerminal(terminal);
    console.progress("1 of 1,000");
    console.progress("120 of 1,000");
    console.message("done");
    QCOMPARE(errors.data(), err);
}

QTEST_GUILESS_MAIN(TestNatportDav)
#include "tst_natport_dav.moc"

// natport's server commands without a server: the URL, the credentials, the
// listing's XML and the resources made from the entries.

#include "NatportRun.h"
#include "commands/CommandLine.h"
#include "console/ExitStatus.h"
#include "dav/Credentials.h"
#include "dav/DavItems.h"
#include "dav/DavListing.h"
#include "dav/DavUrl.h"
#include "text/MessageText.h"

#include <QtTest>

using namespace natport;

// Checks the offline half of natport's server commands: a URL becomes a target, a password is
// chosen from its sources, a multistatus answer becomes members, entries become uploadable
// resources, and arguments become an invocation. Most tests are table driven, a data slot naming
// inputs and expected results that the slot of the same name compares, with an empty string often
// standing for "refused" or "no error". The listing tests feed bytes to a MultistatusReader
// through take, then finish, and gather members in a callback, so the same answer can be tried
// whole and cut into pieces. No network is used; the one file written is a temporary .netrc, and
// password prompts and terminal state are supplied by the tests.
class TestNatportDav : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs slots by name: targets_data fills a table, then targets runs once for each
    // row. Renaming only one of a pair breaks it, since QFETCH then finds no data. Slots without a
    // data partner, such as multistatus, run once.
    void targets_data();
    void targets();
    void netrc_data();
    void netrc();
    void passwordSources_data();
    void passwordSources();
    void multistatus();
    void badMultistatus_data();
    void badMultistatus();
    void multistatusInPieces_data();
    void multistatusInPieces();
    void afterTheEndReadsTheSameInPieces_data();
    void afterTheEndReadsTheSameInPieces();
    void membersNatportCannotUse_data();
    void membersNatportCannotUse();
    void answersBeyondBounds_data();
    void answersBeyondBounds();
    void netrcOthersMayUse_data();
    void netrcOthersMayUse();
    void serverTextShown_data();
    void serverTextShown();
    void quotedValueShown_data();
    void quotedValueShown();
    void calendarResources();
    void cardResources();
    void commandLine_data();
    void commandLine();
    void progressOnlyOnATerminal_data();
    void progressOnlyOnATerminal();
};

void TestNatportDav::targets_data()
{
    // The string literals in the rows become QString values, which is what these columns hold. A
    // column of another type needs its value built explicitly, or Qt Test stops at the mismatch.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url"); // empty: refused
    QTest::addColumn<bool>("mayCarryPassword");
    // The path gains a closing slash, so names of members can be appended to the collection's URL:
    // /ann/cal becomes /ann/cal/. URLs that already end in a slash stay as they are.
    QTest::newRow("https") << "https://dav.example.org/ann/cal"
                           << "https://dav.example.org/ann/cal/" << true;
    // Plain http is still accepted as a target; only the permission to send a password with it is
    // withheld. The parser's result and mayCarryPassword are therefore separate checks.
    QTest::newRow("http to another machine") << "http://dav.example.org/ann/cal/"
                                             << "http://dav.example.org/ann/cal/" << false;
    QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:5232/a/b"
                                       << "http://127.0.0.1:5232/a/b/" << true;
    QTest::newRow("http to 127.8.9.10") << "http://127.8.9.10/a/"
                                        << "http://127.8.9.10/a/" << true;
    QTest::newRow("http to ::1") << "http://[::1]:5232/a/"
                                 << "http://[::1]:5232/a/" << true;
    // Host names ignore case, and the parsed URL holds the lower-case form, so LocalHost both
    // matches and is printed as localhost.
    QTest::newRow("http to localhost") << "http://LocalHost/a/"
                                       << "http://localhost/a/" << true;
    // The host must equal localhost as a whole. A prefix match would let a password go in clear
    // text to a machine elsewhere.
    QTest::newRow("a name that only starts like localhost")
        << "http://localhost.example.org/a/"
        << "http://localhost.example.org/a/" << false;
    QTest::newRow("query and fragment dropped") << "https://h.example/a?x=1#y"
                                                << "https://h.example/a/" << true;
    // From here on the rows are refused, so the last column is never compared; false only fills
    // the table.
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
        // Matters for the row with ann:pw in the URL: the message may explain the refusal but must
        // not repeat the password, since it ends up on a screen or in a log.
        QVERIFY(!error.contains("pw"));
        return;
    }
    // Compared as text, so the added slash, the dropped query and fragment and the lower-cased
    // host are checked together.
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
    // Words may be separated by blanks, tabs or line ends alike, and the machine name is matched
    // without regard to case. The entry before it must not lend its login or password to this one.
    QTest::newRow("over lines, among others")
        << "machine other.example login bob password nope\n"
           "machine DAV.example.org\n\tlogin ann\n\tpassword s3cret\n"
        << true << "ann"
        << "s3cret";
    QTest::newRow("default when the machine is missing")
        << "machine other.example login bob password nope\ndefault login any password dflt" << true
        << "any"
        << "dflt";
    // The default entry is used only when no machine matches, wherever it stands. A search that
    // stopped at the first usable entry would return any/dflt here instead of ann/pw.
    QTest::newRow("the machine before the default")
        << "default login any password dflt\nmachine dav.example.org login ann password pw" << true
        << "ann"
        << "pw";
    // A macro's body runs to the next blank line, so the doubled line break is what ends it.
    // Without the skipping, the machine line inside the macro would be taken as the first match.
    QTest::newRow("a macro is skipped")
        << "macdef init\nmachine dav.example.org login evil password evil\n\n"
           "machine dav.example.org login ann password pw\n"
        << true << "ann"
        << "pw";
    // An entry without a password still counts as found, with the password left empty. Callers
    // have to tell this from the case where no entry applies, in which found is false.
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
    // The "-" in the password column is a marker for a refusal. An empty password cannot serve for
    // that, because the row without a user succeeds with one.
    QTest::addColumn<QString>("user"); // empty with password "-": refused
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("asked");
    const QString netrc = "machine h.example login ann password from-netrc";
    // With all three sources available, the file wins over the variable and the variable over the
    // prompt. The rows below take sources away one at a time to show the next in turn.
    QTest::newRow(".netrc first") << "ann" << netrc << true << true << "ann"
                                  << "from-netrc" << false;
    // With no user given, the login comes from the matching entry. Neither the variable nor a
    // terminal is present, so the file alone is enough.
    QTest::newRow("the user from .netrc") << "" << netrc << false << false << "ann"
                                          << "from-netrc" << false;
    // The entry is for ann and the user given is bob, so its password must not be used: it belongs
    // to a different account on the same host.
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
    // Without a user from either place the call succeeds with both fields empty, and the
    // variable's password is left unused even though it is set. The user is not asked either.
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
    // Stands in for the terminal prompt. It returns whether a terminal exists, and it fills in
    // "typed" even when returning false, so the refused row also shows that an answer is ignored
    // when the prompt reports failure. The lambda refers to locals of this function, so the
    // sources must not outlive it.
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
        // The refusal has to name both ways of supplying a password without a terminal, since that
        // is the situation in which the user sees it, for instance in a script.
        QVERIFY2(error.contains("NATPORT_PASSWORD") && error.contains(".netrc"), qPrintable(error));
        // The remaining columns are not compared on refusal. In particular, wasAsked may be true
        // here, as a missing terminal is learned from the prompt callback's result.
        return;
    }
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(c.user, user);
    QCOMPARE(c.password, password);
    // Checks the false case too: a prompt that appears although a password was already found would
    // stall an unattended run.
    QCOMPARE(wasAsked, asked);
    if (asked)
        QCOMPARE(prompt, "Password for ann on h.example: ");
}

namespace {

// Prefixes as different servers choose them, a property not found, a member
// gone, and the data of a REPORT.
const QByteArray kMultistatus = R"(<?xml version="1.0" encoding="utf-8"?>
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

// The answer read in one piece: false, with `error`, when the reader
// refuses it.
bool ReadWhole(const QByteArray& xml, QList<DavResource>& found, QString& error)
{
    // Cleared first so that a list used before cannot add to the count of members.
    found.clear();
    // The callback receives each member as it is completed, and the empty string it returns lets
    // the reading go on. The list keeps its own copy, so it stays valid after the reader is gone.
    MultistatusReader reader({}, [&found](DavResource& r) {
        found.append(r);
        return QString();
    });
    // finish is reached only when take accepted the bytes. It is needed even for a whole answer,
    // because take alone cannot know that no more input follows and that the document is complete.
    const bool read = reader.take(xml) && reader.finish();
    error = reader.error();
    return read;
}

} // namespace

void TestNatportDav::multistatus()
{
    const QByteArray xml = kMultistatus;
    QList<DavResource> found;
    QString error;
    QVERIFY2(ReadWhole(xml, found, error), qPrintable(error));
    // One member for each response element, including the one that is gone: a 404 is passed on
    // with its status and not dropped, so the caller can react to it.
    QCOMPARE(found.size(), 4);
    QCOMPARE(found[0].href, "/alice/cal/");
    // The kind comes from the elements inside resourcetype, recognised by namespace and not by
    // prefix. The prefix here is cal, and the card in the third member is found under C with DAV:
    // as the default namespace.
    QVERIFY(found[0].collection && found[0].calendar && !found[0].addressBook);
    QCOMPARE(found[1].href, "/alice/cal/a%20b.ics");
    // The XML entity is decoded, but the quotation marks belong to the ETag and stay: "e&amp;1"
    // becomes "e&1" with its quotes.
    QCOMPARE(found[1].etag, "\"e&1\"");
    QVERIFY(!found[1].collection);
    // The href is kept percent-encoded as the server sent it, and only ResourceName decodes its
    // last segment, turning a%20b.ics into "a b.ics". Use href for addressing and the name for
    // comparing or showing.
    QCOMPARE(ResourceName(found[1].href), "a b.ics");
    // XML turns a literal CR LF into LF, so the sample writes the CR as &#13;. The reference is
    // decoded to CR and joins the line feed after it, giving the CR LF that vCards use.
    QCOMPARE(found[2].data, "BEGIN:VCARD\r\nEND:VCARD\r\n");
    // This status stands directly in the response and not in a propstat, so it is about the member
    // itself. The 404 in the second member concerns only its displayname property.
    QCOMPARE(found[3].status, 404);
}

void TestNatportDav::badMultistatus_data()
{
    // Values for this column are wrapped in QByteArray because Qt Test stores a bare string
    // literal as QString, which would not match the column's type.
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("not XML") << QByteArray("<html><body>Oops</body>");
    // The response is complete and only the root is left open, so a member may already have been
    // handed out before the error appears. Callers cannot treat members received as proof that the
    // list is complete; only a successful finish says so.
    QTest::newRow("cut off") << QByteArray(
        R"(<multistatus xmlns="DAV:"><response><href>/a/</href></response>)");
    QTest::newRow("garbage after the end")
        << QByteArray(R"(<multistatus xmlns="DAV:"></multistatus><x/>)");
    QTest::newRow("another root") << QByteArray(R"(<error xmlns="DAV:"/>)");
    // The element names alone are not enough: the same tags outside the DAV: namespace are not a
    // listing.
    QTest::newRow("multistatus without the DAV namespace")
        << QByteArray("<multistatus><response/></multistatus>");
    QTest::newRow("empty") << QByteArray();
    // The length is given because the constructor would otherwise stop at the NUL and test a
    // merely truncated document. The literal is 78 bytes long: 44 up to and including /a, the NUL,
    // and 33 after it.
    QTest::newRow("NUL in an href") << QByteArray(
        "<multistatus xmlns=\"DAV:\"><response><href>/a\0b</href></response></multistatus>", 78);
    QTest::newRow("control character in a comment")
        << QByteArray("<multistatus xmlns=\"DAV:\"><!-- \x01 --></multistatus>");
}

void TestNatportDav::badMultistatus()
{
    QFETCH(QByteArray, xml);
    QList<DavResource> found;
    QString error;
    // The collected members are deliberately not compared: how many were delivered before the
    // refusal differs from row to row.
    QVERIFY(!ReadWhole(xml, found, error));
    QVERIFY(!error.isEmpty());
}

void TestNatportDav::multistatusInPieces_data()
{
    QTest::addColumn<int>("piece");
    // One byte at a time cuts at each possible place; 2 and 7 leave partial tags and characters of
    // varying length; 100000 is larger than the document, so it arrives in a single call.
    for (const int piece : {1, 2, 7, 64, 100000})
        QTest::addRow("%d bytes at a time", piece) << piece;
}

void TestNatportDav::multistatusInPieces()
{
    // An answer read as it arrives reads as the whole does, wherever the
    // pieces end: inside a tag, an entity or a character.
    QFETCH(int, piece);
    // The shared sample is copied before it is changed. The additions are a character of two UTF-8
    // bytes, one of three, and a CDATA section with < and & in it, so that small pieces cut
    // through a character and through the CDATA markers.
    const QByteArray xml =
        QByteArray(kMultistatus)
            .replace("BEGIN:VCARD", "BEGIN:VCARD\xc3\xa4\xe2\x82\xac")
            .replace("END:VCARD&#13;\n</C:", "END:VCARD&#13;\n<![CDATA[<x&>]]></C:");
    QList<DavResource> whole;
    QString error;
    QVERIFY2(ReadWhole(xml, whole, error), qPrintable(error));
    QList<DavResource> found;
    MultistatusReader reader({}, [&found](DavResource& r) {
        found.append(r);
        return QString();
    });
    // A single reader takes the pieces in order and must carry unfinished input from one call to
    // the next. The last piece is simply shorter, as mid stops at the end of the array.
    for (qsizetype i = 0; i < xml.size(); i += piece)
        QVERIFY2(reader.take(xml.mid(i, piece)), qPrintable(reader.error()));
    QVERIFY2(reader.finish(), qPrintable(reader.error()));
    QCOMPARE(found.size(), whole.size());
    for (qsizetype i = 0; i < found.size(); ++i) {
        QCOMPARE(found[i].href, whole[i].href);
        QCOMPARE(found[i].etag, whole[i].etag);
        QCOMPARE(found[i].data, whole[i].data);
        QCOMPARE(found[i].status, whole[i].status);
    }
    // Comparing with the whole reading alone would miss an error common to both, so the text is
    // also checked against a fixed value. Inside CDATA, <x&> is plain text and joins the data
    // before it.
    QCOMPARE(found[2].data, QString::fromUtf8("BEGIN:VCARD\u00e4\u20ac\r\nEND:VCARD\r\n<x&>"));
}

namespace {

// The arguments are inserted as they are, without escaping, so callers can pass entities, CDATA or
// child elements. The result is a fragment: the enclosing root has to make DAV: the default
// namespace and bind the prefix C.
QByteArray OneMember(const QByteArray& href, const QByteArray& etag, const QByteArray& data)
{
    return "<response><href>" + href + "</href><propstat><prop><getetag>" + etag +
           "</getetag><C:address-data>" + data +
           "</C:address-data></prop><status>HTTP/1.1 200 OK</status></propstat></response>";
}

} // namespace

void TestNatportDav::afterTheEndReadsTheSameInPieces_data()
{
    QTest::addColumn<QByteArray>("after"); // what follows </multistatus>
    QTest::addColumn<bool>("accepted");
    // Blanks, comments and processing instructions may follow the root element in XML; other
    // content may not.
    QTest::newRow("nothing") << QByteArray() << true;
    QTest::newRow("blanks") << QByteArray("\r\n \t\n") << true;
    QTest::newRow("comment") << QByteArray("<!-- x -->\n") << true;
    QTest::newRow("instruction") << QByteArray("<?x y?>") << true;
    QTest::newRow("element") << QByteArray("<x/>") << false;
    QTest::newRow("end tag") << QByteArray("</multistatus>") << false;
    QTest::newRow("text") << QByteArray(" x") << false;
    QTest::newRow("CDATA section") << QByteArray("<![CDATA[x]]>") << false;
    // Nothing in these four bytes is a finished construct, so a reader that merely waits for more
    // would never object. It has to be refused when the input ends, if not sooner.
    QTest::newRow("CDATA opening cut short") << QByteArray("<![C") << false;
    QTest::newRow("document type") << QByteArray("<!DOCTYPE x>") << false;
}

// What follows the document's element is judged the same whole and in
// pieces of every size, wherever they end.
void TestNatportDav::afterTheEndReadsTheSameInPieces()
{
    QFETCH(QByteArray, after);
    QFETCH(bool, accepted);
    const QByteArray xml =
        R"(<multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">)" +
        OneMember("/b/a.vcf", "\"1\"", "BEGIN:VCARD&#13;\nEND:VCARD&#13;\n") + "</multistatus>" +
        after;
    QList<DavResource> whole;
    QString error;
    // The error text must be empty exactly when the answer is accepted, so callers can rely on
    // either sign.
    QCOMPARE(ReadWhole(xml, whole, error), accepted);
    QCOMPARE(error.isEmpty(), accepted);
    // Sizes 1 to 8 move the cuts through the tail and through </multistatus> itself. A fresh
    // reader is made for each size, because a reader that has finished or stopped holds state from
    // its document.
    for (int piece = 1; piece <= 8; ++piece) {
        qsizetype members = 0;
        MultistatusReader reader({}, [&members](DavResource&) {
            ++members;
            return QString();
        });
        bool ok = true;
        // Stops at the first refusal. Whether take or finish refuses is left open, since that
        // depends on where the pieces end; only the final verdict must agree.
        for (qsizetype i = 0; ok && i < xml.size(); i += piece)
            ok = reader.take(xml.mid(i, piece));
        ok = ok && reader.finish();
        QVERIFY2(ok == accepted,
                 qPrintable(QString("%1 bytes at a time: %2").arg(piece).arg(reader.error())));
        // Counted only for accepted input. The member must come once and not again when the tail
        // is read.
        if (ok)
            QCOMPARE(members, 1);
    }
}

void TestNatportDav::membersNatportCannotUse_data()
{
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<QString>("refused"); // empty: used as it is
    const QByteArray card = "BEGIN:VCARD&#13;\nEND:VCARD&#13;\n";
    // Decoded, the card is 24 bytes and the filler 900, so 924 in total against a limit of 1024.
    // With 2000 bytes of filler in the next row it is 2024 and refused.
    QTest::newRow("a card within the limit")
        << OneMember("/b/a.vcf", "\"1\"", card + QByteArray(900, 'x')) << QString();
    QTest::newRow("a card larger than the limit")
        << OneMember("/b/a.vcf", "\"1\"", card + QByteArray(2000, 'x'))
        << "it is larger than 1 KiB";
    QTest::newRow("larger, in CDATA")
        << OneMember("/b/a.vcf", "\"1\"", "<![CDATA[" + QByteArray(5000, '<') + "]]>")
        << "it is larger than 1 KiB";
    // Each repeat decodes to an ampersand and a euro sign: 2 characters, or 4 bytes in UTF-8. That
    // makes 800 characters but 1600 bytes, so counting characters against 1024 would wrongly let
    // it pass.
    QTest::newRow("larger, cut amid entities and characters")
        << OneMember("/b/a.vcf", "\"1\"", QByteArray("&amp;\xe2\x82\xac").repeated(400))
        << "it is larger than 1 KiB";
    // Each run of text is 600 bytes and below the limit, but the three together are 1800. The size
    // has to be added up over the whole property and not started anew after a child element.
    QTest::newRow("larger in pieces between elements")
        << OneMember("/b/a.vcf", "\"1\"", (QByteArray(600, 'x') + "<x/>").repeated(3))
        << "it is larger than 1 KiB";
    // Character references get past the XML layer as ordinary text and turn into a real line break
    // in the value. Sent back in a request header, such an ETag would start a header line of its
    // own.
    QTest::newRow("CR LF in the ETag") << OneMember("/b/a.vcf", "\"1&#13;&#10;X-Evil: 1\"", card)
                                       << "its ETag holds control characters";
    QTest::newRow("a tab in the ETag")
        << OneMember("/b/a.vcf", "\"1\t2\"", card) << "its ETag holds control characters";
    QTest::newRow("CR LF in the href")
        << OneMember("/b/a&#13;&#10;.vcf", "\"1\"", card) << "its href holds control characters";
    // The XML holds only harmless letters and percent signs here. The check must therefore look at
    // the decoded form as well as at the href as written; the %1b row below does the same in lower
    // case.
    QTest::newRow("CR LF in the href, percent-encoded")
        << OneMember("/b/a%0D%0AHost:x.vcf", "\"1\"", card) << "its href holds control characters";
    QTest::newRow("an escape character in the href")
        << OneMember("/b/a%1b[31m.vcf", "\"1\"", card) << "its href holds control characters";
    // 9003 bytes with the leading /b/, against 8192.
    QTest::newRow("an href longer than 8 KiB")
        << OneMember("/b/" + QByteArray(9000, 'a'), "\"1\"", card)
        << "its href is longer than 8 KiB";
}

void TestNatportDav::membersNatportCannotUse()
{
    QFETCH(QByteArray, member);
    QFETCH(QString, refused);
    const QByteArray xml =
        R"(<multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">)" + member +
        OneMember("/b/next.vcf", "\"2\"", "BEGIN:VCARD&#13;\nEND:VCARD&#13;\n") + "</multistatus>";
    MultistatusLimits limits;
    // Lowered from its default so that small test data can cross it; the "1 KiB" in the expected
    // messages is derived from this value and must change with it.
    limits.itemBytes = 1024;
    QList<DavResource> found;
    MultistatusReader reader(limits, [&found](DavResource& r) {
        found.append(r);
        return QString();
    });
    // A member natport cannot use is no error of the answer: both calls succeed, and the reason
    // travels in the member's refused field. Contrast this with answersBeyondBounds, where reading
    // stops altogether.
    QVERIFY2(reader.take(xml) && reader.finish(), qPrintable(reader.error()));
    QCOMPARE(found.size(), 2);
    QCOMPARE(found[0].refused, refused);
    if (!refused.isEmpty()) {
        // Nothing of it could reach a request: no ETag, no data.
        QVERIFY(found[0].etag.isEmpty());
        QVERIFY(found[0].data.isEmpty());
    }
    // The member after it is read as ever.
    QCOMPARE(found[1].href, "/b/next.vcf");
    QCOMPARE(found[1].etag, "\"2\"");
    QCOMPARE(found[1].refused, QString());
    QCOMPARE(found[1].data, "BEGIN:VCARD\r\nEND:VCARD\r\n");
}

void TestNatportDav::answersBeyondBounds_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("error");
    const QByteArray start = R"(<multistatus xmlns="DAV:">)";
    // Refused at the declaration itself, before the entity is used, so no expansion has to be
    // measured.
    QTest::newRow("entities that grow")
        << QByteArray(R"(<?xml version="1.0"?><!DOCTYPE m [<!ENTITY a "aaaaaaaaaa">]>)"
                      R"(<multistatus xmlns="DAV:">&a;</multistatus>)")
        << "a document type declaration";
    QTest::newRow("elements nested ever deeper")
        << start + QByteArray("<x>").repeated(100000) << "elements nested more than 64 deep";
    // The quote is never closed, so the tag could be held back for more input without limit. The
    // bound has to apply to an unfinished tag, here over 100000 bytes against 65536.
    QTest::newRow("a tag without end")
        << start + "<response a=\"" + QByteArray(100000, 'a') << "a tag longer than 64 KiB";
    // As with the tag, an unfinished reference would be kept while waiting for its semicolon, so
    // its length needs a bound too.
    QTest::newRow("an entity without end")
        << start + "<response><href>&" + QByteArray(1000, 'a') << "an entity reference without end";
    // One more than the limit of 10 set in the test. The text of the message follows that limit.
    QTest::newRow("more members than natport keeps")
        << start + QByteArray("<response><href>/a</href></response>").repeated(11)
        << "more than 10 members";
}

void TestNatportDav::answersBeyondBounds()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, error);
    MultistatusLimits limits;
    limits.members = 10;
    qsizetype found = 0;
    MultistatusReader reader(limits, [&found](DavResource&) {
        ++found;
        return QString();
    });
    // Refusal must come from take while the data arrives, not only from finish. None of these
    // answers is complete, except the first, and waiting for their end would defeat the bounds.
    QVERIFY(!reader.take(xml));
    QCOMPARE(reader.error(), error);
    // The eleventh member may cause the error but must not be handed out.
    QVERIFY(found <= 10);
    // Once stopped, it reads no more.
    QVERIFY(!reader.take("</multistatus>"));
    QVERIFY(!reader.finish());
}

void TestNatportDav::netrcOthersMayUse_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("refused");
    QTest::newRow("600") << 0600 << false;
    QTest::newRow("400") << 0400 << false;
    // The owner's own execute bit does no harm to secrecy, so only rights of the group and of
    // others count.
    QTest::newRow("700") << 0700 << false;
    QTest::newRow("640: the group reads") << 0640 << true;
    QTest::newRow("620: the group writes") << 0620 << true;
    QTest::newRow("604: everyone reads") << 0604 << true;
    QTest::newRow("602: everyone writes") << 0602 << true;
    QTest::newRow("644") << 0644 << true;
}

void TestNatportDav::netrcOthersMayUse()
{
#ifndef Q_OS_UNIX
    // Skips the body where such modes do not exist; the rest is then not compiled, so its use of
    // permission bits needs no counterpart there.
    QSKIP("file modes are those of Unix");
#else
    QFETCH(int, mode);
    QFETCH(bool, refused);
    QTemporaryDir home;
    const QString path = home.filePath(".netrc");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("machine h.example login ann password secret\n");
    file.close();
    QFile::Permissions p;
    // Ordered from the lowest bit of a Unix mode upwards, so that index i belongs to the bit 1 <<
    // i. For 0640, bits 8, 7 and 5 are set, which select ReadOwner, WriteOwner and ReadGroup.
    // Reordering the array would silently test other modes.
    const QFile::Permission bits[] = {QFile::ExeOther, QFile::WriteOther, QFile::ReadOther,
                                      QFile::ExeGroup, QFile::WriteGroup, QFile::ReadGroup,
                                      QFile::ExeOwner, QFile::WriteOwner, QFile::ReadOwner};
    for (int i = 0; i < 9; ++i) {
        if (mode & (1 << i))
            p |= bits[i];
    }
    // Set after the file is written and closed, so a mode such as 0400 does not get in the way of
    // writing it.
    QVERIFY(QFile::setPermissions(path, p));
    const QString refusal = NetrcRefusal(path);
    if (!refused) {
        QCOMPARE(refusal, QString());
        return;
    }
    // Both values go into one arg call, which fills both places of %1 at once and does not search
    // the inserted path for further markers. The mode is printed in octal to match what chmod
    // takes.
    QCOMPARE(refusal, QString("%1 may be read or written by others than you (mode %2); natport "
                              "takes no password while it is: chmod 600 %1")
                          .arg(path, QString::number(mode, 8)));
    // No password goes anywhere then, not even one from the variable.
    CredentialSources sources;
    // Each source would succeed by itself: the entry matches ann and the host, and the variable is
    // set. The refusal must outrank both, so that the user is told about the file and does not go
    // on unaware.
    sources.netrcText = "machine h.example login ann password secret\n";
    sources.netrcRefusal = refusal;
    sources.environmentSet = true;
    sources.environmentPassword = "other";
    Credentials c;
    QString error;
    QVERIFY(!ResolveCredentials("ann", "h.example", sources, c, error));
    QCOMPARE(error, refusal);
    // Checked besides the return value, so that a caller reading the credentials after a failure
    // finds no password in them.
    QVERIFY(c.password.isEmpty());
#endif
}

void TestNatportDav::serverTextShown_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Printable text passes through unchanged; the rows below show what would otherwise act on the
    // terminal or mislead the reader.
    QTest::newRow("plain") << "Ann Lee /b/a.vcf"
                           << "Ann Lee /b/a.vcf";
    QTest::newRow("a terminal escape") << "Ann\x1b[2J\x1b]0;x\x07"
                                       << "Ann\\x1B[2J\\x1B]0;x\\x07";
    QTest::newRow("line breaks and a tab") << "a\r\nb\tc"
                                           << "a\\x0D\\x0Ab\\x09c";
    QTest::newRow("DEL and a C1 control") << QString("a\x7f") + QChar(0x9b) + "b"
                                          << "a\\x7F\\x9Bb";
    // Shown raw, this character would make a terminal with bidirectional text display the rest
    // reversed, so that the name seems to end in another extension.
    QTest::newRow("right-to-left override") << QString("invoice") + QChar(0x202e) + "fdp.exe"
                                            << "invoice\\u202Efdp.exe";
    QTest::newRow("isolates and marks")
        << QString(QChar(0x2067)) + "x" + QChar(0x2069) + QChar(0x200f) + QChar(0x061c)
        << "\\u2067x\\u2069\\u200F\\u061C";
    // Only the controls of text direction are replaced, not right-to-left letters themselves. The
    // last character takes two UTF-16 units, and it must not be escaped as two halves.
    QTest::newRow("letters of other scripts stay")
        << QString::fromUtf8("C\u00e4cilie \u05e9\u05dc\u05d5\u05dd \U0001F382")
        << QString::fromUtf8("C\u00e4cilie \u05e9\u05dc\u05d5\u05dd \U0001F382");
    // Text of 250 characters is cut to 200 and dots are added. The next row has exactly 200 and
    // gets none, which fixes the boundary: longer than 200 is cut, 200 is not.
    QTest::newRow("long, cut") << QString(250, 'a') << QString(200, 'a') + "...";
    QTest::newRow("exactly as long as shown whole") << QString(200, 'a') << QString(200, 'a');
}

void TestNatportDav::serverTextShown()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(ServerText(text), shown);
}

void TestNatportDav::quotedValueShown_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("short") << "Ann Lee"
                           << "Ann Lee";
    // CR LF counts as one line break and gives one blank, not two. ServerText differs here by
    // writing such characters out.
    QTest::newRow("line breaks as blanks") << "Ann\r\nLee"
                                           << "Ann Lee";
    QTest::newRow("long, cut") << QString(150, 'a') << QString(100, 'a') + "...";
    // The 99 letters are followed by a character of two UTF-16 units, at positions 100 and 101.
    // Cutting at 100 would leave half of it, so the cut moves back to 99.
    QTest::newRow("a pair of surrogates is not split")
        << QString(99, 'a') + QString::fromUtf8("\U0001F382") + "b" << QString(99, 'a') + "...";
}

void TestNatportDav::quotedValueShown()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(QuotedValue(text), shown);
}

void TestNatportDav::calendarResources()
{
    // Chosen for their effects: an ordinary entry, a leap day, an exact duplicate, and 31 April, a
    // day that does not exist.
    const QList<BirthdayRecord> records = {
        Entry("Ann", "Lee", 20, 12, 1970),
        Entry("Bob", "Marsh", 29, 2, 1992),
        Entry("Ann", "Lee", 20, 12, 1970), // the same person twice
        Entry("No", "Day", 31, 4, 1980),
    };
    QStringList notes;
    // The time is passed in and not read from the clock, so the bodies can be compared between two
    // known moments.
    const QList<LocalItem> items =
        LocalItems(records, CollectionKind::Calendar,
                   QDateTime(QDate(2026, 12, 20), QTime(12, 0), Qt::UTC), notes);
    QCOMPARE(items.size(), 3);
    // Only the impossible date yields a note; the duplicate is published without one. The number
    // in the note counts from 1 in the list of entries, so the fourth record is entry 4.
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
        // The identity in the name and in the event must be the same: drop the first 8 characters
        // and the 4 of ".ics", then add the domain part. If they drifted apart, a resource could
        // no longer be matched with its event.
        const QString uid = item.name.mid(8).chopped(4) + "@korvane-birthdays";
        QVERIFY2(item.body.contains("UID:" + uid.toUtf8() + "\r\n"), item.body.constData());
    }
    // The two equal entries must still get different names, or the second upload would overwrite
    // the first.
    QCOMPARE(names.size(), 3);
    QCOMPARE(items[0].label, "entry 1 (Ann Lee)");
    QVERIFY(items[1].body.contains("SUMMARY:Birthday: Bob Marsh"));
    // For 29 February the rule asks for the last day of the month, so the birthday also appears in
    // years without a leap day. Both orders of the parts mean the same.
    QVERIFY(items[1].body.contains("RRULE:FREQ=YEARLY;BYMONTHDAY=-1;BYMONTH=2") ||
            items[1].body.contains("RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1"));
    QCOMPARE(items[2].label, "entry 3 (Ann Lee)");

    // Another run: a new DTSTAMP, the same fingerprints.
    const QList<LocalItem> later =
        LocalItems(records, CollectionKind::Calendar,
                   QDateTime(QDate(2027, 1, 1), QTime(8, 0), Qt::UTC), notes);
    // The fingerprint leaves the time stamp out while the body contains it. Comparing bodies to
    // detect changes would report each event as changed on every run; compare fingerprints for
    // that.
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
    // The name depends on who the entry is about and not on its phone number. Changing the first
    // name gives a different name, so the resource stored earlier is not simply overwritten.
    QCOMPARE(after[0].name, items[0].name);
    QVERIFY(after[1].name != items[1].name);
}

void TestNatportDav::cardResources()
{
    // The second entry has no date at all, and the third has a day and month but no year, given as
    // 0.
    const QList<BirthdayRecord> records = {Entry("Ann", "Lee", 20, 12, 1970, "555-1234"),
                                           Entry("No", "Day", 0, 0, 0),
                                           Entry("Bob", "Marsh", 29, 2, 0)};
    QStringList notes;
    // An invalid time is enough for address books, as this call shows; calendars above are given a
    // real one for their time stamp.
    const QList<LocalItem> items =
        LocalItems(records, CollectionKind::AddressBook, QDateTime(), notes);
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0].label, "entry 1 (Ann Lee)");
    // The label keeps the position in the full list, so the second item is entry 3. Do not use an
    // item's index to find its record once something has been left out.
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
    // A birthday without a year is written as text in the form --MM-DD, which keeps the year out
    // instead of inventing one.
    QVERIFY2(items[1].body.contains("BDAY;VALUE=text:--02-29\r\n"), items[1].body.constData());
    QVERIFY2(notes.join('\n').contains("entry 2"), qPrintable(notes.join('\n')));
}

void TestNatportDav::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    // In rows with an error, the url and user columns are fillers, as the test compares them only
    // after acceptance.
    QTest::addColumn<QString>("error"); // empty: accepted
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("user");
    QTest::newRow("publish") << QStringList{"publish", "https://h/c/", "--user", "ann"} << ""
                             << "https://h/c/"
                             << "ann";
    QTest::newRow("publish --user=") << QStringList{"publish", "--user=ann", "https://h/c/"} << ""
                                     << "https://h/c/"
                                     << "ann";
    // Without a URL, what is kept for the data file is used.
    QTest::newRow("publish without URL") << QStringList{"publish"} << ""
                                         << ""
                                         << "";
    // An empty argument is not the same as none: the row above, without a URL, is accepted, while
    // this one is refused. A script whose variable is empty thus gets an error and not whatever
    // was kept.
    QTest::newRow("publish, empty URL")
        << QStringList{"publish", ""} << "publish needs the URL of a calendar or address book"
        << ""
        << "";
    QTest::newRow("publish --calendar --addressbook")
        << QStringList{"publish", "https://h/", "--calendar", "B", "--addressbook", "C"} << ""
        << "https://h/"
        << "";
    // A name made only of blanks counts as missing.
    QTest::newRow("publish --calendar without a name")
        << QStringList{"publish", "https://h/", "--calendar", " "}
        << "option --calendar needs a name"
        << ""
        << "";
    QTest::newRow("publish --forget") << QStringList{"publish", "--forget"} << ""
                                      << ""
                                      << "";
    // The error comes from the combination, not from either part: forgetting works on what is kept
    // for the data file, so a URL or collection name has nothing to select.
    QTest::newRow("publish --forget with a URL")
        << QStringList{"publish", "--forget", "https://h/c/"}
        << "publish --forget takes no URL, --calendar or --addressbook"
        << ""
        << "";
    QTest::newRow("sync --forget with a name")
        << QStringList{"sync", "--forget", "--addressbook", "C"}
        << "sync --forget takes no URL, --calendar or --addressbook"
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
    // The options taking a value and the bare switch are mixed on purpose: "server" must be
    // consumed by --prefer and not mistaken for a second URL.
    QTest::newRow("sync --prefer server --prune")
        << QStringList{"sync", "https://h/c/", "--prefer", "server", "--prune", "--user", "ann"}
        << ""
        << "https://h/c/"
        << "ann";
    QTest::newRow("sync --prefer something else")
        << QStringList{"sync", "https://h/c/", "--prefer", "phone"}
        << "--prefer takes local or server, not \"phone\""
        << ""
        << "";
    QTest::newRow("sync without URL") << QStringList{"sync", "--prune"} << ""
                                      << ""
                                      << "";
    QTest::newRow("publish takes no --prefer")
        << QStringList{"publish", "https://h/c/", "--prefer", "local"}
        << "option --prefer does not go with publish"
        << ""
        << "";
    // The value of --from arrives in the same url field that publish and sync fill from a plain
    // argument.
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
    // With --from the source is already given, so a file name is left over and reported as
    // unexpected.
    QTest::newRow("import --from and a file")
        << QStringList{"import", "--from", "https://h/b/", "x.vcf"}
        << "unexpected argument \"x.vcf\""
        << ""
        << "";
    // Whether --user is allowed depends on --from, so it can be decided only once the whole line
    // has been read, not when the option is met.
    QTest::newRow("import --user without --from")
        << QStringList{"import", "--format", "vcf", "x.vcf", "--user", "a"}
        << "option --user goes with import --from URL"
        << ""
        << "";
    QTest::newRow("list --user") << QStringList{"list", "--user", "a"}
                                 << "option --user does not go with list"
                                 << ""
                                 << "";
    // A password on the command line would be visible in the process list and in shell history; it
    // has to come from the sources tested in passwordSources.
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
    const bool ok = ReadCommandLine(arguments, inv, got);
    // The message is compared before the result, so a failing row shows the text that was
    // produced. On success it must be empty.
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
    // Each update starts with a carriage return and the sequence that erases to the end of the
    // line, and has no line end, so the next text replaces it. The final message erases the last
    // progress in the same way and then ends the line.
    QTest::newRow("terminal") << true
                              << QByteArray("\r\x1b[Knatport: 1 of 1,000\r\x1b[Knatport: 120 of "
                                            "1,000\r\x1b[Knatport: done\n");
    // Without a terminal, progress writes nothing at all and the message comes without control
    // sequences, so a log holds only lasting lines.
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
    const FixedClock clock;
    Console console(nullptr, out, errors, clock);
    // The buffers are no terminal, so the state is set by hand; it has to be set before the first
    // output to affect it.
    console.setMessagesOnTerminal(terminal);
    console.progress("1 of 1,000");
    console.progress("120 of 1,000");
    console.message("done");
    QCOMPARE(errors.data(), err);
}

QTEST_GUILESS_MAIN(TestNatportDav)
#include "tst_natport_dav.moc"

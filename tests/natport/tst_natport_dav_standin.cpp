// natport's server commands against a small stand-in server in this process,
// for the answers a real server cannot be made to give: failures, broken
// XML, a connection that stalls, Digest authentication, answers without end
// or beyond natport's bounds, and values meant to break headers or messages.

#include "NatportRun.h"
#include "ProgramRunner.h"
#include "SavedVariables.h"
#include "console/ExitStatus.h"
#include "dav/DavClient.h"
#include "dav/DavItems.h"
#include "dav/DavSession.h"
#include "dav/KeptCollections.h"
#include "dav/PublishStateFile.h"

#include <QCryptographicHash>
#include <QMap>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>

using namespace natport;

namespace {

// Plays the server side of natport's publish, import and sync runs and checks what natport says,
// exits with, sends and leaves on disk. A StandIn cuts incoming bytes into requests, records them
// in seen and passes them to a test's handler or streamer, whose bytes go back unchecked, so
// broken answers are as easy to give as good ones. Some tests run natport inside this process,
// others start the built program, and both depend on this thread's event loop turning while
// natport waits. Tests share one DavSeams and the process environment, which the init and cleanup
// slots put back between runs. Handlers capture a test's locals by reference, so those locals must
// outlive the server.
struct SeenRequest
{
    // Taken from the request line by its spaces: "PUT /cal/a.ics HTTP/1.1" gives PUT here and the
    // second word as path. A missing word becomes an empty value, because serve() reads them with
    // value() and not by index.
    QByteArray method;
    QByteArray path;
    QByteArray head; // the request line and headers
    QByteArray body;
    // Finds the first header of that name, whatever the letter case, and trims the value, which
    // also drops the carriage return left by splitting at line feeds. A header that is absent and
    // one that is empty both give an empty result, so callers cannot tell the two apart.
    QByteArray header(const QByteArray& name) const
    {
        // The request line is searched along with the headers. That does no harm: text before a
        // colon in it would have to equal the header name asked for.
        for (const QByteArray& line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }
};

// An HTTP/1.1 server on 127.0.0.1 that answers each request with what the
// test's handler returns; an empty answer is no answer at all (a stall).
class StandIn
{
public:
    using Handler = std::function<QByteArray(const SeenRequest&)>;
    // Takes the request over when it returns true: it writes the answer to
    // the socket itself, as slowly or for as long as it likes.
    using Streamer = std::function<bool(const SeenRequest&, QTcpSocket*)>;
    // May be set after construction, but before natport connects. serve() asks it ahead of the
    // handler, and a test returns false from it for the requests that the handler should answer in
    // the ordinary way.
    Streamer streamer;
    explicit StandIn(Handler handler) : m_handler(std::move(handler))
    {
        // The lambda keeps a pointer to this object, so a StandIn has to stay where it was built.
        // The loop empties the queue of waiting connections, since several may have come in by the
        // time the signal is handled.
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this]() {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
        // Port 0 lets the system choose a free port, so test programs running side by side do not
        // collide. The number is known only after listen(), which is why url() asks the server for
        // it at each call.
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    // The path is appended as given and has to bring its own leading slash. An empty one gives the
    // bare server address, which some tests use to build expected messages.
    QString url(const QString& path) const
    {
        return QString("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    // Requests in the order in which they became complete, over all connections. Tests read it for
    // what natport sent and clear it where they check one run at a time. A request is entered
    // before it is answered, so one that is left to stall shows up too.
    QList<SeenRequest> seen;

private:
    // Reads one connection for as long as it lives, and several requests may come over it in turn.
    // The answer is written from within the readyRead handler, on the test's own thread, so
    // handlers need no locking for the counters and lists they change.
    void serve(QTcpSocket* socket)
    {
        // Holds what has arrived but does not yet make a whole request. The lambda shares its
        // ownership, so it lasts from one readyRead to the next and goes when the socket does.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer]() {
            *buffer += socket->readAll();
            // One read may bring half a request or more than one, so the loop takes whole requests
            // out of the buffer until what remains is incomplete, then waits for more bytes.
            for (;;) {
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                SeenRequest r;
                r.head = buffer->left(end);
                const QList<QByteArray> first = r.head.left(r.head.indexOf("\r\n")).split(' ');
                r.method = first.value(0);
                r.path = first.value(1);
                // Without a Content-Length the header is empty and counts as 0, so the request
                // ends at its blank line. The body is measured by this header alone.
                const qsizetype length = r.header("Content-Length").toLongLong();
                // The 4 is the blank line's CR LF CR LF. With a head of 100 bytes and a length of
                // 20, the buffer must hold 124 bytes before the request is taken; until then
                // nothing is removed, and the next read parses the head again.
                if (buffer->size() < end + 4 + length)
                    return;
                r.body = buffer->mid(end + 4, length);
                buffer->remove(0, end + 4 + length);
                seen.append(r);
                // The streamer now owns the answer on this socket, so the handler is not asked.
                // The loop still goes on, because the buffer may hold another request.
                if (streamer && streamer(r, socket))
                    continue;
                const QByteArray answer = m_handler(r);
                if (!answer.isEmpty())
                    socket->write(answer);
            }
        });
    }

    QTcpServer m_server;
    Handler m_handler;
};

// Builds a whole answer with a Content-Length that fits the body, 0 for an empty one, so that
// natport knows where it ends while the connection stays open. The status is code and words, as in
// "207 Multi-Status", and every line in extraHeaders must bring its own CR LF, or the blank line
// that follows would be lost.
QByteArray Answer(const QByteArray& status, const QByteArray& body = {},
                  const QByteArray& extraHeaders = {})
{
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nContent-Type: application/xml\r\n" + extraHeaders + "\r\n" + body;
}

// Writes the pieces `next` gives, as fast as the socket takes them or one
// every `interval` milliseconds, until it gives an empty one; then closes.
using Pieces = std::function<QByteArray()>;
// Returns after the first pieces are written; the rest is sent from signals while the event loop
// turns. The generator keeps its own place in the text, so it must be asked from here alone. An
// answer sent this way usually has no length, and closing the connection is what ends it.
void Stream(QTcpSocket* socket, Pieces next, int interval = 0)
{
    // Shared, because connect() copies the lambda. With a copy of the generator in each, a counter
    // held inside it, like the one in programStaysBounded, would advance separately in the direct
    // call and in the signal's slot.
    auto pieces = std::make_shared<Pieces>(std::move(next));
    auto more = [socket, pieces, interval]() {
        // Stops at 1 MiB of unsent bytes. An endless generator would otherwise fill this process's
        // memory in one call when natport reads slowly or has stopped. The state check ends the
        // work once natport hangs up, and keeps the generator from being asked again while the
        // socket is closing.
        while (socket->state() == QAbstractSocket::ConnectedState &&
               socket->bytesToWrite() < (1 << 20)) {
            const QByteArray piece = (*pieces)();
            if (piece.isEmpty()) {
                // Closes after what is already queued has been sent, so the last piece still
                // reaches natport.
                socket->disconnectFromHost();
                return;
            }
            socket->write(piece);
            // With an interval the timer sets the pace, so one piece a call is enough; without
            // this return the loop would send the slow answer at full speed.
            if (interval > 0)
                return;
        }
    };
    if (interval > 0) {
        // A child of the socket, so the ticking stops when the connection is deleted.
        auto* timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, more);
        timer->start(interval);
    } else {
        // Each time the system takes bytes there is room again below the 1 MiB mark, and more()
        // fills it up.
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
    }
    // The first piece goes out at once in both modes. With an interval of 20 seconds natport
    // therefore has one byte right away and the second only after 20 seconds.
    more();
}

// The head of an answer whose body runs until the connection closes.
const QByteArray kOpenEndedHead = "HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\n"
                                  "Connection: close\r\n\r\n";

// `start`, then `again` for ever, as many at a time as fill `block` bytes.
Pieces Endless(const QByteArray& start, const QByteArray& again, qsizetype block = 65536)
{
    // The place in the text is held by pointer, so that copies of the generator share it and
    // `start` is sent once. The lambda is also const, and could not change a plain captured bool.
    auto first = std::make_shared<bool>(true);
    // Repeating a short text saves calls: 45 bytes go 1456 times into a block of 65536. At least
    // one copy is kept when the text is longer than the block. `again` must not be empty, as its
    // size is the divisor.
    const QByteArray pieces = again.repeated(qMax<qsizetype>(1, block / again.size()));
    return [=]() {
        if (*first) {
            *first = false;
            return start;
        }
        return pieces;
    };
}

// `text` one byte at a time, then `again` for ever.
Pieces Drip(const QByteArray& text, const QByteArray& again)
{
    // Counts the bytes handed out. With the text "ab" the calls give "a", "b", and from then on
    // `again`, which should not be empty: Stream() would take that for the end and close.
    auto at = std::make_shared<qsizetype>(0);
    return [=]() { return *at < text.size() ? text.mid((*at)++, 1) : again; };
}

// `start`, `count` times `middle`, then `end`.
Pieces InTurn(const QByteArray& start, const QByteArray& middle, qint64 count,
              const QByteArray& end)
{
    // Starts at -1 so that the opening has a step of its own before the middle is counted from 0.
    // With a count of 2 the calls give start, middle, middle, end, and then empty pieces, at which
    // Stream() closes the connection.
    auto step = std::make_shared<qint64>(-1);
    return [=]() {
        const qint64 i = (*step)++;
        if (i < 0)
            return start;
        if (i < count)
            return middle;
        if (i == count)
            return end;
        return QByteArray();
    };
}

// The answer to the question what the URL is: a PROPFIND with Depth 0. The caldav type beside the
// plain collection is what makes natport treat /cal/ as a calendar, and Collection() rewrites that
// type by text, so its spelling here matters.
QByteArray CalendarType()
{
    return R"(<?xml version="1.0"?><multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">
<response><href>/cal/</href><propstat><prop><resourcetype><collection/><C:calendar/></resourcetype>
</prop><status>HTTP/1.1 200 OK</status></propstat></response></multistatus>)";
}

// A listing that names the collection itself and no members. Its type is that of a plain folder,
// with no calendar in it, so failures_data() can also give it as the answer for a URL that is
// neither calendar nor address book.
QByteArray EmptyListing()
{
    return R"(<?xml version="1.0"?><multistatus xmlns="DAV:"><response><href>/cal/</href>
<propstat><prop><resourcetype><collection/></resourcetype><getetag>"c"</getetag></prop>
<status>HTTP/1.1 200 OK</status></propstat></response></multistatus>)";
}

// A calendar at /cal/ whose PROPFIND answers are the usual ones unless the
// case's own answer for the method (and Depth) is given.
// For an address book, the calendar's type is turned into one's.
StandIn::Handler Collection(const QByteArray& typeAnswer, const QByteArray& listingAnswer,
                            const bool& addressBook)
{
    // The flag is held by reference while the answers are copied. One server can thus be a
    // calendar for the publish run and an address book for the import run, as the test flips its
    // own variable between them; that variable must outlive the server.
    return [=, &addressBook](const SeenRequest& r) -> QByteArray {
        if (r.method == "PROPFIND" && r.header("Depth") == "0") {
            // Failures, redirects and the empty answer of a stall say nothing of a type, so they
            // go out unchanged for both kinds.
            if (!addressBook || !typeAnswer.startsWith("HTTP/1.1 207"))
                return typeAnswer;
            const qsizetype split = typeAnswer.indexOf("\r\n\r\n");
            QByteArray body = typeAnswer.mid(split + 4);
            // The new names are longer than the old ones, so the Content-Length in the old head no
            // longer fits. The answer is therefore built anew from its body, not patched in place.
            body.replace("urn:ietf:params:xml:ns:caldav", "urn:ietf:params:xml:ns:carddav")
                .replace("C:calendar", "C:addressbook");
            QByteArray head = typeAnswer.left(split);
            // Skips the 9 characters of "HTTP/1.1 " and leaves "207 Multi-Status", the form that
            // Answer() expects.
            const QByteArray status = head.left(head.indexOf("\r\n")).mid(9);
            return Answer(status, body);
        }
        return listingAnswer; // the listing, or the cards (REPORT)
    };
}

QByteArray Md5Hex(const QByteArray& text)
{
    // Hex in lower case, which is how Digest authentication writes its hashes; they are joined as
    // text and hashed again, so the letter case changes the result.
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

// The value of `name` in a Digest Authorization header.
QByteArray DigestField(const QByteArray& header, const QByteArray& name)
{
    // Digest fields come quoted, like username and uri, or bare, like nc. The second group catches
    // the quoted text without its quotes, the third the bare one, and an absent field gives an
    // empty result from both.
    const QRegularExpression field(QString::fromLatin1(name) + "=(\"([^\"]*)\"|([^,\\s]*))");
    const QRegularExpressionMatch m = field.match(QString::fromLatin1(header));
    return (m.captured(2).isEmpty() ? m.captured(3) : m.captured(2)).toLatin1();
}

// The path goes into the href, so tests whose URL is /cal/ can use the same answer. It should be
// the path that was asked for, as the answer describes that resource.
QByteArray AddressBookType(const QByteArray& path = "/book/")
{
    return R"(<?xml version="1.0"?><multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">
<response><href>)" +
           path + R"(</href><propstat><prop><resourcetype><collection/><C:addressbook/>
</resourcetype></prop><status>HTTP/1.1 200 OK</status></propstat></response></multistatus>)";
}

struct BookCard
{
    // Written into the XML and looked for in a multiget as UTF-8 bytes. A card may have an href
    // outside /book/, for the tests of what natport refuses to take.
    QByteArray href;
    QByteArray etag; // as written in the XML
    QByteArray card;
    // Asks for the property at the start of a line, so the letters inside another value do not
    // count. It stands in for the filtering a real server does, even for a card that is otherwise
    // broken.
    bool birthday() const { return card.contains("\nBDAY"); }
};

// The card is escaped, the ETag is not: a test can put character references into the ETag and have
// natport's parser turn them into control characters. Without data the entry is that of a plain
// listing, with href and ETag alone.
QByteArray CardResponse(const BookCard& c, bool withData)
{
    return "<response><href>" + c.href + "</href><propstat><prop><getetag>" + c.etag +
           "</getetag>" +
           (withData ? "<C:address-data>" + QString::fromUtf8(c.card).toHtmlEscaped().toUtf8() +
                           "</C:address-data>"
                     : QByteArray()) +
           "</prop><status>HTTP/1.1 200 OK</status></propstat></response>\n";
}

// The collection comes first as an entry of its own, as servers list it, and natport must not
// count it as a card. The same form serves for the listing, without data, and for the answers to a
// REPORT, with it.
QByteArray CardsAnswer(const QList<BookCard>& cards, bool withData)
{
    QByteArray xml = R"(<?xml version="1.0" encoding="utf-8"?>
<multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">
<response><href>/book/</href><propstat><prop><resourcetype><collection/></resourcetype></prop>
<status>HTTP/1.1 200 OK</status></propstat></response>
)";
    for (const BookCard& c : cards)
        xml += CardResponse(c, withData);
    return Answer("207 Multi-Status", xml + "</multistatus>");
}

// An empty birthday leaves the BDAY line out altogether. Further lines go in before END:VCARD,
// each with its own CR LF, so a long NOTE makes a card too large while it stays well formed.
QByteArray Card(const QByteArray& first, const QByteArray& last, const QByteArray& bday,
                const QByteArray& more = {})
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + last + ";" + first + ";;;\r\nFN:" + first + " " +
           last + "\r\n" + (bday.isEmpty() ? QByteArray() : "BDAY:" + bday + "\r\n") + more +
           "END:VCARD\r\n";
}

// An address book at /book/ that answers the birthday filter with
// `filterRefusal` (a status line; empty: it filters), an unfiltered query
// with `allRefusal`, and an addressbook-multiget with the cards it names.
StandIn::Handler AddressBook(const QList<BookCard>& cards, const QByteArray& filterRefusal,
                             const QByteArray& allRefusal)
{
    // Cards and refusals are copied into the handler, so the caller's list may change or go
    // afterwards. The three kinds of REPORT are told apart by their body, from the most particular
    // to the plain query.
    return [=](const SeenRequest& r) -> QByteArray {
        if (r.method == "PROPFIND")
            return r.header("Depth") == "0" ? Answer("207 Multi-Status", AddressBookType())
                                            : CardsAnswer(cards, false);
        if (r.method != "REPORT")
            return Answer("405 Method Not Allowed");
        // The last resort when both queries are refused: natport has the hrefs from the listing
        // and asks for cards by name.
        if (r.body.contains("addressbook-multiget")) {
            QList<BookCard> named;
            for (const BookCard& c : cards) {
                // Compares with the href as natport writes it into XML, escaped and in an element
                // with the prefix D. A request spelled otherwise would name no card here and get a
                // listing without cards.
                if (r.body.contains("<D:href>" +
                                    QString::fromUtf8(c.href).toHtmlEscaped().toUtf8() +
                                    "</D:href>"))
                    named.append(c);
            }
            return CardsAnswer(named, true);
        }
        // A filter can be refused, which sends natport on to the unfiltered query below, or be
        // carried out, which leaves the cards without a birthday out of the answer.
        if (r.body.contains("prop-filter")) {
            if (!filterRefusal.isEmpty())
                return Answer(filterRefusal);
            QList<BookCard> withBirthday;
            for (const BookCard& c : cards) {
                if (c.birthday())
                    withBirthday.append(c);
            }
            return CardsAnswer(withBirthday, true);
        }
        if (!allRefusal.isEmpty())
            return Answer(allRefusal);
        return CardsAnswer(cards, true);
    };
}

} // namespace

// One user's principal and home sets below /dav/, as a server that keeps
// them apart from its address has them: "/" and the well-known addresses
// send on to /dav/. The collections by path: their type and properties.
class HomesServer
{
public:
    HomesServer()
    {
        // No component set is given for this calendar, and natport still offers it for events. The
        // task list below names VTODO alone, which is how natport can tell that it takes none.
        collections["/dav/cal/ann/personal/"] = Calendar("Birthdays");
        collections["/dav/cal/ann/tasks/"] =
            Calendar("Tasks", "<C:supported-calendar-component-set><C:comp name=\"VTODO\"/>"
                              "</C:supported-calendar-component-set>");
        collections["/dav/card/ann/default/"] =
            "<resourcetype><collection/><A:addressbook/></resourcetype>"
            "<displayname>Contacts</displayname>";
    }
    // Gives the properties, not a whole answer: Response() wraps them in an entry. The name is put
    // in unescaped and so must be valid XML text.
    static QByteArray Calendar(const QByteArray& name, const QByteArray& more = {})
    {
        return "<resourcetype><collection/><C:calendar/></resourcetype><displayname>" + name +
               "</displayname>" + more;
    }
    // Works as a server with memory: a collection made in one request is found by the next. The
    // redirects are checked ahead of the method, so they hold for whatever natport sends, and the
    // lists of what was made and put let a test see the outcome without going through the
    // requests.
    QByteArray answer(const SeenRequest& r)
    {
        const QByteArray path = r.path;
        if (path == "/" || path.startsWith("/.well-known/"))
            return Answer("301 Moved Permanently", {}, "Location: /dav/\r\n");
        if (path.startsWith("/elsewhere/"))
            return Answer("301 Moved Permanently", {},
                          "Location: https://elsewhere.example/dav/\r\n");
        // Sends /loop/0/ on to /loop/1/ and so on: mid(6) leaves "0/", chopped(1) leaves "0", and
        // one is added. As the address is new at each step, a client that watches only for a
        // repeated one would go on for ever; a count of steps is needed.
        if (path.startsWith("/loop/"))
            return Answer("302 Found", {},
                          "Location: /loop/" +
                              QByteArray::number(path.mid(6).chopped(1).toInt() + 1) + "/\r\n");
        if (r.method == "MKCALENDAR" || r.method == "MKCOL") {
            made.append(r.method + ' ' + path);
            madeBodies.append(r.body);
            // Entered at once, since natport may ask about the collection it has just made. The
            // name stored is a fixed one, so what natport asked for is checked through madeBodies.
            collections[path] = r.method == "MKCALENDAR"
                                    ? Calendar("made")
                                    : "<resourcetype><collection/><A:addressbook/></resourcetype>";
            return Answer("201 Created");
        }
        if (r.method == "PUT") {
            puts.append(path);
            return Answer("201 Created", {}, "ETag: \"x\"\r\n");
        }
        // REPORT ends here as well, so a run against this server has to manage with PROPFIND alone
        // to learn what is there.
        if (r.method != "PROPFIND")
            return Answer("501 Not Implemented");
        const QByteArray principal = "<current-user-principal><href>/dav/principals/ann/</href>"
                                     "</current-user-principal>";
        const bool depth0 = r.header("Depth") == "0";
        // The way to the collections takes two steps, as on real servers: the root names the
        // principal and nothing more, and the principal names the two home sets. A client that
        // stops at the first answer finds no calendar.
        if (path == "/dav/" || path == "/dav/principals/ann/")
            return Multistatus(Response(
                path, "<resourcetype><collection/></resourcetype>" + principal +
                          (path == "/dav/" ? QByteArray()
                                           : "<C:calendar-home-set><href>/dav/cal/ann/</href>"
                                             "</C:calendar-home-set><A:addressbook-home-set><href>"
                                             "/dav/card/ann/</href></A:addressbook-home-set>")));
        // A home set asked about itself tells whose it is; asked with another Depth it lists what
        // lies below it. Matching by the start of the path keeps calendars out of the address book
        // home and the reverse.
        if (path == "/dav/cal/ann/" || path == "/dav/card/ann/") {
            QByteArray responses = Response(path, "<resourcetype><collection/></resourcetype>" +
                                                      (depth0 ? principal : QByteArray()));
            // With Depth 0 the condition is false from the start and the loop adds nothing.
            for (auto it = collections.cbegin(); !depth0 && it != collections.cend(); ++it) {
                if (it.key().startsWith(path))
                    responses += Response(it.key(), it.value());
            }
            return Multistatus(responses);
        }
        // A collection gives the same single entry for either Depth, so it looks empty to a
        // publish, even after a PUT, which is noted in puts but not stored as a member.
        if (collections.contains(path))
            return Multistatus(Response(path, collections[path] + principal));
        return Answer("404 Not Found");
    }
    // The properties are placed under one propstat with status 200, as found. A prefix used in
    // them must be one that Multistatus() declares: C for CalDAV, A for CardDAV, none for DAV.
    static QByteArray Response(const QByteArray& path, const QByteArray& props)
    {
        return "<response><href>" + path + "</href><propstat><prop>" + props +
               "</prop><status>HTTP/1.1 200 OK</status></propstat></response>";
    }
    static QByteArray Multistatus(const QByteArray& responses)
    {
        return Answer("207 Multi-Status", R"(<?xml version="1.0"?><multistatus xmlns="DAV:" )"
                                          R"(xmlns:C="urn:ietf:params:xml:ns:caldav" )"
                                          R"(xmlns:A="urn:ietf:params:xml:ns:carddav">)" +
                                              responses + "</multistatus>");
    }

    // The keys end in a slash, as they are compared with request paths as they stand. The values
    // are the properties as XML, ready for Response().
    QMap<QByteArray, QByteArray> collections;
    // What was asked for, as "METHOD path", with the bodies in the same order in madeBodies. Tests
    // compare the whole list, so a collection made without need is noticed too.
    QByteArrayList made;
    QByteArrayList madeBodies;
    QByteArrayList puts;
};

class TestNatportDavStandIn : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs this slot once before the tests and cleanupTestCase() once after them, while
    // init() and cleanup() surround each test function, and each row of one with data. A slot
    // whose name ends in _data fills the rows for its namesake.
    void initTestCase();
    void init();
    void cleanupTestCase();
    void cleanup();
    void failures_data();
    void failures();
    void someUploadsFail();
    void uploadsWithoutEtag();
    void stateThatCannotBeKept();
    void digest();
    void basicOnlyWhenAsked();
    void certificateRefused();
    void passwordOfTheRealProgram_data();
    void passwordOfTheRealProgram();
    void netrcOthersMayReadGivesNoPassword();
    void passwordAskedWithoutEcho();
    void interruptAtPasswordGivesTheEchoBack();
    void importWhereTheFilterIsRefused_data();
    void importWhereTheFilterIsRefused();
    void answersBeyondBounds_data();
    void answersBeyondBounds();
    void publishLeavesAloneWhatItCannotName();
    void reportCutShortIsNoListing();
    void stoppedSyncLeavesNoHold();
    void programStaysBounded_data();
    void programStaysBounded();
    void redirectsOnTheWay_data();
    void redirectsOnTheWay();
    void choosesByNameOrMakes_data();
    void choosesByNameOrMakes();
    void refusalInWords();
    void oneQuestionARun();

private:
    // How the runs of natport here reach the servers.
    DavSeams m_seams;
    // Takes the place of the user's configuration folder for the whole suite, so that settings
    // kept by the runs here neither read nor change real ones. It is removed with the suite
    // object.
    QTemporaryDir m_config;
    // Functions point XDG_CACHE_HOME at folders of their own, gone when
    // they end; the next function starts from the value the suite began with.
    bool m_cacheHomeSet = false;
    // Kept apart from the flag, because qgetenv() gives the same empty value for a variable that
    // is unset and for one that is empty, and the two have to be restored differently.
    QByteArray m_cacheHome;
    // Built with the suite object, before initTestCase() points the variable elsewhere, and put
    // back in cleanupTestCase().
    const SavedVariables m_configHome{"XDG_CONFIG_HOME"};
};

void TestNatportDavStandIn::initTestCase()
{
    m_cacheHomeSet = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    m_cacheHome = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    // Gives the runs in this process a password as if it came from the environment, so none of
    // them has to ask at a terminal. The password has a colon in it on purpose: Basic joins user
    // and password with one, and a split in the wrong place would show.
    m_seams.credentialSources = []() {
        CredentialSources s;
        s.environmentSet = true;
        s.environmentPassword = "Pa55:word";
        return s;
    };
}

void TestNatportDavStandIn::init()
{
    // Tests shorten time limits and lower size bounds in the shared seams. Without this reset, a
    // stall limit of 250 milliseconds set by one test would also hold for those after it.
    m_seams.tuning = DavTuning();
}

void TestNatportDavStandIn::cleanup()
{
    // Runs after a test that failed as well, so a cache folder that has gone with its test is not
    // left in the environment for the next one.
    if (m_cacheHomeSet)
        qputenv("XDG_CACHE_HOME", m_cacheHome);
    else
        qunsetenv("XDG_CACHE_HOME");
}

void TestNatportDavStandIn::cleanupTestCase()
{
    m_configHome.restore();
}

void TestNatportDavStandIn::failures_data()
{
    QTest::addColumn<QByteArray>("typeAnswer");
    QTest::addColumn<QByteArray>("listingAnswer");
    QTest::addColumn<QString>("message");       // %1: the URL, %2: the port
    QTest::addColumn<QString>("importMessage"); // when import --from says otherwise
    // Rows that fail at the first question give no listing. An empty listing is a stall, so if
    // natport went on in spite of the failure, it would end with the message for a stall and the
    // row would fail.
    const QByteArray ok = Answer("207 Multi-Status", CalendarType());
    QTest::newRow("500") << Answer("500 Internal Server Error") << QByteArray()
                         << "the server at 127.0.0.1 failed on %1 (500 Internal Server Error)"
                         << QString();
    QTest::newRow("503 on the listing")
        << ok << Answer("503 Service Unavailable")
        << "the server at 127.0.0.1 failed on %1 (503 Service Unavailable)" << QString();
    QTest::newRow("403") << Answer("403 Forbidden") << QByteArray()
                         << "the server refuses access to %1 (403 Forbidden)" << QString();
    QTest::newRow("405: no WebDAV here") << Answer("405 Method Not Allowed") << QByteArray()
                                         << "%1 is not a calendar or address book (405 Method "
                                            "Not Allowed)"
                                         << QString();
    QTest::newRow("415") << Answer("415 Unsupported Media Type") << QByteArray()
                         << "%1 is not a calendar or address book (415 Unsupported Media Type)"
                         << QString();
    QTest::newRow("a plain folder")
        << Answer("207 Multi-Status", QByteArray(EmptyListing())) << QByteArray()
        << "%1 is neither a calendar nor an address book" << QString();
    // The target is on another host. natport must not take the user's credentials there by itself,
    // and instead names the address for the user to decide.
    QTest::newRow("a redirect is not followed")
        << Answer("301 Moved Permanently", {}, "Location: https://elsewhere.example/cal/\r\n")
        << QByteArray()
        << "the server sends %1 on to https://elsewhere.example/cal/ (301 Moved Permanently); "
           "give that URL instead"
        << QString();
    QTest::newRow("the type is no XML")
        << Answer("207 Multi-Status", "<html>") << QByteArray()
        << "the server's answer about %1 is not valid WebDAV XML (line 1: Premature end of "
           "document.)"
        << QString();
    // The one row where the two commands differ: what is broken here is a listing to publish and
    // the cards themselves to import, and the messages say so.
    QTest::newRow("the listing is no XML")
        << ok
        << Answer("207 Multi-Status", R"(<multistatus xmlns="DAV:"><response><href>/cal/a</x>)")
        << "the server's listing of %1 is not valid WebDAV XML (line 1: Opening and ending tag "
           "mismatch.)"
        << "the server's cards of %1 are not valid WebDAV XML (line 1: Opening and ending tag "
           "mismatch.)";
    // The 0.25 seconds are the 250 milliseconds that failures() sets. The message names the port,
    // which is known only once the server listens, hence the second marker.
    QTest::newRow("stalled") << QByteArray() << QByteArray()
                             << "the server at 127.0.0.1:%2 gave no answer for 0.25 seconds"
                             << QString();
    QTest::newRow("stalled on the listing")
        << ok << QByteArray() << "the server at 127.0.0.1:%2 gave no answer for 0.25 seconds"
        << QString();
}

void TestNatportDavStandIn::failures()
{
    QFETCH(QByteArray, typeAnswer);
    QFETCH(QByteArray, listingAnswer);
    QFETCH(QString, message);
    QFETCH(QString, importMessage);
    // Short, so that the rows that stall take a quarter of a second for each command and not
    // natport's usual wait.
    m_seams.tuning.stallMilliseconds = 250;
    bool addressBook = false;
    StandIn server(Collection(typeAnswer, listingAnswer, addressBook));
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});
    const QByteArray before = folder.read("Birthday.bdy");
    const QString url = server.url("/cal/");
    const QString port = QUrl(url).port() > 0 ? QString::number(QUrl(url).port()) : QString();
    for (const QStringList& arguments : {QStringList{"publish", url, "--user", "ann"},
                                         QStringList{"import", "--from", url, "--user", "ann"}}) {
        // Cleared for each command, so that the check of methods at the end of the loop speaks of
        // this run alone.
        server.seen.clear();
        // The server's handler reads this variable by reference and answers as an address book
        // from here on; it has to be set before natport runs.
        addressBook = arguments.first() == "import";
        const RunResult r = RunNatportOn(arguments, m_seams);
        QCOMPARE(r.status, int(ServerFailure));
        const QString expected = addressBook && !importMessage.isEmpty() ? importMessage : message;
        // Uses replace() and not arg(), because arg() fills the lowest marker present. In the
        // message for a stall, which has %2 and no %1, the URL would land where the port belongs.
        // The copy is needed since replace() changes its own string.
        QCOMPARE(r.messages().last(), QString(expected).replace("%1", url).replace("%2", port));
        QCOMPARE(folder.read("Birthday.bdy"), before);
        // A run that fails must have asked questions only: no upload, deletion or new collection
        // may have gone out before natport knew what it was dealing with.
        for (const SeenRequest& seen : server.seen)
            QVERIFY(seen.method == "PROPFIND" || seen.method == "REPORT");
    }
}

void TestNatportDavStandIn::someUploadsFail()
{
    // Counts the creating PUTs and decides their fate: the second and the fourth fail. With four
    // entries that makes two created and two failed, whichever entry natport sends first.
    int puts = 0;
    StandIn server([&](const SeenRequest& r) -> QByteArray {
        if (r.method == "PROPFIND")
            return Answer("207 Multi-Status",
                          r.header("Depth") == "0" ? CalendarType() : EmptyListing());
        // The counter is raised last in the condition, so only a PUT that may create and not
        // replace is counted. A PUT without If-None-Match would pass uncounted, and the totals
        // below would not fit.
        if (r.method == "PUT" && r.header("If-None-Match") == "*" && ++puts % 2 == 0)
            return Answer("500 Internal Server Error");
        return Answer("201 Created", {}, "ETag: \"e" + QByteArray::number(puts) + "\"\r\n");
    });
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    DataFolder folder;
    folder.writeRecords("Birthday.bdy",
                        {Entry("Ann", "Lee", 20, 12, 1970), Entry("Bob", "Marsh", 29, 2, 1992),
                         Entry("Cara", "Noon", 1, 1, 0), Entry("Dora", "Vale", 15, 6, 1985)});
    const RunResult r = RunNatportOn({"publish", server.url("/cal/"), "--user", "ann"}, m_seams);
    QCOMPARE(r.status, int(ServerFailure));
    const QStringList messages = r.messages();
    // One line at the start, one for each of the two failures, and the totals. One failed upload
    // must not stop those after it, nor be lost in the sum.
    QCOMPARE(messages.size(), 4);
    // The two lines in the middle. Each must name the entry it is about, so that the user knows
    // which birthdays are missing on the server.
    for (const QString& line : messages.mid(1, 2))
        QVERIFY2(line.contains(": the server at 127.0.0.1 failed on ") &&
                     line.endsWith("(500 Internal Server Error)") && line.contains("(entry "),
                 qPrintable(line));
    QCOMPARE(messages.last(), server.url("/cal/") + ": 2 created, 0 updated, 0 deleted, 0 left "
                                                    "alone, 2 failed; 0 unchanged");
}

// A calendar held in memory: PROPFIND lists what PUT stored, and PUT gives
// an ETag only when `etagOnPut` says so (some servers give none).
struct MemoryCalendar
{
    // Either way the ETag is stored and shown in the listing, so a client that was not told it can
    // still find it there.
    bool etagOnPut = true;
    QMap<QByteArray, QByteArray> etags; // by path
    // Numbers the ETags too: "v1" for the first upload, "v2" for the second. Storing a path again
    // gives it a new one, as a change on a server would.
    int puts = 0;

    // Makes the object callable as a handler. The tests wrap it in a lambda that refers to it;
    // handed to StandIn directly it would be copied, and the test's own puts would stay at 0.
    QByteArray operator()(const SeenRequest& r)
    {
        if (r.method == "PROPFIND") {
            if (r.header("Depth") == "0")
                return Answer("207 Multi-Status", CalendarType());
            QByteArray xml = R"(<?xml version="1.0"?><multistatus xmlns="DAV:">)";
            for (auto it = etags.constBegin(); it != etags.constEnd(); ++it)
                xml += "<response><href>" + it.key() + "</href><propstat><prop><getetag>" +
                       it.value() +
                       "</getetag><resourcetype/></prop><status>HTTP/1.1 200 "
                       "OK</status></propstat></response>";
            return Answer("207 Multi-Status", xml + "</multistatus>");
        }
        if (r.method == "PUT") {
            ++puts;
            const QByteArray etag = "\"v" + QByteArray::number(puts) + "\"";
            etags[r.path] = etag;
            return Answer("201 Created", {}, etagOnPut ? "ETag: " + etag + "\r\n" : QByteArray());
        }
        return Answer("405 Method Not Allowed");
    }
};

void TestNatportDavStandIn::uploadsWithoutEtag()
{
    MemoryCalendar calendar;
    calendar.etagOnPut = false;
    // By reference, so that the counts read below are those of the calendar that natport talks to.
    // It also lives on between the two runs, as a server does.
    StandIn server([&](const SeenRequest& r) { return calendar(r); });
    QTemporaryDir cache;
    // Both runs share this folder, and what the first one writes down is what lets the second one
    // see that nothing has changed.
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    DataFolder folder;
    folder.writeRecords("Birthday.bdy",
                        {Entry("Ann", "Lee", 20, 12, 1970), Entry("Bob", "Marsh", 29, 2, 1992)});
    QCOMPARE(RunNatportOn({"publish", server.url("/cal/"), "--user", "ann"}, m_seams).status,
             int(Success));
    QCOMPARE(calendar.puts, 2);
    // The ETags came from a listing after the uploads: nothing to send now.
    const RunResult again =
        RunNatportOn({"publish", server.url("/cal/"), "--user", "ann"}, m_seams);
    QCOMPARE(again.status, int(Success));
    // The count is over both runs, so 2 again means that the second sent nothing.
    QCOMPARE(calendar.puts, 2);
    QVERIFY2(again.messages().last().endsWith("0 failed; 2 unchanged"), again.err.constData());
}

void TestNatportDavStandIn::stateThatCannotBeKept()
{
    MemoryCalendar calendar;
    StandIn server([&](const SeenRequest& r) { return calendar(r); });
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});
    folder.write("not-a-folder", "x");
    // Points the cache at a path that is a plain file. No folder can be made below it, whoever
    // runs the test; taking away write permission would not stop root.
    qputenv("XDG_CACHE_HOME", folder.file("not-a-folder").toUtf8());
    const RunResult r = RunNatportOn({"publish", server.url("/cal/"), "--user", "ann"}, m_seams);
    // Published all the same; the user learns what the next run will cost.
    QCOMPARE(r.status, int(Success));
    QCOMPARE(calendar.puts, 1);
    const QStringList messages = r.messages();
    // The opening line, the warning and the totals: the trouble is told once and is not counted as
    // a failed upload.
    QCOMPARE(messages.size(), 3);
    QVERIFY2(messages[1].startsWith("cannot keep what was published in ") &&
                 messages[1].endsWith("; the next publish compares every resource again"),
             qPrintable(messages[1]));
    QVERIFY(messages[2].endsWith("1 created, 0 updated, 0 deleted, 0 left alone, 0 failed; 0 "
                                 "unchanged"));
}

void TestNatportDavStandIn::digest()
{
    // A server that takes only Digest (RFC 7616 with MD5 and qop=auth).
    const QByteArray realm = "birthdays";
    const QByteArray nonce = "dcd98b7102dd2f0e8b11d0f600bfb0c093";
    int unauthorized = 0;
    StandIn server([&](const SeenRequest& r) -> QByteArray {
        const QByteArray auth = r.header("Authorization");
        const QByteArray challenge = "WWW-Authenticate: Digest realm=\"" + realm + "\", nonce=\"" +
                                     nonce + "\", qop=\"auth\", algorithm=MD5\r\n";
        // A request without credentials, or with Basic ones, gets the challenge and is counted.
        // natport has to take up the Digest offer by itself from there.
        if (!auth.startsWith("Digest ")) {
            ++unauthorized;
            return Answer("401 Unauthorized", {}, challenge);
        }
        // Works out the response as the client must: a hash of user, realm and password, one of
        // method and address, and one over both with the nonces, the count and the qop. Being
        // equal proves that natport knows the password without having sent it.
        const QByteArray ha1 = Md5Hex("ann:" + realm + ":Pa55:word");
        const QByteArray ha2 = Md5Hex(r.method + ":" + DigestField(auth, "uri"));
        const QByteArray expected =
            Md5Hex(ha1 + ":" + nonce + ":" + DigestField(auth, "nc") + ":" +
                   DigestField(auth, "cnonce") + ":" + DigestField(auth, "qop") + ":" + ha2);
        // A wrong response is challenged again rather than let through, so an error in natport's
        // reckoning ends in a failed run and not in a test that passes by chance.
        if (DigestField(auth, "username") != "ann" || DigestField(auth, "response") != expected) {
            ++unauthorized;
            return Answer("401 Unauthorized", {}, challenge);
        }
        if (r.method == "PROPFIND")
            return Answer("207 Multi-Status",
                          r.header("Depth") == "0" ? CalendarType() : EmptyListing());
        return Answer("201 Created", {}, "ETag: \"x\"\r\n");
    });
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});
    const RunResult r = RunNatportOn({"publish", server.url("/cal/"), "--user", "ann"}, m_seams);
    QCOMPARE(r.status, int(Success));
    QCOMPARE(r.messages().last(), server.url("/cal/") + ": 1 created, 0 updated, 0 deleted, 0 "
                                                        "left alone, 0 failed; 0 unchanged");
    // The challenge was really made. If it were 0, the success above would say nothing about
    // Digest.
    QVERIFY(unauthorized >= 1);
    // Searches heads and bodies alike for the beginning of the password, which must not cross the
    // line in clear with this method. Basic would not show here either, as it is in base64, but
    // the server above refuses it.
    for (const SeenRequest& seen : server.seen)
        QVERIFY(!(seen.head + seen.body).contains("Pa55"));
}

void TestNatportDavStandIn::basicOnlyWhenAsked()
{
    StandIn server([&](const SeenRequest& r) -> QByteArray {
        // The expected header is made from user, colon and password in base64. The password's own
        // colon stays inside: the user ends at the first one.
        if (r.header("Authorization") != "Basic " + QByteArray("ann:Pa55:word").toBase64())
            return Answer("401 Unauthorized", {}, "WWW-Authenticate: Basic realm=\"x\"\r\n");
        if (r.method == "PROPFIND")
            return Answer("207 Multi-Status",
                          r.header("Depth") == "0" ? CalendarType() : EmptyListing());
        return Answer("201 Created", {}, "ETag: \"x\"\r\n");
    });
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});
    const RunResult r = RunNatportOn({"publish", server.url("/cal/"), "--user", "ann"}, m_seams);
    QCOMPARE(r.status, int(Success));
    QVERIFY(!server.seen.isEmpty());
    // The first request has to go without credentials, so that a server that does not ask for
    // Basic is not handed the password, which base64 does not hide.
    QVERIFY(server.seen.first().header("Authorization").isEmpty());
    QVERIFY(!r.err.contains("Pa55"));
}

void TestNatportDavStandIn::certificateRefused()
{
    if (QStandardPaths::findExecutable("openssl").isEmpty())
        QSKIP("openssl is not installed: no certificate for the test server");
    QTemporaryDir dir;
    // Makes a key and a certificate signed with that same key, which no authority vouches for.
    // Made anew for each run, it cannot be out of date, and the two days are ample for one test.
    const ProgramResult openssl =
        ProgramRunner("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                  dir.filePath("key.pem"), "-out", dir.filePath("cert.pem"),
                                  "-days", "2", "-subj", "/CN=127.0.0.1"})
            .timeout(60000)
            .run();
    // Whether the program ran to its end is asked first, since the exit status means something
    // only then.
    QVERIFY2(openssl.ended, qPrintable(openssl.failure()));
    QCOMPARE(openssl.status, 0);
    QFile keyFile(dir.filePath("key.pem"));
    QFile certFile(dir.filePath("cert.pem"));
    QVERIFY(keyFile.open(QIODevice::ReadOnly) && certFile.open(QIODevice::ReadOnly));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    tls.setLocalCertificate(QSslCertificate(certFile.readAll()));
    QSslServer server;
    server.setSslConfiguration(tls);
    QByteArray received;
    // Fires when the connection is ready in the queue. With TLS that can be later than
    // newConnection, at which moment nextPendingConnection() might still give nothing.
    QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [&]() {
        while (QTcpSocket* socket = server.nextPendingConnection())
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [&received, socket]() { received += socket->readAll(); });
    });
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});
    const QString url = QString("https://127.0.0.1:%1/cal/").arg(server.serverPort());
    const RunResult r = RunNatportOn({"publish", url, "--user", "ann"}, m_seams);
    QCOMPARE(r.status, int(ServerFailure));
    // The refusal is the only line: natport must not first announce a publish and then fail, nor
    // try again without checking.
    QCOMPARE(r.messages().size(), 1);
    const QString message = r.messages().first();
    QVERIFY2(message.startsWith("the certificate of 127.0.0.1 is not accepted: ") &&
                 message.contains("self-signed"),
             qPrintable(message));
    // Nothing went over the connection: no request, no password.
    QVERIFY(received.isEmpty());
}

void TestNatportDavStandIn::passwordOfTheRealProgram_data()
{
    QTest::addColumn<QByteArray>("netrc"); // empty: none
    QTest::addColumn<bool>("variable");
    QTest::addColumn<QStringList>("user");
    // No user is given on the command line here, so both the login and the password have to come
    // from the file.
    QTest::newRow("~/.netrc with the login")
        << QByteArray("machine 127.0.0.1 login ann password Pa55:word\n") << false << QStringList();
    // The entry for another machine comes first with the same login and a wrong password, so
    // natport has to choose by host. The right entry is spread over lines, which the format
    // allows.
    QTest::newRow("~/.netrc for the user given")
        << QByteArray("machine other.example login ann password wrong\n"
                      "machine 127.0.0.1\n  login ann\n  password Pa55:word\n")
        << false << QStringList{"--user", "ann"};
    QTest::newRow("NATPORT_PASSWORD") << QByteArray() << true << QStringList{"--user", "ann"};
}

void TestNatportDavStandIn::passwordOfTheRealProgram()
{
    QFETCH(QByteArray, netrc);
    QFETCH(bool, variable);
    QFETCH(QStringList, user);
    StandIn server([&](const SeenRequest& r) -> QByteArray {
        if (r.header("Authorization") != "Basic " + QByteArray("ann:Pa55:word").toBase64())
            return Answer("401 Unauthorized", {}, "WWW-Authenticate: Basic realm=\"x\"\r\n");
        if (r.method == "PROPFIND")
            return Answer("207 Multi-Status",
                          r.header("Depth") == "0" ? CalendarType() : EmptyListing());
        return Answer("201 Created", {}, "ETag: \"x\"\r\n");
    });
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});
    QTemporaryDir home;
    if (!netrc.isEmpty()) {
        QFile file(home.filePath(".netrc"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Narrowed before the password is written. natport refuses a file that others may read, as
        // netrcOthersMayReadGivesNoPassword() shows, and the default permissions would often allow
        // that.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        file.write(netrc);
    }
    const QStringList arguments =
        QStringList{"publish", server.url("/cal/"), "--file", "Birthday.bdy"} + user;
    ProgramRunner publish(NATPORT_PROGRAM, arguments);
    // The program gets a home, a cache and a working folder of its own, and a password from
    // outside is taken away, so the row's source is the only one. With no input to read, it cannot
    // wait for an answer either.
    publish.home(home.path())
        .set("XDG_CACHE_HOME", home.filePath("cache"))
        .unset("NATPORT_PASSWORD")
        .folder(folder.path())
        .nullInput();
    if (variable)
        publish.set("NATPORT_PASSWORD", "Pa55:word");
    QProcess natport;
    // This process serves the requests while natport runs.
    QEventLoop loop;
    QObject::connect(&natport, &QProcess::finished, &loop, &QEventLoop::quit);
    // A limit for a natport that hangs. The loop then ends with the program still running, which
    // the check of its state after the loop tells apart from an ordinary end.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    QVERIFY(publish.start(natport));
    loop.exec();
    QCOMPARE(natport.state(), QProcess::NotRunning);
    // Kept in a variable because reading takes the bytes out of the process; a second read would
    // find nothing.
    const QByteArray err = natport.readAllStandardError();
    QCOMPARE(natport.exitCode(), 0);
    QVERIFY2(err.contains(": 1 created, 0 updated"), err.constData());
    QVERIFY(!err.contains("Pa55") && !natport.readAllStandardOutput().contains("Pa55"));
    // Shows that the state went where XDG_CACHE_HOME points, and that the real program keeps it
    // just as the runs inside this process do.
    QVERIFY(QFileInfo(home.filePath("cache/korvane-birthdays")).isDir());
}

void TestNatportDavStandIn::netrcOthersMayReadGivesNoPassword()
{
    StandIn server([&](const SeenRequest&) -> QByteArray {
        // Would refuse everything, but is not meant to be reached; the test ends by checking that
        // it was not.
        return Answer("401 Unauthorized", {}, "WWW-Authenticate: Basic realm=\"x\"\r\n");
    });
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});
    QTemporaryDir home;
    const QString netrc = home.filePath(".netrc");
    QFile file(netrc);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("machine 127.0.0.1 login ann password Pa55:word\n");
    file.close();
    // Read and write for the owner make 6, read for the group 4 and for others 4: the mode 644 in
    // the message. The permissions are set after the file is closed, so the umask of whoever runs
    // the test has no say in them.
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                QFile::ReadOther));
    ProgramRunner publish(NATPORT_PROGRAM, {"publish", server.url("/cal/"), "--user", "ann",
                                            "--file", "Birthday.bdy"});
    publish.home(home.path())
        .set("XDG_CACHE_HOME", home.filePath("cache"))
        .set("NATPORT_PASSWORD", "Pa55:word")
        .folder(folder.path())
        .nullInput();
    QProcess natport;
    QEventLoop loop;
    QObject::connect(&natport, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    QVERIFY(publish.start(natport));
    loop.exec();
    QCOMPARE(natport.state(), QProcess::NotRunning);
    QCOMPARE(natport.exitCode(), int(UsageError));
    QCOMPARE(QString::fromUtf8(natport.readAllStandardError()),
             QString("natport: %1 may be read or written by others than you (mode 644); natport "
                     "takes no password while it is: chmod 600 %1\n")
                 .arg(netrc));
    // Refused before anything was sent.
    QVERIFY(server.seen.isEmpty());
}

namespace {

// natport on a terminal of its own (script(1) runs the command on a new one),
// with `typed` typed only once the password is asked for, as a person would.
struct TerminalRun
{
    // Tells an end by itself from one forced after the time limit. When it is false the exit code
    // means nothing, so the tests look at it first.
    bool ended = false;
    bool typed = false;
    int exitCode = -1;
    // What the terminal showed, echoed typing included. That is what makes a search for the
    // password in it worth something.
    QByteArray seen;
};

// Typing ahead would spoil the test: until natport turns the echo off, the terminal shows what it
// is sent. The prompt is therefore awaited, and the text written once.
TerminalRun RunOnTerminal(const QString& folder, const QString& command, const QByteArray& typed)
{
    QTemporaryDir home;
    // With these options script stays quiet, gives back the command's own exit status and flushes
    // its output at once, so the prompt arrives while natport waits. The record it would keep is
    // thrown away.
    ProgramRunner script("script", {"-qefc", command, "/dev/null"});
    script.home(home.path())
        .set("XDG_CACHE_HOME", home.filePath("cache"))
        .set("SHELL", "/bin/sh")
        .unset("NATPORT_PASSWORD")
        .folder(folder)
        .openInput();
    QProcess terminal;
    terminal.setProcessChannelMode(QProcess::MergedChannels);
    TerminalRun run;
    QEventLoop loop;
    QObject::connect(&terminal, &QProcess::readyReadStandardOutput, &terminal, [&]() {
        run.seen += terminal.readAllStandardOutput();
        // Looks through what has been gathered so far, as the prompt may come in several pieces.
        // The flag keeps later output from setting off the typing again, since the prompt stays in
        // the text.
        if (!run.typed && run.seen.contains("Password for ann on 127.0.0.1: ")) {
            run.typed = true;
            terminal.write(typed);
        }
    });
    QObject::connect(&terminal, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (!script.start(terminal))
        return run;
    loop.exec();
    run.ended = terminal.state() == QProcess::NotRunning;
    // Past the time limit the program is ended here and waited for, so that the exit code and the
    // rest of the output can still be read.
    if (!run.ended) {
        terminal.kill();
        terminal.waitForFinished();
    }
    // Picks up what arrived after the last signal was handled; a message printed just before the
    // end could otherwise be missing.
    run.seen += terminal.readAllStandardOutput();
    run.exitCode = terminal.exitCode();
    return run;
}

} // namespace

void TestNatportDavStandIn::passwordAskedWithoutEcho()
{
    if (QStandardPaths::findExecutable("script").isEmpty())
        QSKIP("script (util-linux) is not installed: no terminal for natport");
    StandIn server([&](const SeenRequest& r) -> QByteArray {
        if (r.header("Authorization") != "Basic " + QByteArray("ann:Pa55:word").toBase64())
            return Answer("401 Unauthorized", {}, "WWW-Authenticate: Basic realm=\"x\"\r\n");
        if (r.method == "PROPFIND")
            return Answer("207 Multi-Status",
                          r.header("Depth") == "0" ? CalendarType() : EmptyListing());
        return Answer("201 Created", {}, "ETag: \"x\"\r\n");
    });
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});
    // The typed text ends in a line feed, as the Enter key would end it. The server accepts
    // nothing but the full password, so success shows that it was read whole, colon included.
    const TerminalRun run = RunOnTerminal(folder.path(),
                                          QString("%1 publish %2 --user ann --file Birthday.bdy")
                                              .arg(NATPORT_PROGRAM, server.url("/cal/")),
                                          "Pa55:word\n");
    QVERIFY2(run.ended, run.seen.constData());
    QVERIFY2(run.typed, run.seen.constData());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.seen.contains(": 1 created, 0 updated"), run.seen.constData());
    // With the echo left on, the terminal would have shown the typed password here.
    QVERIFY2(!run.seen.contains("Pa55"), run.seen.constData());
}

void TestNatportDavStandIn::interruptAtPasswordGivesTheEchoBack()
{
    if (QStandardPaths::findExecutable("script").isEmpty() ||
        QStandardPaths::findExecutable("stty").isEmpty())
        QSKIP("script (util-linux) or stty is not installed: no terminal for natport");
    StandIn server([&](const SeenRequest&) -> QByteArray {
        return Answer("401 Unauthorized", {}, "WWW-Authenticate: Basic realm=\"x\"\r\n");
    });
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});
    // What the terminal is left like is what stty says right after natport.
    const TerminalRun run =
        RunOnTerminal(folder.path(),
                      QString("%1 publish %2 --user ann --file Birthday.bdy; echo after; stty -a")
                          .arg(NATPORT_PROGRAM, server.url("/cal/")),
                      "Pa\x03");
    QVERIFY2(run.ended, run.seen.constData());
    QVERIFY2(run.typed, run.seen.constData());
    // Totals in the output would mean that the publish went on after the interrupt.
    QVERIFY2(!run.seen.contains(": 0 created"), run.seen.constData());
    // The word printed between the two commands divides natport's output from that of stty, so
    // only what follows it is searched for settings.
    const qsizetype after = run.seen.indexOf("after");
    QVERIFY2(after >= 0, run.seen.constData());
    const QByteArray settings = run.seen.mid(after);
    const QList<QByteArray> words = settings.simplified().split(' ');
    // stty writes a setting that is off with a minus sign before it. Comparing whole words keeps
    // "echo" apart from "-echo" and from longer names that begin with it. The three are echo,
    // signals from keys, and reading by lines.
    for (const QByteArray flag : {"echo", "isig", "icanon"})
        QVERIFY2(words.contains(flag) && !words.contains("-" + flag), settings.constData());
}

void TestNatportDavStandIn::importWhereTheFilterIsRefused_data()
{
    QTest::addColumn<QByteArray>("filterRefusal");
    QTest::addColumn<QByteArray>("allRefusal");
    // Empty refusals mean that the server does as it is asked. The rows then take away one way of
    // asking after another, and the outcome in the test has to be the same for all of them.
    QTest::newRow("filtered") << QByteArray() << QByteArray();
    QTest::newRow("filter refused with 500, every card read")
        << QByteArray("500 Internal Server Error") << QByteArray();
    QTest::newRow("filter refused with 400, every card read")
        << QByteArray("400 Bad Request") << QByteArray();
    // Both queries fail, so what remains is the listing, which has hrefs but no cards, followed by
    // a request for the cards by name.
    QTest::newRow("no query at all: listing and multiget")
        << QByteArray("501 Not Implemented") << QByteArray("403 Forbidden");
}

void TestNatportDavStandIn::importWhereTheFilterIsRefused()
{
    QFETCH(QByteArray, filterRefusal);
    QFETCH(QByteArray, allRefusal);
    // Lowers the bound for one card to 4 KiB, so a note of 10000 characters is enough to pass it;
    // the ordinary cards here stay far below.
    m_seams.tuning.itemBytes = 4096;
    // Ann's and Bob's cards can be taken and one has no birthday. The other five each have a
    // fault: no end, too large, a line break in the ETag, an href elsewhere, and a name with a
    // character that turns the writing direction. That name is cut after its escape because the
    // letters that follow are hex digits and would be read as part of it.
    const QList<BookCard> cards = {
        {"/book/ann.vcf", "\"a\"", Card("Ann", "Lee", "1970-12-20")},
        {"/book/none.vcf", "\"n\"", Card("No", "Birthday", {})},
        {"/book/broken.vcf", "\"b\"",
         Card("Broken", "Card", "1980-01-02").replace("END:VCARD\r\n", "")},
        {"/book/big.vcf", "\"g\"",
         Card("Big", "Card", "1980-01-03", "NOTE:" + QByteArray(10000, 'x') + "\r\n")},
        {"/book/evil.vcf", "\"e&#13;&#10;X-Injected: 1\"", Card("Evil", "Etag", "1980-01-04")},
        {"/elsewhere/x.vcf", "\"x\"", Card("Else", "Where", "1980-01-05")},
        {"/book/\xe2\x80\xae"
         "fdp.vcf",
         "\"r\"", "BEGIN:VCARD\r\nBDAY:1980-01-06\r\n"},
        {"/book/bob.vcf", "\"o\"", Card("Bob", "Marsh", "1992-02-29")},
    };
    StandIn server(AddressBook(cards, filterRefusal, allRefusal));
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Cara", "Noon", 1, 1, 0)});
    const QString url = server.url("/book/");
    const RunResult r = RunNatportOn({"import", "--from", url}, m_seams);
    const QString err = QString::fromUtf8(r.err);
    const QStringList messages = r.messages();
    // The user is told that the import takes a longer way, and why, before the cards are read.
    // Where the filter works there is no such line.
    if (!filterRefusal.isEmpty())
        QCOMPARE(messages.first(),
                 "the server does not pick out the cards with a birthday (it answers " +
                     filterRefusal + "); natport reads every card and picks them out itself");
    // Each card natport could not take is named by its href, with why.
    const QList<std::pair<QString, QString>> leftOut = {
        {"/book/broken.vcf", "no END:VCARD"},
        {"/book/big.vcf", "larger than 4 KiB"},
        {"/book/evil.vcf", "its ETag holds control characters"},
        {"/elsewhere/x.vcf", ""},
        {"/book/\\u202Efdp.vcf", "no END:VCARD"},
    };
    // The reason for the href elsewhere is left empty, which any line contains, so there just the
    // href is asked for. For the others, href and reason must stand in the same message.
    for (const auto& [href, why] : leftOut) {
        bool named = false;
        for (const QString& line : messages)
            named |= line.contains(href) && line.contains(why);
        QVERIFY2(named, qPrintable(href + " is not named in:\n" + err));
    }
    // Text from the server must not act on the user's terminal. The direction mark has to be shown
    // as an escape, as in the list above, and a carriage return could overwrite a line already
    // printed.
    QVERIFY2(!err.contains(QChar(0x202e)) && !err.contains("\r"), qPrintable(err));
    QVERIFY2(messages.contains("2 cards read from " + url), qPrintable(err));
    // Something was left out, so the run does not count as a plain success, although the good
    // cards were added.
    QCOMPARE(r.status, int(SomeDamaged));
    // The entry that was in the file stays first and the two cards follow in the server's order.
    // The card without a birthday is neither added nor counted as damaged.
    QCOMPARE(
        folder.readRecords("Birthday.bdy"),
        QList<BirthdayRecord>({Entry("Cara", "Noon", 1, 1, 0), Entry("Ann", "Lee", 20, 12, 1970),
                               Entry("Bob", "Marsh", 29, 2, 1992)}));
    bool multiget = false;
    for (const SeenRequest& seen : server.seen) {
        multiget |= seen.body.contains("addressbook-multiget");
        QVERIFY(!seen.head.contains("X-Injected"));
        QVERIFY(!seen.path.contains("elsewhere"));
    }
    // Asking by name belongs to the last row alone. In the others a query worked, and a further
    // round of requests would be needless.
    QCOMPARE(multiget, !allRefusal.isEmpty());
}

namespace {

// How the stand-in answers the request that matters to a case (the
// listing, or the cards): the head, the body's start and what follows.
struct Misanswer
{
    QByteArray start;
    QByteArray again; // endless when not empty
    int interval = 0; // milliseconds between pieces
};

} // namespace

void TestNatportDavStandIn::answersBeyondBounds_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("again");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("publishMessage"); // %1 the URL, %2 the port
    QTest::addColumn<QString>("importMessage");
    // Leaves the outermost element open, so what follows stays inside one XML document for as long
    // as it is sent, and natport cannot stop because the document is complete.
    const QByteArray open =
        kOpenEndedHead + R"(<multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">)";
    // Small members that are well formed one by one. With the bounds set in the test, the listing
    // stops at 512 KiB of members and the cards at 1 MiB.
    QTest::newRow("members without end")
        << open << QByteArray("<response><href>/cal/a.ics</href></response>\n") << 0
        << "the server's listing of %1 is more than natport reads: more than 512 KiB of members"
        << "the server's cards of %1 are more than natport reads: more than 1 MiB";
    // The card is never closed, so no member is ever complete and a bound on members cannot end
    // it. The bound on the whole answer has to, for a publish as well, though that has no use for
    // cards.
    QTest::newRow("one card without end")
        << open + "<response><href>/cal/a.vcf</href><propstat><prop><C:address-data>"
        << QByteArray("NOTE:xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\r\n") << 0
        << "the server at 127.0.0.1:%2 sends more than 16 MiB for %1; natport reads no more of it"
        << "the server at 127.0.0.1:%2 sends more than 16 MiB for %1; natport reads no more of it";
    // White space gives the parser nothing to keep, so nothing builds up that a bound on members
    // could measure. What was received has to be counted as well.
    QTest::newRow("blanks without end")
        << open << QByteArray(" ") << 0
        << "the server at 127.0.0.1:%2 sends more than 16 MiB for %1; natport reads no more of it"
        << "the server at 127.0.0.1:%2 sends more than 16 MiB for %1; natport reads no more of it";
    QTest::newRow("short members without end, blanks between")
        << open << QByteArray("<response><href>/cal/a.ics</href></response>") + QByteArray(100, ' ')
        << 0
        << "the server's listing of %1 is more than natport reads: more than 512 KiB of members"
        << "the server's cards of %1 are more than natport reads: more than 1 MiB";
    // Each open element costs the parser memory until it is closed, and here none is. The depth is
    // stopped at 64, long before the bounds on size are reached.
    QTest::newRow("nesting without end")
        << open << QByteArray("<prop>") << 0
        << "the server's listing of %1 is not valid WebDAV XML (elements nested more than 64 deep)"
        << "the server's cards of %1 are not valid WebDAV XML (elements nested more than 64 deep)";
    // With no repeated text the test sends `start` itself byte by byte. At 50 milliseconds a byte
    // about 16 bytes have come when the 0.8 seconds are over, not even the whole status line.
    QTest::newRow("one byte at a time, each in time")
        << open << QByteArray() << 50
        << "the server at 127.0.0.1:%2 did not finish its answer for %1 within 0.8 seconds"
        << "the server at 127.0.0.1:%2 did not finish its answer for %1 within 0.8 seconds";
    // Comments are valid XML and change nothing, so the body goes on and on. The pauses are far
    // shorter than the stall limit; only a limit on the whole answer ends this.
    QTest::newRow("a body that has no end, slowly")
        << open << QByteArray("<!-- -->") << 50
        << "the server at 127.0.0.1:%2 did not finish its answer for %1 within 0.8 seconds"
        << "the server at 127.0.0.1:%2 did not finish its answer for %1 within 0.8 seconds";
}

void TestNatportDavStandIn::answersBeyondBounds()
{
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, again);
    QFETCH(int, interval);
    QFETCH(QString, publishMessage);
    QFETCH(QString, importMessage);
    DavTuning& tuning = m_seams.tuning;
    tuning.listingBytes = 1024 * 1024;
    tuning.itemBytes = 4096;
    // The slow answers meet a deadline longer than each pause, shorter than
    // all of them.
    tuning.stallMilliseconds = 1000;
    // The quick answers get a full minute, so that they are ended by the bounds on size and not by
    // the clock.
    tuning.deadlineMilliseconds = interval > 0 ? 800 : 60000;
    bool addressBook = false;
    StandIn server([&](const SeenRequest&) -> QByteArray {
        return Answer("207 Multi-Status", addressBook ? AddressBookType("/cal/") : CalendarType());
    });
    // The first question is left to the handler, so natport comes to trust that this is a calendar
    // or an address book. What it asks next is what goes wrong.
    server.streamer = [&](const SeenRequest& r, QTcpSocket* socket) {
        if (r.method == "PROPFIND" && r.header("Depth") == "0")
            return false;
        // Slowed answers send one copy of the repeated text at each tick; full blocks of 64 KiB
        // would reach the bounds on size before the deadline.
        Stream(socket,
               again.isEmpty() ? Drip(start, " ")
                               : Endless(start, again, interval > 0 ? again.size() : 65536),
               interval);
        return true;
    };
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});
    const QByteArray before = folder.read("Birthday.bdy");
    const QString url = server.url("/cal/");
    const QString port = QString::number(QUrl(url).port());
    for (const QString command : {"publish", "import"}) {
        addressBook = command == "import";
        const RunResult r = RunNatportOn(addressBook ? QStringList{"import", "--from", url}
                                                     : QStringList{"publish", url},
                                         m_seams);
        QCOMPARE(r.status, int(ServerFailure));
        QCOMPARE(r.messages().last(), QString(addressBook ? importMessage : publishMessage)
                                          .replace("%1", url)
                                          .replace("%2", port));
        // Import must not have written the cards it had read before it gave up, and publish has no
        // business with the file at all.
        QCOMPARE(folder.read("Birthday.bdy"), before);
        // The list is not cleared between the commands, so the second time round this looks at the
        // requests of both.
        for (const SeenRequest& seen : server.seen)
            QVERIFY(seen.method == "PROPFIND" || seen.method == "REPORT");
    }
}

void TestNatportDavStandIn::publishLeavesAloneWhatItCannotName()
{
    const QList<BirthdayRecord> entries = {Entry("Ann", "Lee", 20, 12, 1970),
                                           Entry("Bob", "Marsh", 29, 2, 1992)};
    QStringList notes;
    // The names that publish will give to the two events, worked out by natport's own code. The
    // listing can then hold a resource of just that name, and the test does not depend on how
    // names are formed.
    const QList<LocalItem> items =
        LocalItems(entries, CollectionKind::Calendar, QDateTime::currentDateTimeUtc(), notes);
    QCOMPARE(items.size(), 2);
    const QByteArray ann = items[0].name.toUtf8();
    const QByteArray bob = items[1].name.toUtf8();
    // Ann's event is there with an ETag that would end the If-Match header;
    // resources named like Bob's lie in another collection and on another
    // server; one member's href holds a line break.
    auto member = [](const QByteArray& href, const QByteArray& etag) {
        return "<response><href>" + href + "</href><propstat><prop><getetag>" + etag +
               "</getetag><resourcetype/></prop><status>HTTP/1.1 200 OK</status></propstat>"
               "</response>";
    };
    // Four members, none of which natport may take as its own without care. The character
    // references in the first ETag become a line break once parsed; the last href holds one in
    // percent-encoding.
    const QByteArray listing =
        R"(<?xml version="1.0"?><multistatus xmlns="DAV:"><response><href>/cal/</href>
<propstat><prop><resourcetype><collection/></resourcetype></prop>
<status>HTTP/1.1 200 OK</status></propstat></response>)" +
        member("/cal/" + ann, "\"1&#13;&#10;X-Injected: yes\"") + member("/other/" + bob, "\"2\"") +
        member("http://elsewhere.example/cal/" + bob, "\"3\"") +
        member("/cal/a%0D%0AX-Injected:%20yes.ics", "\"4\"") + "</multistatus>";
    QList<SeenRequest> puts;
    StandIn server([&](const SeenRequest& r) -> QByteArray {
        if (r.method == "PROPFIND")
            return Answer("207 Multi-Status", r.header("Depth") == "0" ? CalendarType() : listing);
        if (r.method == "PUT") {
            puts.append(r);
            // Ann's is there: a create must not replace it.
            if (r.path.endsWith(ann))
                return Answer("412 Precondition Failed");
            return Answer("201 Created", {}, "ETag: \"new\"\r\n");
        }
        return Answer("405 Method Not Allowed");
    });
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", entries);
    const QString url = server.url("/cal/");
    const RunResult r = RunNatportOn({"publish", url}, m_seams);
    const QStringList messages = r.messages();
    QVERIFY2(messages.contains("/cal/" + ann + " in " + url +
                               " is left alone: its ETag holds control characters"),
             r.err.constData());
    QVERIFY2(messages.contains("/cal/a%0D%0AX-Injected:%20yes.ics in " + url +
                               " is left alone: its href holds control characters"),
             r.err.constData());
    // One line for both, with the hrefs as the server gave them. Resources outside the collection
    // must not pass for Bob's event, or it would never be made.
    QVERIFY2(messages.contains("the server's listing of " + url +
                               " names 2 resources outside the collection; left alone: /other/" +
                               bob + ", http://elsewhere.example/cal/" + bob),
             r.err.constData());
    // Bob's event is made in the collection; Ann's is not overwritten.
    QCOMPARE(puts.size(), 2);
    for (const SeenRequest& put : puts) {
        QVERIFY(put.path.startsWith("/cal/korvane-"));
        // No PUT may go out that would replace something: with this header the server refuses
        // where the name is taken.
        QCOMPARE(put.header("If-None-Match"), "*");
    }
    // Had the ETag or the href been copied into a header as it was, its line break would have
    // begun a header of its own, and this text would stand in the head.
    for (const SeenRequest& seen : server.seen)
        QVERIFY2(!seen.head.contains("X-Injected"), seen.head.constData());
    // An event that could not be published counts as a failure of the run, although the other one
    // was made and the totals say "left alone".
    QCOMPARE(r.status, int(ServerFailure));
    QVERIFY2(
        messages.last().endsWith(": 1 created, 0 updated, 0 deleted, 1 left alone, 0 failed; 0 "
                                 "unchanged"),
        r.err.constData());
}

namespace {

// The real program, run as a process while this one serves its requests;
// what it took of memory at most, as the system counted it (by the small
// program peak_memory, whose child it is).
struct MeasuredRun
{
    // Stays false where the helper program is not built, or when it could not be started.
    bool ended = false; // by itself, within the wait
    int status = -1;
    // Stays 0 until a report has been read, and the test insists on more than 0 so that a missing
    // measurement does not pass as a small one.
    long peakKiB = 0;
    QByteArray err;
};

// The helper is started with the path for its report, then the program and its arguments, and the
// data file is added here for all callers. Standard error is kept for the messages; standard
// output is thrown away.
MeasuredRun RunMeasured(const QString& program, const QStringList& arguments, const QString& folder,
                        const QMap<QString, QString>& variables, int waitMilliseconds)
{
    MeasuredRun run;
#ifdef PEAK_MEMORY_PROGRAM
    QTemporaryDir dir;
    const QString report = dir.filePath("peak");
    ProgramRunner measured(PEAK_MEMORY_PROGRAM, QStringList{report, program} + arguments +
                                                    QStringList{"--file", "Birthday.bdy"});
    measured.folder(folder).nullInput();
    for (auto it = variables.constBegin(); it != variables.constEnd(); ++it)
        measured.set(it.key(), it.value());
    QProcess natport;
    natport.setStandardOutputFile(QProcess::nullDevice());
    // This process serves the requests while natport runs.
    QEventLoop loop;
    QObject::connect(&natport, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(waitMilliseconds, &loop, &QEventLoop::quit);
    if (!measured.start(natport))
        return run;
    loop.exec();
    run.ended = natport.state() == QProcess::NotRunning;
    if (!run.ended) {
        // Ends what was started and waits for it, so that its output can be read; there is then no
        // report to trust, and the status stays -1.
        natport.kill();
        natport.waitForFinished();
    }
    run.err = natport.readAllStandardError();
    QFile file(report);
    // The report is two numbers with white space between them, the exit status and then the peak
    // in KiB. It is read only after an end by itself.
    if (run.ended && file.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = file.readAll().simplified().split(' ');
        run.status = fields.value(0).toInt();
        run.peakKiB = fields.value(1).toLong();
    }
#else
    Q_UNUSED(program);
    Q_UNUSED(arguments);
    Q_UNUSED(folder);
    Q_UNUSED(variables);
    Q_UNUSED(waitMilliseconds);
#endif
    return run;
}

// Unlike CardResponse() this puts the card in without escaping, which is enough for cards made
// here, as they hold no markup characters. The ETag is the same for all, since an import does not
// compare them.
QByteArray CardMember(const QByteArray& href, const QByteArray& card)
{
    return "<response><href>" + href + "</href><propstat><prop><getetag>\"1\"</getetag>" +
           "<C:address-data>" + card +
           "</C:address-data></prop><status>HTTP/1.1 200 "
           "OK</status></propstat></response>\n";
}

} // namespace

void TestNatportDavStandIn::programStaysBounded_data()
{
    QTest::addColumn<bool>("import");
    // Shorter timeouts, for natport_tuned: "stall=MS,deadline=MS"; none:
    // the installed program.
    QTest::addColumn<QString>("tuning");
    // A number above 0 counts the 64 KiB pieces in the middle card. The values below 0 are no
    // counts but choose a kind of answer in the test: -1 for long names, -2 for headers without
    // end, -3 for many ordinary cards.
    QTest::addColumn<int>("pieces"); // 0: endless
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message"); // of the last line; %1 the URL, %2 the port
    QTest::newRow("publish: members without end")
        << false << QString() << 0 << 0 << int(ServerFailure)
        << "the server's listing of %1 is more than natport reads: more than 100000 members";
    // With names of 4000 bytes, about 8400 members make 32 MiB. The bound on bytes is thus reached
    // long before the 100000 members that end the row above, and both need testing.
    QTest::newRow("publish: members with long names without end")
        << false << QString() << -1 << 0 << int(ServerFailure)
        << "the server's listing of %1 is more than natport reads: more than 32 MiB of members";
    QTest::newRow("import: one card without end")
        << true << QString() << 0 << 0 << int(ServerFailure)
        << "the server at 127.0.0.1:%2 sends more than 1024 MiB for %1; natport reads no more "
           "of it";
    // 1600 pieces of 64 KiB are 104857600 bytes, the 100 MiB of the name. The big card has to be
    // passed over without being held, and the one after it still be read.
    QTest::newRow("import: a card of 100 MiB between two others")
        << true << QString() << 1600 << 0 << int(SomeDamaged)
        << "2 entries added to Birthday.bdy, which now holds 2";
    // Some 40 MB of cards, all of them good. It shows that the bounds do not stand in the way of a
    // large address book, and that natport does not need memory for all the text at once.
    QTest::newRow("import: 20,000 cards of 2 KiB, all taken")
        << true << QString() << -3 << 0 << int(Success)
        << "20000 entries added to Birthday.bdy, which now holds 20000";
    // Bytes keep coming, but the head is never complete, so natport has no answer to read. The
    // limit for a stall is what ends it, although the line is busy.
    QTest::newRow("publish: headers without end")
        << false << QString("stall=1500") << -2 << 0 << int(ServerFailure)
        << "the server at 127.0.0.1:%2 gave no answer for 1.5 seconds";
    // The first byte comes at once and the second would come after 20 seconds, far beyond the
    // deadline of 1.5.
    QTest::newRow("publish: one byte every 20 seconds")
        << false << QString("deadline=1500") << 0 << 20000 << int(ServerFailure)
        << "the server at 127.0.0.1:%2 did not finish its answer for %1 within 1.5 seconds";
}

void TestNatportDavStandIn::programStaysBounded()
{
#ifndef PEAK_MEMORY_PROGRAM
    QSKIP("the peak memory of a child is read through wait4 of Linux");
#else
    QFETCH(bool, import);
    QFETCH(QString, tuning);
    QFETCH(int, pieces);
    QFETCH(int, interval);
    QFETCH(int, status);
    QFETCH(QString, message);
    const QByteArray open =
        kOpenEndedHead + R"(<multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">)";
    StandIn server([&](const SeenRequest&) -> QByteArray {
        return Answer("207 Multi-Status", import ? AddressBookType("/cal/") : CalendarType());
    });
    // The order of the branches counts. The slow row is picked out by its interval first, because
    // its pieces are 0 as well, and the plain endless listing comes before the branches that send
    // cards.
    server.streamer = [&](const SeenRequest& r, QTcpSocket* socket) {
        if (r.method == "PROPFIND" && r.header("Depth") == "0")
            return false;
        if (interval > 0)
            Stream(socket, Drip(open, " "), interval);
        else if (pieces == -2)
            Stream(socket,
                   Endless("HTTP/1.1 207 Multi-Status\r\n", "X-More: xxxxxxxxxxxxxxxx\r\n"));
        else if (pieces == -1)
            Stream(socket, Endless(open, "<response><href>/cal/" + QByteArray(4000, 'n') +
                                             "</href></response>"));
        else if (!import)
            Stream(socket, Endless(open, "<response><href>/cal/a.ics</href><propstat><prop>"
                                         "<getetag>\"1\"</getetag></prop><status>HTTP/1.1 200 "
                                         "OK</status></propstat></response>"));
        else if (pieces == -3)
            Stream(socket, [open, n = 0]() mutable {
                if (n == 20000)
                    return QByteArray();
                // Takes the number and then counts on, so n is 1 while the first card is made and
                // 20000 while the last is. Those two also get the opening and the closing of the
                // document; the call after them gives the empty piece that ends the answer.
                const QByteArray i = QByteArray::number(n++);
                QByteArray piece = CardMember(
                    "/cal/" + i + ".vcf",
                    Card("P" + i, "Q", "1970-01-01", "NOTE:" + QByteArray(2000, 'x') + "\r\n"));
                if (n == 1)
                    piece.prepend(open);
                if (n == 20000)
                    piece += "</multistatus>";
                return piece;
            });
        else if (pieces == 0)
            Stream(socket, Endless(open + "<response><href>/cal/a.vcf</href><propstat><prop>"
                                          "<C:address-data>BEGIN:VCARD&#13;\nNOTE:",
                                   QByteArray(1000, 'x')));
        else
            Stream(socket,
                   InTurn(open + CardMember("/cal/ann.vcf", Card("Ann", "Lee", "1970-12-20")) +
                              "<response><href>/cal/big.vcf</href><propstat><prop>"
                              "<C:address-data>BEGIN:VCARD\r\nBDAY:1970-01-01\r\nNOTE:",
                          QByteArray(65536, 'x'), pieces,
                          "\r\nEND:VCARD\r\n</C:address-data></prop><status>HTTP/1.1 200 "
                          "OK</status></propstat></response>\n" +
                              CardMember("/cal/bob.vcf", Card("Bob", "Marsh", "1992-02-29")) +
                              "</multistatus>"));
        return true;
    };
    DataFolder folder;
    // An import starts without the data file, so the total it reports is that of the cards it
    // took.
    if (!import)
        folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});
    QTemporaryDir home;
    const QString url = server.url("/cal/");
    const QStringList command =
        import ? QStringList{"import", "--from", url} : QStringList{"publish", url};
    // The limits can be changed from outside only in the tuned program, which takes them as its
    // first argument. The installed one is measured wherever its own limits will do. Two minutes
    // leave room for the row that sends more than 1024 MiB.
    const MeasuredRun run =
        RunMeasured(tuning.isEmpty() ? NATPORT_PROGRAM : NATPORT_TUNED_PROGRAM,
                    tuning.isEmpty() ? command : QStringList{tuning} + command, folder.path(),
                    {{"HOME", home.path()}, {"XDG_CACHE_HOME", home.filePath("cache")}}, 120000);
    QVERIFY2(run.ended, run.err.constData());
    // Not a QCOMPARE, so that on a failure natport's own messages are printed, which say more than
    // two numbers.
    QVERIFY2(run.status == status, run.err.constData());
    const QStringList lines = QString::fromUtf8(run.err).split('\n', Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.last(), "natport: " + QString(message).replace("%1", url).replace(
                                             "%2", QString::number(QUrl(url).port())));
    // Only the row with the big card has a count above 0. The card has to be named, so that the
    // user knows what is missing from the file.
    if (pieces > 0)
        QVERIFY2(run.err.contains("natport: /cal/big.vcf: card left out: it is larger than 1 MiB"),
                 run.err.constData());
    QVERIFY(run.peakKiB > 0);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's shadow memory and quarantine are no part of natport.
    qInfo("peak %ld KiB with the address sanitizer: not held to the bound", run.peakKiB);
    return;
#endif
    // 102400 KiB, or 100 MiB. The big card alone is that large, so natport could not hold it whole
    // and stay below; the rows without an end would pass the mark sooner or later.
    QVERIFY2(run.peakKiB < 100 * 1024, qPrintable(QString("%1 KiB").arg(run.peakKiB)));
    qInfo("peak %ld KiB", run.peakKiB);
#endif
}

void TestNatportDavStandIn::reportCutShortIsNoListing()
{
    const QList<BirthdayRecord> entries = {Entry("Ann", "Lee", 20, 12, 1970),
                                           Entry("Bob", "Marsh", 29, 2, 1992)};
    QStringList notes;
    const QList<LocalItem> items =
        LocalItems(entries, CollectionKind::Calendar, QDateTime::currentDateTimeUtc(), notes);
    QCOMPARE(items.size(), 2);
    // Makes the entry for an event either with its text, as a REPORT for bodies gives it, or as a
    // member in a plain listing. The text is escaped, as it stands inside an element.
    auto member = [&](const LocalItem& item, const QByteArray& etag, bool withData) {
        return "<response><href>/cal/" + item.name.toUtf8() + "</href><propstat><prop><getetag>" +
               etag + "</getetag>" +
               (withData
                    ? "<C:calendar-data>" + QString::fromUtf8(item.body).toHtmlEscaped().toUtf8() +
                          "</C:calendar-data>"
                    : QByteArray("<resourcetype/>")) +
               "</prop><status>HTTP/1.1 200 OK</status></propstat></response>";
    };
    const QByteArray start =
        R"(<?xml version="1.0"?><multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">)";
    // Both events are there; the report of what changed since nothing names
    // Ann's only, and says with a 507 that it is cut short.
    const QByteArray cutReport =
        start + member(items[0], "\"1\"", false) +
        "<response><href>/cal/</href><status>HTTP/1.1 507 Insufficient Storage</status>"
        "</response><sync-token>t1</sync-token></multistatus>";
    // The full truth, in contrast to the cut report. The ETags agree with those in the answer with
    // bodies, so nothing appears to change between the requests.
    const QByteArray listing = start + member(items[0], "\"1\"", false) +
                               member(items[1], "\"2\"", false) + "</multistatus>";
    const QByteArray bodies = start + member(items[0], "\"1\"", true) +
                              member(items[1], "\"2\"", true) + "</multistatus>";
    int puts = 0;
    StandIn server([&](const SeenRequest& r) -> QByteArray {
        if (r.method == "PROPFIND")
            return Answer("207 Multi-Status", r.header("Depth") == "0" ? CalendarType() : listing);
        // Any other REPORT is taken as a question for the events themselves and gets both of them
        // with their text.
        if (r.method == "REPORT")
            return Answer("207 Multi-Status",
                          r.body.contains("sync-collection") ? cutReport : bodies);
        if (r.method == "PUT") {
            ++puts;
            return Answer("201 Created", {}, "ETag: \"new\"\r\n");
        }
        return Answer("405 Method Not Allowed");
    });
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", entries);
    const RunResult r = RunNatportOn({"publish", server.url("/cal/")}, m_seams);
    QCOMPARE(r.status, int(Success));
    // Nothing is known from an earlier run, so natport has to compare the events on the server
    // with its own. It finds both the same, although one report left Bob's out.
    QVERIFY2(
        r.messages().last().endsWith("0 created, 0 updated, 0 deleted, 0 left alone, 0 failed; "
                                     "2 unchanged"),
        qPrintable(r.messages().join('\n')));
    // Had the cut report been taken for the whole, Bob's event would have seemed absent and would
    // have been uploaded here.
    QCOMPARE(puts, 0);
}

// The real program, stopped by SIGTERM while the server keeps it waiting
// for an upload: the hold's companion goes with it, and the data file and
// its folder are as they were.
void TestNatportDavStandIn::stoppedSyncLeavesNoHold()
{
    // Everything up to the upload is answered as usual, so natport is well into its work, with the
    // data file held, when it is left waiting.
    StandIn server([&](const SeenRequest& r) -> QByteArray {
        if (r.method == "PUT")
            return {}; // no answer
        return Answer("207 Multi-Status",
                      r.header("Depth") == "0" ? CalendarType() : EmptyListing());
    });
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});
    const QByteArray before = folder.read("Birthday.bdy");
    QTemporaryDir home;
    ProgramRunner sync(NATPORT_PROGRAM,
                       {"sync", server.url("/cal/"), "--user", "ann", "--file", "Birthday.bdy"});
    sync.home(home.path())
        .set("XDG_CACHE_HOME", home.filePath("cache"))
        .set("NATPORT_PASSWORD", "secret")
        .folder(folder.path())
        .nullInput();
    QProcess natport;
    QVERIFY(sync.start(natport));
    // Looks through all the requests so far, since the PUT comes after several others whose number
    // does not matter here.
    const auto putSeen = [&]() {
        return std::any_of(server.seen.cbegin(), server.seen.cend(),
                           [](const SeenRequest& r) { return r.method == "PUT"; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(putSeen(), 60000);
    // The lock is there while the sync runs. Without this check, its absence at the end would
    // prove nothing.
    QVERIFY(folder.exists(".Birthday.bdy.lock"));
    natport.terminate();
    // Blocking is all right at this point: natport has been told to stop and needs no further
    // answer.
    QVERIFY(natport.waitForFinished(60000));
    // QProcess says CrashExit for a program ended by a signal and gives the signal's number as the
    // exit code. So natport ends by SIGTERM itself, which lets a shell or a service manager see
    // why it stopped.
    QCOMPARE(natport.exitStatus(), QProcess::CrashExit);
    QCOMPARE(natport.exitCode(), int(SIGTERM));
    QCOMPARE(folder.read("Birthday.bdy"), before);
    // Hidden files are asked for as well, since the lock's name begins with a dot and would be
    // missed in an ordinary listing.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"Birthday.bdy"});
}

void TestNatportDavStandIn::redirectsOnTheWay_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message"); // the last; %1: the server's address
    QTest::addColumn<int>("requests");    // 0: any number
    // Shared by the rows that reach the home sets. They start from different places but must end
    // alike: natport has found the collections and leaves the choice to the user.
    const QString choose = "choose with --calendar NAME or --addressbook NAME (a display name or "
                           "the last part of the URL; a name that is not there is made); nothing "
                           "was sent";
    QTest::newRow("the server's address") << "/" << int(UsageError) << choose << 0;
    QTest::newRow(".well-known/caldav") << "/.well-known/caldav" << int(UsageError) << choose << 0;
    QTest::newRow(".well-known/carddav")
        << "/.well-known/carddav" << int(UsageError) << choose << 0;
    QTest::newRow("the principal") << "/dav/principals/ann/" << int(UsageError) << choose << 0;
    QTest::newRow("a home set") << "/dav/card/ann/" << int(UsageError) << choose << 0;
    // One request and no more: natport reads where it is sent, sees another host and stops before
    // it contacts it.
    QTest::newRow("to another host")
        << "/elsewhere/" << int(ServerFailure)
        << "the server sends %1/elsewhere/ on to https://elsewhere.example/dav/ (301 Moved "
           "Permanently); give that URL instead"
        << 1;
    // /loop/0/ to /loop/4/ are followed, which makes five steps. The sixth request, for /loop/5/,
    // is answered with yet another redirect, and that is the one refused and named.
    QTest::newRow("round and round")
        << "/loop/0/" << int(ServerFailure)
        << "the server sends %1/loop/5/ on more than 5 times (302 Found); natport follows "
           "redirects only on the same host, never from https to http, at most 5 times"
        << 6;
}

void TestNatportDavStandIn::redirectsOnTheWay()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(int, requests);
    HomesServer homes;
    StandIn server([&](const SeenRequest& r) { return homes.answer(r); });
    // Without a slash at the end, because the expected texts bring their own paths after the
    // marker.
    const QString base = server.url("");
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});
    const QByteArray before = folder.read("Birthday.bdy");
    const RunResult r = RunNatportOn({"publish", server.url(path), "--user", "ann"}, m_seams);
    QCOMPARE(r.status, status);
    QCOMPARE(r.messages().last(), QString(message).replace("%1", base));
    if (status == UsageError) {
        // What takes events is listed, the task list is not.
        QCOMPARE(r.text(), QString("calendar      \"Birthdays\"  %1/dav/cal/ann/personal/\n"
                                   "address book  \"Contacts\"  %1/dav/card/ann/default/\n")
                               .arg(base));
    }
    if (requests > 0)
        QCOMPARE(server.seen.size(), requests);
    // Even at the user's own address, natport only looks until it has been told which collection
    // to use.
    for (const SeenRequest& seen : server.seen)
        QCOMPARE(seen.method, QByteArray("PROPFIND"));
    QCOMPARE(folder.read("Birthday.bdy"), before);
    QVERIFY(!QFileInfo::exists(KeptSettingsPath(folder.file("Birthday.bdy"))));
}

void TestNatportDavStandIn::choosesByNameOrMakes_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("made"); // "MKCALENDAR /path/", or empty
    QTest::addColumn<QByteArray>("madeBody");
    QTest::addColumn<QStringList>("putsUnder");
    QTest::addColumn<QString>("message"); // among the messages; %1: the server's address
    // The three ways to name the same calendar share this folder, and the rows that use them
    // expect nothing to be made.
    const QStringList calendar = {"/dav/cal/ann/personal/"};
    QTest::newRow("by display name")
        << QStringList{"--calendar", "Birthdays"} << int(Success) << QByteArray() << QByteArray()
        << calendar
        << "%1/dav/cal/ann/personal/ is a calendar; publishing 1 entry as yearly "
           "events";
    QTest::newRow("whatever the letter case")
        << QStringList{"--calendar", "BIRTHDAYS"} << int(Success) << QByteArray() << QByteArray()
        << calendar
        << "%1/dav/cal/ann/personal/ is a calendar; publishing 1 entry as yearly "
           "events";
    QTest::newRow("by the last part of its URL")
        << QStringList{"--calendar", "personal"} << int(Success) << QByteArray() << QByteArray()
        << calendar
        << "%1/dav/cal/ann/personal/ is a calendar; publishing 1 entry as yearly "
           "events";
    // The name has an ampersand, so two rules show at once: it is escaped in the XML, while the
    // folder's name becomes lower case with a single hyphen in place of the blanks and the sign.
    // The calendar is asked for with events as its one component.
    QTest::newRow("a calendar not there is made")
        << QStringList{"--calendar", "Family & Friends"} << int(Success)
        << QByteArray("MKCALENDAR /dav/cal/ann/family-friends/")
        << QByteArray("<D:displayname>Family &amp; Friends</D:displayname>\n"
                      "<C:supported-calendar-component-set><C:comp name=\"VEVENT\"/>")
        << QStringList{"/dav/cal/ann/family-friends/"}
        << "made the calendar \"Family & Friends\" at %1/dav/cal/ann/family-friends/";
    // Address books have no method of their own like MKCALENDAR. A MKCOL says in its body what
    // kind of collection is wanted.
    QTest::newRow("an address book not there is made")
        << QStringList{"--addressbook", "Family"} << int(Success)
        << QByteArray("MKCOL /dav/card/ann/family/")
        << QByteArray("<D:resourcetype><D:collection/><C:addressbook/></D:resourcetype>\n"
                      "<D:displayname>Family</D:displayname>")
        << QStringList{"/dav/card/ann/family/"}
        << "made the address book \"Family\" at %1/dav/card/ann/family/";
    // The name exists, so natport must neither publish into the task list nor make a second
    // collection of that name beside it.
    QTest::newRow("a task list takes no events")
        << QStringList{"--calendar", "Tasks"} << int(UsageError) << QByteArray() << QByteArray()
        << QStringList()
        << "the calendar \"Tasks\" at %1/dav/cal/ann/tasks/ takes no events; choose another name";
    QTest::newRow("both in one run")
        << QStringList{"--calendar", "Birthdays", "--addressbook", "Contacts"} << int(Success)
        << QByteArray() << QByteArray()
        << QStringList{"/dav/cal/ann/personal/", "/dav/card/ann/default/"}
        << "%1/dav/card/ann/default/ is an address book; publishing 1 entry as cards";
}

void TestNatportDavStandIn::choosesByNameOrMakes()
{
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QByteArray, made);
    QFETCH(QByteArray, madeBody);
    QFETCH(QStringList, putsUnder);
    QFETCH(QString, message);
    HomesServer homes;
    StandIn server([&](const SeenRequest& r) { return homes.answer(r); });
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});
    const RunResult r =
        RunNatportOn(QStringList{"publish", server.url("/"), "--user", "ann"} + options, m_seams);
    QCOMPARE(r.status, status);
    QVERIFY2(r.messages().contains(message.arg(server.url(""))),
             qPrintable(r.messages().join('\n')));
    // Compared as a whole list: empty where the name was found, and otherwise a single request, so
    // nothing is made twice.
    QCOMPARE(homes.made, made.isEmpty() ? QByteArrayList() : QByteArrayList{made});
    if (!madeBody.isEmpty())
        QVERIFY2(homes.madeBodies.first().contains(madeBody), homes.madeBodies.first().constData());
    QStringList under;
    // Reduces the uploads to the folders they went to, each once and in the order of the first
    // upload. "/dav/cal/ann/personal/x.ics" counts as "/dav/cal/ann/personal/". With both options
    // the calendar has to come before the address book.
    for (const QByteArray& put : std::as_const(homes.puts)) {
        const QString folderPath = QString::fromUtf8(put.left(put.lastIndexOf('/') + 1));
        if (!under.contains(folderPath))
            under.append(folderPath);
    }
    QCOMPARE(under, putsUnder);
    // What was reached is kept, with the user; never the password.
    KeptSettings kept;
    QString error;
    const KeptLoad load =
        LoadKeptSettings(KeptSettingsPath(DataFileKey(folder.file("Birthday.bdy"))),
                         DataFileKey(folder.file("Birthday.bdy")), kept, error);
    // A run that ended in an error must leave nothing behind for a later publish to start from.
    // Nothing is a result of its own here, apart from settings that could not be read.
    QCOMPARE(load, status == Success ? KeptLoad::Loaded : KeptLoad::Nothing);
    if (status == Success) {
        QCOMPARE(kept.collections.size(), putsUnder.size());
        // The addresses kept are those of the collections found, not the server's address that was
        // typed, so the next run need not search or choose again.
        for (qsizetype i = 0; i < putsUnder.size(); ++i)
            QCOMPARE(kept.collections[i].url, server.url(putsUnder[i]));
        QCOMPARE(kept.user, "ann");
    }
}

void TestNatportDavStandIn::refusalInWords()
{
    // The kind of body a CalDAV server sends to explain a refusal: an element that names the rule
    // broken, with the event that stands in the way.
    const QByteArray refusal =
        R"(<?xml version="1.0" encoding="utf-8"?><D:error xmlns:D="DAV:" )"
        R"(xmlns:C="urn:ietf:params:xml:ns:caldav"><C:unique-scheduling-object-resource>)"
        R"(<D:href>/dav/cal/ann/first/k.ics</D:href></C:unique-scheduling-object-resource>)"
        R"(</D:error>)";
    StandIn server([&](const SeenRequest& r) -> QByteArray {
        if (r.method == "PROPFIND")
            return Answer("207 Multi-Status",
                          r.header("Depth") == "0" ? CalendarType() : EmptyListing());
        // Looking is allowed and only the upload refused, with the same 403 that a lack of rights
        // would give. The body alone tells the two cases apart.
        if (r.method == "PUT")
            return Answer("403 Forbidden", refusal);
        return Answer("501 Not Implemented");
    });
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Entry("Ann", "Lee", 20, 12, 1970)});
    const RunResult r = RunNatportOn({"publish", server.url("/cal/")}, m_seams);
    QCOMPARE(r.status, int(ServerFailure));
    const QString said = r.messages().join('\n');
    QVERIFY2(said.contains(": another of the user's calendars holds an event with the same UID: "
                           "/dav/cal/ann/first/k.ics (unique-scheduling-object-resource) (403 "
                           "Forbidden)"),
             qPrintable(said));
    // The general words for a 403 would send the user to check permissions, which are not the
    // trouble here.
    QVERIFY2(!said.contains("refuses access"), qPrintable(said));
}

void TestNatportDavStandIn::oneQuestionARun()
{
    // Basic only, as Radicale and Cyrus ask: a request without credentials
    // costs a 401 and is sent again.
    int unauthorized = 0;
    QByteArrayList stored;
    StandIn server([&](const SeenRequest& r) -> QByteArray {
        // Counts each request without the right credentials. The count is not reset between the
        // two runs, so the second check below is about both together.
        if (r.header("Authorization") != "Basic " + QByteArray("ann:Pa55:word").toBase64()) {
            ++unauthorized;
            return Answer("401 Unauthorized", {}, "WWW-Authenticate: Basic realm=\"x\"\r\n");
        }
        if (r.method == "PROPFIND" && r.header("Depth") == "0")
            return Answer("207 Multi-Status", CalendarType());
        if (r.method == "PROPFIND") {
            QByteArray members;
            // Lists what was uploaded with the ETag that the PUT gave, so the second run finds the
            // calendar as it left it.
            for (const QByteArray& path : std::as_const(stored))
                members += HomesServer::Response(path, "<getetag>\"x\"</getetag>");
            return HomesServer::Multistatus(members);
        }
        if (r.method == "PUT") {
            stored.append(r.path);
            return Answer("201 Created", {}, "ETag: \"x\"\r\n");
        }
        return Answer("501 Not Implemented");
    });
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    DataFolder folder;
    folder.writeRecords("Birthday.bdy",
                        {Entry("Ann", "Lee", 20, 12, 1970), Entry("Bob", "Marsh", 29, 2, 1992),
                         Entry("Cara", "Noon", 1, 1, 0)});
    RunResult r = RunNatportOn({"publish", server.url("/cal/"), "--user", "ann"}, m_seams);
    QCOMPARE(r.status, int(Success));
    // Once asked, the credentials go with every request of the run, over
    // every connection.
    QCOMPARE(unauthorized, 1);
    // Makes the count of one mean something: over a run of at least five requests, a client that
    // waited to be asked each time would have been refused far more often.
    QVERIFY(server.seen.size() >= 5);
    QVERIFY(server.seen.first().header("Authorization").isEmpty());

    // The next run, from what is kept, knows the server asks: not one 401.
    server.seen.clear();
    // Neither URL nor user is given. Both have to come from what the first run kept, and the
    // password again from the seams.
    r = RunNatportOn({"publish"}, m_seams);
    QCOMPARE(r.status, int(Success));
    QCOMPARE(r.messages().first(), "using what is kept for " +
                                       DataFileKey(folder.file("Birthday.bdy")) +
                                       ": the calendar " + server.url("/cal/"));
    QCOMPARE(unauthorized, 1);
    QVERIFY(!server.seen.isEmpty());
    QVERIFY(!r.err.contains("Pa55"));
}

// Gives the tests an application object without a display: sockets, timers and processes need an
// event loop but no windows. The suite class is declared in this source file, so its generated
// meta-object code has to be included below it.
QTEST_GUILESS_MAIN(TestNatportDavStandIn)
#include "tst_natport_dav_standin.moc"

// One import of one input as natport runs it for import FILE and for import
// --from: the input's name in every message, made once, a server's text shown
// as such, and each message on standard error as soon as it is made.

#include "DataFileHold.h"
#include "DataFolder.h"
#include "FixedClock.h"
#include "commands/ImportRun.h"
#include "console/ExitStatus.h"

#include <QBuffer>
#include <QtTest>

using namespace natport;

namespace {

QByteArray Card(const QByteArray& first, const QByteArray& last, const QByteArray& bday)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + last + ";" + first + ";;;\r\n" +
           (bday.isEmpty() ? QByteArray() : "BDAY:" + bday + "\r\n") + "END:VCARD\r\n";
}

struct Imported
{
    int status = -1;
    QStringList messages; // without the program's name
};

// The cards imported as the input `name` into a fresh data file, as import
// does once it holds the data file.
Imported Import(QIODevice& cards, const QString& name, bool fromServer, QIODevice& err)
{
    DataFolder folder;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    const FixedClock clock;
    Console console(nullptr, out, err, clock);
    Invocation invocation;
    invocation.format = QStringLiteral("vcf");
    DataFileHold hold(console.calls());
    Imported i;
    if (!HoldForImport(hold, invocation, console))
        return i;
    i.status = RunImport(invocation, console, {cards, name, fromServer});
    return i;
}

Imported Import(const QByteArray& cards, const QString& name, bool fromServer)
{
    QBuffer input;
    input.setData(cards);
    input.open(QIODevice::ReadOnly);
    QBuffer err;
    err.open(QIODevice::WriteOnly);
    Imported i = Import(input, name, fromServer, err);
    for (const QString& line : QString::fromUtf8(err.data()).split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith(u"natport: "))
            qFatal("a message line without the program's name: %s", qPrintable(line));
        i.messages.append(line.mid(9));
    }
    return i;
}

// Cards read a piece at a time; each read notes how much standard error
// held by then.
class WatchedCards final : public QIODevice
{
public:
    WatchedCards(QByteArray cards, const QBuffer& err) : m_cards(std::move(cards)), m_err(err)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    QList<qsizetype> errAtRead;

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        errAtRead.append(m_err.data().size());
        const qint64 n = qMin<qint64>(qMin<qint64>(maxSize, 4096), m_cards.size() - m_at);
        memcpy(data, m_cards.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_cards;
    qint64 m_at = 0;
    const QBuffer& m_err;
};

} // namespace

class TestNatportImportSource : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void messagesNameTheInput_data();
    void messagesNameTheInput();
    void messagesGoOutAsMade();
};

void TestNatportImportSource::messagesNameTheInput_data()
{
    QTest::addColumn<QByteArray>("cards");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fromServer");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("messages");

    // What a text that the data file cannot store is told with: %1 the
    // card, %2 the field, %3 the text as read, %4 as stored.
    const QString cannotStore = QStringLiteral(
        "card 1 on line 1 (%1): the %2 \"%3\" holds characters the data file cannot store; it "
        "is stored as \"%4\" (a sign with no form there, such as an emoji or a flag, is one "
        "\"?\", or left out where it stands alone at the start or end)");
    const QString added = QStringLiteral("1 entry added to Birthday.bdy, which now holds 1");
    const QString book = QStringLiteral("https://127.0.0.1:1/book/");
    for (const bool fromServer : {false, true}) {
        const QString name = fromServer ? book : QStringLiteral("standard input");
        const char* kind = fromServer ? "server" : "file";
        const QString last = QStringLiteral("L\u00f6we standard input \u2603");
        QTest::addRow("%s: a value that says \"standard input\" stays as it is", kind)
            << Card("Ann", last.toUtf8(), "1970-12-20") << name << fromServer << int(Success)
            << QStringList{
                   cannotStore.arg("Ann " + last, "last name", last, "L\u00f6we standard input"),
                   added};
        // A server's text never turns the direction of the rest of the line.
        const QString turned =
            fromServer ? QStringLiteral("An\\u202En") : QStringLiteral("An\u202en");
        QTest::addRow("%s: a value that turns the text", kind)
            << Card("An\xe2\x80\xaen", "Lee", "1970-12-20") << name << fromServer << int(Success)
            << QStringList{cannotStore.arg(turned + " Lee", "first name", turned, "An?n"), added};
        QTest::addRow("%s: no entry to import", kind)
            << Card("Ann", "Lee", {}) << name << fromServer << int(Success)
            << QStringList{"card 1 on line 1 (Ann Lee) skipped: it has no birthday",
                           name + " holds no entry to import; Birthday.bdy is unchanged"};
        QTest::addRow("%s: nothing that could be read", kind)
            << QByteArray("BEGIN:VCARD\r\nN:Lee;Ann;;;\r\n") << name << fromServer
            << int(FileFailure)
            << QStringList{"card 1 on line 1 skipped as damaged: it has no END:VCARD",
                           name + ": nothing in it could be read",
                           "nothing imported; Birthday.bdy is unchanged"};
    }
}

void TestNatportImportSource::messagesNameTheInput()
{
    QFETCH(QByteArray, cards);
    QFETCH(QString, name);
    QFETCH(bool, fromServer);
    QFETCH(int, status);
    QFETCH(QStringList, messages);
    const Imported i = Import(cards, name, fromServer);
    QCOMPARE(i.messages, messages);
    QCOMPARE(i.status, status);
}

void TestNatportImportSource::messagesGoOutAsMade()
{
    // The first card has a note; thousands of plain ones follow it.
    QByteArray cards = Card("An\xe2\x80\xaen", "Lee", "1970-12-20");
    for (int n = 0; n < 3000; ++n)
        cards += Card("P" + QByteArray::number(n), "Q", "1970-01-01");
    QBuffer err;
    err.open(QIODevice::WriteOnly);
    WatchedCards input(cards, err);
    const Imported i = Import(input, QStringLiteral("https://127.0.0.1:1/book/"), true, err);
    QCOMPARE(i.status, int(Success));
    const QString shown = QString::fromUtf8(err.data());
    QVERIFY2(shown.startsWith("natport: card 1 on line 1 (An\\u202En Lee)"), qPrintable(shown));
    QVERIFY2(shown.endsWith("natport: 3001 entries added to Birthday.bdy, which now holds 3001\n"),
             qPrintable(shown));
    // The note was on standard error before the rest of the input was read.
    QVERIFY(input.errAtRead.size() > 2);
    QVERIFY(input.errAtRead.first() == 0);
    QVERIFY2(input.errAtRead.last() > 0, "the note was held back to the end");
}

QTEST_GUILESS_MAIN(TestNatportImportSource)
#include "tst_natport_import_source.moc"

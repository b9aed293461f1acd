// natport's vCard text, written directly into bytes, held byte for byte
// against the same cards composed line by line of escaped texts: folding at
// 75 octets, escaping, control characters, padding, birthdays of every form,
// in 3.0 and 4.0.

#include "CardReference.h"
#include "DataFolder.h"
#include "NatportRun.h"
#include "console/ExitStatus.h"
#include "formats/VCard.h"
#include "formats/VCardExport.h"

#include <QtTest>

#include <limits>

using namespace natport;

namespace {

// The text with each ~ a NUL character.
QString Nul(const char* text)
{
    // fromLatin1() stops at the first NUL of a C string, so the NULs are put in after the
    // conversion.
    return QString::fromLatin1(text).replace(u'~', QChar(0));
}

// A record with the names as given, longer than a data file holds them.
BirthdayRecord Unfitted(const QString& first, const QString& last, double day, double month,
                        double year)
{
    BirthdayRecord r;
    r.FirstName = first;
    r.LastName = last;
    r.Day = day;
    r.Month = month;
    r.Year = year;
    return r;
}

} // namespace

Q_DECLARE_METATYPE(natport::VCardVersion)

class TestNatportCardText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameBytesAsComposed_data();
    void sameBytesAsComposed();
    void cardFramesInAnyCase_data();
    void cardFramesInAnyCase();
};

// Each row is a record and a UID; the vCard version is no column, since the test runs every row in
// both.
void TestNatportCardText::sameBytesAsComposed_data()
{
    QTest::addColumn<BirthdayRecord>("record");
    QTest::addColumn<QString>("uid");

    const QString uid = QStringLiteral("0123456789abcdef01234567-1@korvane-birthdays");
    const auto add = [&](const char* name, BirthdayRecord r, const QString& u) {
        QTest::newRow(name) << r << u;
    };
    const auto with = [](BirthdayRecord r, const QString& home, const QString& work,
                         const QString& email) {
        r.HomePhone = home;
        r.BusinessPhone = work;
        r.Email = email;
        return r;
    };
    add("plain", with(Person("Ann", "Lee", 20, 12, 1970), "555-1234", "", "ann@example.org"), uid);
    add("no year", Person("Ann", "Lee", 3, 7, 0), uid);
    add("year not a year", Person("Ann", "Lee", 3, 7, 12.5), uid);
    add("year NaN", Person("Ann", "Lee", 3, 7, std::numeric_limits<double>::quiet_NaN()), uid);
    add("29 February, leap year", Person("Lea", "P", 29, 2, 1996), uid);
    add("29 February, no year", Person("Lea", "P", 29, 2, 0), uid);
    add("29 February, common year", Person("Lea", "P", 29, 2, 1997), uid);
    add("no calendar day", Person("Ann", "Lee", 31, 4, 1980), uid);
    // Blanks and a NUL are all this name holds, so after trimming nothing is left of it.
    add("no name", Person(Nul(" ~ "), "", 1, 1, 1980), uid);
    add("last name only", Person("", "  Lee ", 1, 1, 1980), uid);
    // NULs and blanks are mixed at the ends of the names, and the work number is a single NUL,
    // which must be treated like an empty one.
    add("padding, blanks and NULs",
        with(Person(Nul("  Ann~ "), Nul(" Lee~~"), 1, 1, 1980), "  5 ", Nul("~"), " a@b "), uid);
    add("every escaped character",
        with(Person("a;b,c\\d", "e:f\"g'h", 5, 5, 1960), "1;2", "3,4", "x\\y@z"), uid);
    // Covers a tab, CR LF, a lone LF and a lone CR, the control characters 0x01 and 0x7F, and
    // U+0085, which is a control character too but takes two octets in UTF-8.
    add("control characters",
        with(Person("Tab\there", "Line\r\nbreak\nNext\x01\x7f", 5, 5, 1960), "55\r5",
             QStringLiteral("6\u00857"), "a\tb"),
        uid);
    add("long names, no blanks", Unfitted(QString(60, u'x'), QString(70, u'y'), 8, 9, 1901), uid);
    // Every character here doubles when escaped: the 80 backslashes of the e-mail address become
    // 160 octets, so its text runs over several lines and the cuts fall among escape pairs.
    add("escapes across the fold",
        with(Unfitted(QString(45, u';'), QString(40, u','), 8, 9, 1901), "", "",
             QString(80, u'\\')),
        uid);
    add("two-octet characters",
        Unfitted(QStringLiteral("\u00e9").repeated(50), QStringLiteral("\u00c5x").repeated(30), 8,
                 9, 1901),
        uid);
    add("three-octet characters", Unfitted(QStringLiteral("\u20ac").repeated(40), "", 8, 9, 1901),
        uid);
    // Each group is a four-octet sign and a letter, 5 octets, so 25 of them take 125 and the line
    // must be cut without splitting a sign.
    add("four-octet characters",
        Unfitted(QStringLiteral("\U0001F382a").repeated(25), "b", 8, 9, 1901), uid);
    // A surrogate without its partner has no UTF-8 form, so both sides must put the same
    // substitute in its place. The halves stand at the start, at the end and next to a CR.
    add("lone surrogates",
        Person(QString(QChar(0xD800)) + QStringLiteral("x\r") + QChar(0xDC00),
               QString(QChar(0xD83C)), 8, 9, 1901),
        uid);
    // Line breaks in a UID must not end the property's line; the six repeats also make it long
    // enough to fold.
    add("UID with escapes and a line break", Person("Ann", "Lee", 1, 6, 1950),
        QStringLiteral("u;v,w\\x\r\ny\rz").repeated(6));
    add("UID of non-ASCII", Person("Ann", "Lee", 1, 6, 1950),
        QStringLiteral("\u00fc\u20ac").repeated(30));
    // Names a data file holds: "FN:" and 24 euro signs (3 octets each) make
    // 75 octets, one line at the limit.
    for (int count = 23; count <= 25; ++count) {
        // Lengths of 72, 75 and 78 octets here, and 73, 76 and 79 with the letter in the next row.
        // At 76 the euro signs fill the first line exactly and the letter alone goes over.
        add(qPrintable(QStringLiteral("FN line of %1 octets, euro signs").arg(3 + 3 * count)),
            Person(QStringLiteral("\u20ac").repeated(count), "", 1, 6, 1950), uid);
        add(qPrintable(
                QStringLiteral("FN line of %1 octets, euro signs and a letter").arg(4 + 3 * count)),
            Person(QStringLiteral("\u20ac").repeated(count) + u'a', "", 1, 6, 1950), uid);
    }
    // Both properties get the same lengths, 73 to 77 octets: for length 70, FN has 3 + 70 and
    // EMAIL 20 + 53.
    for (int length = 70; length <= 74; ++length) {
        // "FN:" is 3 octets and "EMAIL;TYPE=INTERNET:" 20: lines around 75.
        add(qPrintable(QStringLiteral("FN line of %1 octets").arg(3 + length)),
            with(Unfitted(QString(length, u'n'), "", 1, 6, 1950), "", "",
                 QString(length - 17, u'e')),
            uid);
    }
}

void TestNatportCardText::sameBytesAsComposed()
{
    QFETCH(BirthdayRecord, record);
    QFETCH(QString, uid);
    // The note lists are made anew for each version, so a note of 3.0 cannot hide one that is
    // lacking in 4.0.
    for (const VCardVersion version : {VCardVersion::V3, VCardVersion::V4}) {
        QStringList expectedNotes;
        const QByteArray expected = ComposedVCard(4, record, uid, version, expectedNotes);
        QStringList notes;
        // This call also fills the notes, so it has to come before they are compared.
        QCOMPARE(EntryAsVCard(4, record, uid, version, notes), expected);
        QCOMPARE(notes, expectedNotes);
    }
}

void TestNatportCardText::cardFramesInAnyCase_data()
{
    QTest::addColumn<QByteArray>("begin");
    QTest::addColumn<QByteArray>("end");
    QTest::addColumn<bool>("card");
    QTest::newRow("capitals") << QByteArray("BEGIN:VCARD") << QByteArray("END:VCARD") << true;
    QTest::newRow("small letters") << QByteArray("begin:vcard") << QByteArray("end:vCard") << true;
    QTest::newRow("blanks around the value")
        << QByteArray("BEGIN: VCard ") << QByteArray("END:\tVCARD") << true;
    // The value begins with VCARD, so a reader that compared just the start of it would wrongly
    // take it for a card.
    QTest::newRow("another word") << QByteArray("BEGIN:VCARDS") << QByteArray("END:VCARDS")
                                  << false;
    // Blanks may be dropped around the value but not within it.
    QTest::newRow("blank inside") << QByteArray("BEGIN:V CARD") << QByteArray("END:V CARD")
                                  << false;
}

// BEGIN and END frame a card whatever the case of VCARD and the blanks
// around it; any other value frames none, in the reader and in the import.
void TestNatportCardText::cardFramesInAnyCase()
{
    QFETCH(QByteArray, begin);
    QFETCH(QByteArray, end);
    QFETCH(bool, card);
    // The lines between the frames make a complete card, so BEGIN and END alone decide the result.
    const QByteArray text =
        begin + "\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nBDAY:1970-12-20\r\n" + end + "\r\n";
    QList<VCardCard> cards;
    QString error;
    // Without a framed card the reader returns false and leaves the list empty.
    QCOMPARE(ParseVCards(QString::fromUtf8(text), cards, error), card);
    QCOMPARE(cards.size(), card ? 1 : 0);

    DataFolder folder;
    folder.write("in.vcf", text);
    const RunResult r = RunNatportOn({"import", "--format", "vcf", "in.vcf"});
    QCOMPARE(r.status == int(Success), card);
    // A refused import may leave no data file at all, so its existence is checked first; a missing
    // file counts as no records.
    QCOMPARE(folder.exists("Birthday.bdy") ? folder.readRecords("Birthday.bdy").size() : 0,
             card ? 1 : 0);
}

// The test needs no GUI, so it runs under a QCoreApplication and without a display.
QTEST_GUILESS_MAIN(TestNatportCardText)
#include "tst_natport_card_text.moc"

/*
 * Checks how a birthday entry turns into its 164 stored bytes and back. The tests encode a
 * BirthdayRecord, compare slices at fixed offsets and decode the bytes again, so both directions
 * are held to one layout: two names of 30 bytes, three 8-byte numbers from offset 60, two phone
 * fields of 15 and an e-mail field of 50 from offset 114. Further tests cover the Windows-1252
 * conversion, the record count that RecordStore derives from a file's length, and which
 * differences make two entries unequal.
 */
#include "BirthdayRecord.h"
#include "Cp1252.h"
#include "DataFolder.h"
#include "RecordStore.h"

#include <QtTest>

#include <cmath>
#include <limits>

class TestBirthdayRecord : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newEntryBytes();
    void numberBytes_data();
    void numberBytes();
    void textFields_data();
    void textFields();
    void windows1252_data();
    void windows1252();
    void everyByteRoundTrips();
    void shortBufferReadsBlank();
    void countRule_data();
    void countRule();
    void comparison();
};

static QByteArray blanks(int n)
{
    return QByteArray(n, ' ');
}

void TestBirthdayRecord::newEntryBytes()
{
    // The text fields are left unset and must still come out as blanks, not as zero bytes: 60 for
    // the names and 80 (15 + 15 + 50) for the rest.
    BirthdayRecord r;
    r.Day = 1;
    r.Month = 1;
    r.Year = 1900;
    const QByteArray expected = blanks(60) + QByteArray::fromHex("000000000000F03F") +
                                QByteArray::fromHex("000000000000F03F") +
                                QByteArray::fromHex("0000000000B09D40") + blanks(80);
    QCOMPARE(r.encode(), expected);
    QCOMPARE(r.encode().size(), RecordLength);

    const BirthdayRecord back = BirthdayRecord::decode(expected);
    QCOMPARE(back.FirstName, QString(30, u' '));
    QCOMPARE(back.LastName.size(), 30);
    QCOMPARE(back.HomePhone.size(), 15);
    QCOMPARE(back.BusinessPhone.size(), 15);
    QCOMPARE(back.Email.size(), 50);
    QCOMPARE(back.Day, 1.0);
    QCOMPARE(back.Year, 1900.0);
}

void TestBirthdayRecord::numberBytes_data()
{
    // The bytes are IEEE 754 doubles with the lowest byte first: 1900 is 0x409DB00000000000,
    // stored as 00 00 00 00 00 B0 9D 40.
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("1") << 1.0 << QByteArray::fromHex("000000000000F03F");
    QTest::newRow("1900") << 1900.0 << QByteArray::fromHex("0000000000B09D40");
    QTest::newRow("0") << 0.0 << QByteArray(8, '\0');
    QTest::newRow("5.5") << 5.5 << QByteArray::fromHex("0000000000001640");
    QTest::newRow("-2") << -2.0 << QByteArray::fromHex("00000000000000C0");
}

void TestBirthdayRecord::numberBytes()
{
    QFETCH(double, value);
    QFETCH(QByteArray, bytes);
    // Puts the value into Day, Month and Year in turn, whose bytes start at 60, 68 and 76. Only
    // the byte comparison is exact, as QCOMPARE allows doubles a small relative difference.
    for (int field = 0; field < 3; ++field) {
        BirthdayRecord r;
        (field == 0 ? r.Day : field == 1 ? r.Month : r.Year) = value;
        const QByteArray encoded = r.encode();
        QCOMPARE(encoded.mid(60 + 8 * field, 8), bytes);
        const BirthdayRecord back = BirthdayRecord::decode(encoded);
        QCOMPARE(field == 0 ? back.Day : field == 1 ? back.Month : back.Year, value);
    }
}

// The last row holds 29 letters, an e and a separate accent, 31 code units in all. Composing gives
// exactly 30, whereas cutting first would store a bare e.
void TestBirthdayRecord::textFields_data()
{
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("short is filled") << "Ann" << QByteArray("Ann") + blanks(27);
    QTest::newRow("31 characters cut to 30") << QString(31, u'x') << QByteArray(30, 'x');
    QTest::newRow("leading blanks kept") << "  Ann" << QByteArray("  Ann") + blanks(25);
    QTest::newRow("inside blanks kept") << "Ann Marie" << QByteArray("Ann Marie") + blanks(21);
    // Composed before it is fitted: the accent at the field's end stays.
    QTest::newRow("decomposed accent in the last place")
        << QString(29, u'x') + QStringLiteral("e\u0301") << QByteArray(29, 'x') + "\xe9";
}

void TestBirthdayRecord::textFields()
{
    QFETCH(QString, firstName);
    QFETCH(QByteArray, stored);
    BirthdayRecord r;
    r.FirstName = firstName;
    const QByteArray encoded = r.encode();
    QCOMPARE(encoded.left(30), stored);
    // What is cut from a long first name must not run over into the last name.
    QCOMPARE(encoded.mid(30, 30), blanks(30));
    // Latin-1 can stand in for Windows-1252 here because the two differ only in 0x80 to 0x9F,
    // which no row uses.
    QCOMPARE(BirthdayRecord::decode(encoded).FirstName, QString::fromLatin1(stored));
}

void TestBirthdayRecord::windows1252_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << "Ann" << QByteArray("Ann");
    QTest::newRow("latin-1") << QStringLiteral("Jos\u00e9 M\u00fcller")
                             << QByteArray("Jos\xe9 M\xfcller");
    QTest::newRow("euro") << QStringLiteral("\u20ac") << QByteArray("\x80");
    // The literal is split after \x93 because a hex escape takes in the hex digits that follow,
    // and A is one.
    QTest::newRow("quotes and dashes") << QStringLiteral("\u201cA\u201d \u2013 \u0160\u0153")
                                       << QByteArray("\x93"
                                                     "A\x94 \x96 \x8a\x9c");
    // Other scripts in Latin letters, each in its own way.
    QTest::newRow("Chinese and Greek") << QStringLiteral("\u4e2d\u03a9") << QByteArray("ZhongO");
    // One letter may become several: the first alone gives Shch, so 5 characters make 8 bytes.
    QTest::newRow("Cyrillic") << QStringLiteral("\u0429\u0443\u043a\u0438\u043d")
                              << QByteArray("Shchukin");
    // An accent that Windows-1252 has is kept: the e with circumflex and tilde loses only the
    // tilde and becomes 0xEA.
    QTest::newRow("Latin letters Windows-1252 lacks")
        << QStringLiteral("\u0141ukasz Nguy\u1ec5n") << QByteArray("Lukasz Nguy\xean");
    QTest::newRow("outside the BMP is one character")
        << QStringLiteral("a\U0001F382b") << QByteArray("a?b");
    QTest::newRow("no Latin form") << QStringLiteral("\u2603") << QByteArray("?");
    QTest::newRow("decomposed accent") << QStringLiteral("Jose\u0301") << QByteArray("Jos\xe9");
    QTest::newRow("decomposed ring")
        << QStringLiteral("A\u030Angstr\u00f6m") << QByteArray("\xc5ngstr\xf6m");
    QTest::newRow("accent with no composed form") << QStringLiteral("q\u0301") << QByteArray("q");
}

void TestBirthdayRecord::windows1252()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(cp1252::fromUnicode(text), bytes);
    BirthdayRecord r;
    r.Email = text;
    // Email begins at 30 + 30 + 3 * 8 + 15 + 15 = 114. Only the text's own bytes are compared, not
    // the blanks behind them.
    QCOMPARE(r.encode().mid(114, bytes.size()), bytes);
}

void TestBirthdayRecord::everyByteRoundTrips()
{
    // Includes the five byte values that Windows-1252 leaves undefined, which must not turn into
    // question marks.
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(i);
    QCOMPARE(cp1252::fromUnicode(cp1252::toUnicode(all)), all);

    // Any 164 bytes decode and encode back to themselves (NaN payloads too).
    QByteArray record(RecordLength, '\0');
    // 37 is odd, so no value repeats within 256 steps and a byte moved to another offset would
    // show.
    for (int i = 0; i < RecordLength; ++i)
        record[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    QCOMPARE(BirthdayRecord::decode(record).encode(), record);
}

void TestBirthdayRecord::shortBufferReadsBlank()
{
    // Stands for a record cut short after three bytes: missing text reads as blanks and missing
    // numbers as 0.
    const BirthdayRecord r = BirthdayRecord::decode(QByteArray("Ann"));
    QCOMPARE(r.FirstName, QStringLiteral("Ann") + QString(27, u' '));
    QCOMPARE(r.LastName, QString(30, u' '));
    QCOMPARE(r.Day, 0.0);
    QCOMPARE(r.Year, 0.0);
    QCOMPARE(r.Email, QString(50, u' '));
}

void TestBirthdayRecord::countRule_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("count");
    // The count is the length divided by 164 and rounded down, so 327 bytes hold one record and
    // 328 hold two.
    QTest::newRow("0") << qint64(0) << 0;
    QTest::newRow("163") << qint64(163) << 0;
    QTest::newRow("164") << qint64(164) << 1;
    QTest::newRow("200") << qint64(200) << 1;
    QTest::newRow("327") << qint64(327) << 1;
    QTest::newRow("328") << qint64(328) << 2;
    QTest::newRow("492") << qint64(492) << 3;
}

void TestBirthdayRecord::countRule()
{
    QFETCH(qint64, length);
    QFETCH(int, count);
    DataFolder folder;
    folder.write("Birthday.bdy", QByteArray(length, 'x'));
    RecordStore store;
    QCOMPARE(store.OpenRecordFile("Birthday.bdy", 1, RecordLength), FileError::None);
    // Starts at -1 so that an expected 0 has to be written by CountRecords.
    qint32 counted = -1;
    QCOMPARE(store.CountRecords(1, counted), FileError::None);
    QCOMPARE(counted, count);
}

void TestBirthdayRecord::comparison()
{
    BirthdayRecord a = Person(QStringLiteral("Ann"), QStringLiteral("Lee"), 3, 4);
    BirthdayRecord b = a;
    b.FirstName = QStringLiteral("Ann   "); // trailing blanks are the same fixed-width value
    QVERIFY(a == b);
    b.FirstName = QStringLiteral("ann");
    QVERIFY(!(a == b));
    b = a;
    b.FirstName = QStringLiteral("  Ann");
    QVERIFY(!(a == b));
    b = a;
    b.Day = 3.5;
    QVERIFY(!(a == b));
    b = a;
    b.Email = QStringLiteral("x");
    QVERIFY(!(a == b));
    // Stored as the same bytes, so the same entry.
    a.LastName = QStringLiteral("Jos\u00e9");
    b = a;
    b.LastName = QStringLiteral("Jose\u0301");
    QVERIFY(a == b);
}

// The class with Q_OBJECT stands in a .cpp file, so its generated .moc has to be included after
// it.
QTEST_GUILESS_MAIN(TestBirthdayRecord)
#include "tst_birthdayrecord.moc"

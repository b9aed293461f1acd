// Import of values in other character sets and encodings, and of cards that
// hold more than natport reads: a CHARSET of any set ICU converts, the card's
// own set, --encoding for every format, base64 values, lists in N, embedded
// AGENT cards, lines over the limit, cards joined inside a line, and the
// readings of names that the data file has no form for.

#include "NatportRun.h"
#include "RecordText.h"
#include "console/ExitStatus.h"
#include "text/InputText.h"

#include <QStringEncoder>
#include <QtTest>

using namespace natport;

namespace {

// What one import left behind: the run with its status and messages, and the stored names in file
// order. An empty list means that no record was stored.
struct Imported
{
    RunResult run;
    QStringList names; // "First|Last" of each record
};

// Runs one import in a fresh folder, so rows cannot see each other's records. The format also
// serves as the extension of the input file, and the further options go after the file name.
Imported Import(const QString& format, const QByteArray& input, const QStringList& more)
{
    DataFolder folder;
    folder.write("in." + format, input);
    Imported i;
    i.run = RunNatportOn(QStringList{"import", "--format", format, "in." + format} + more);
    // A run that stores nothing may leave no data file, and the names then stay empty for the row
    // to compare.
    if (folder.exists("Birthday.bdy")) {
        for (const BirthdayRecord& r : folder.readRecords("Birthday.bdy"))
            i.names.append(r.FirstName.trimmed() + u'|' + r.LastName.trimmed());
    }
    return i;
}

QByteArray Card(const QByteArray& n, const QByteArray& more = {}, const QByteArray& version = "2.1")
{
    return "BEGIN:VCARD\r\nVERSION:" + version + "\r\n" + n + "\r\nBDAY:1970-12-20\r\n" + more +
           "END:VCARD\r\n";
}

QByteArray Encoded(QStringConverter::Encoding encoding, const QString& text)
{
    // The encoder writes no byte order mark by default, so a row that wants one puts U+FEFF at the
    // front of its text. The result is turned into bytes on return, while the encoder still
    // exists.
    QStringEncoder encoder(encoding);
    return encoder(text);
}

// Held as UTF-8 and turned into a QString by the rows that encode it as UTF-16 or UTF-32.
const QByteArray kCard = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Zo\u00eb;;;\r\nBDAY:1970-12-20\r\n"
                         "END:VCARD\r\n";

} // namespace

// Each test reads the rows of the _data slot that shares its name. The first calls the name lookup
// directly; the other three go through a whole import.
class TestNatportImportSets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void namesOfCharacterSets_data();
    void namesOfCharacterSets();
    void valuesReadInTheirSet_data();
    void valuesReadInTheirSet();
    void cardsBeyondWhatIsRead_data();
    void cardsBeyondWhatIsRead();
    void readingsOfNames_data();
    void readingsOfNames();
};

void TestNatportImportSets::namesOfCharacterSets_data()
{
    QTest::addColumn<QString>("given");
    // The exact spelling KnownEncoding must return. The comparison minds case, so "Windows-1252"
    // and "windows-1251" are both meant as written.
    QTest::addColumn<QString>("known"); // empty: no converter has the name
    QTest::addColumn<bool>("asciiCompatible");
    QTest::newRow("natport's own, loosely") << "utf8"
                                            << "UTF-8" << true;
    QTest::newRow("Windows-1252") << "CP1252"
                                  << "Windows-1252" << true;
    // Every ASCII byte has the same meaning in Windows-1252, so text that is truly US-ASCII reads
    // the same under that name.
    QTest::newRow("US-ASCII") << "us-ascii"
                              << "Windows-1252" << true;
    QTest::newRow("Mac Roman") << "x-mac-roman"
                               << "macintosh" << true;
    // The registered long name, with its colon and year, leads to the usual short one.
    QTest::newRow("ISO-8859-1 by its long name") << "ISO_8859-1:1987"
                                                 << "ISO-8859-1" << true;
    QTest::newRow("KOI8-R") << "koi8r"
                            << "KOI8-R" << true;
    QTest::newRow("ISO-8859-2") << "latin2"
                                << "ISO-8859-2" << true;
    QTest::newRow("Windows-1251") << "cp1251"
                                  << "windows-1251" << true;
    // GB2312, GBK and GB18030 must remain three names, although each later set extends the one
    // before.
    QTest::newRow("GB2312") << "GB2312"
                            << "GB2312" << true;
    QTest::newRow("GBK") << "gbk"
                         << "GBK" << true;
    QTest::newRow("GB18030") << "GB18030"
                             << "GB18030" << true;
    QTest::newRow("Big5") << "big5"
                          << "Big5" << true;
    // The flag does not promise that each ASCII byte is an ASCII character: the second byte of a
    // Shift_JIS character can be a letter, as in the pair 8E 52 used further down, where 52 is
    // "R".
    QTest::newRow("Shift_JIS") << "sjis"
                               << "Shift_JIS" << true;
    QTest::newRow("EUC-JP") << "euc-jp"
                            << "EUC-JP" << true;
    QTest::newRow("EUC-KR") << "EUC-KR"
                            << "EUC-KR" << true;
    QTest::newRow("code page 850") << "cp850"
                                   << "IBM850" << true;
    QTest::newRow("code page 437") << "IBM437"
                                   << "IBM437" << true;
    // An ASCII letter takes two bytes in UTF-16, one of them zero, so a search for ASCII bytes
    // such as line ends or separators would go wrong. UTF-32 has the same trouble with four bytes.
    QTest::newRow("UTF-16") << "UTF-16"
                            << "UTF-16" << false;
    QTest::newRow("UTF-16LE") << "utf-16le"
                              << "UTF-16LE" << false;
    QTest::newRow("UTF-32") << "UTF-32"
                            << "UTF-32" << false;
    // UTF-7 and ISO-2022-JP consist of ASCII bytes that can stand for other characters, so they do
    // not count as compatible either.
    QTest::newRow("UTF-7") << "UTF-7"
                           << "UTF-7" << false;
    QTest::newRow("ISO-2022-JP") << "iso-2022-jp"
                                 << "ISO-2022-JP" << false;
    // EBCDIC puts even the plain letters at other byte values: "A" is C1, not 41.
    QTest::newRow("EBCDIC") << "ibm-37"
                            << "IBM037" << false;
    // For a name that leads to no converter the flag in the row is never looked at.
    QTest::newRow("unknown") << "X-OWN-SET"
                             << "" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
}

void TestNatportImportSets::namesOfCharacterSets()
{
    QFETCH(QString, given);
    QFETCH(QString, known);
    QFETCH(bool, asciiCompatible);
    QCOMPARE(KnownEncoding(given), known);
    // The question is put with the name KnownEncoding returned, not with the loose one given, and
    // is skipped when there is none.
    if (!known.isEmpty())
        QCOMPARE(IsAsciiCompatible(known), asciiCompatible);
}

void TestNatportImportSets::valuesReadInTheirSet_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("input");
    // Arguments added to the import command, such as --encoding and its value.
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("message"); // said among the lines; empty: none asked for

    // Cyrillic is stored in Latin letters. The soft sign, byte D8 in the first name, becomes the
    // apostrophe of "Ol'ga".
    QTest::newRow("KOI8-R")
        << "vcf"
        << Card("N;CHARSET=KOI8-R:\xf3\xcd\xc9\xd2\xce\xcf\xd7\xc1;\xef\xcc\xd8\xc7\xc1;;;")
        << QStringList() << int(Success) << QStringList{"Ol'ga|Smirnova"} << QString();
    QTest::newRow("ISO-8859-2 in quoted-printable")
        << "vcf" << Card("N;CHARSET=ISO-8859-2;ENCODING=QUOTED-PRINTABLE:Wi=B6niewski;=A3ukasz;;;")
        << QStringList() << int(Success) << QStringList{"Lukasz|Wisniewski"} << QString();
    // A set named once on the card holds for its other values.
    QTest::newRow("the card's set")
        << "vcf"
        << Card("N:\xcf\xe5\xf2\xf0\xee\xe2;\xc8\xe2\xe0\xed;;;",
                "NOTE;CHARSET=windows-1251:\xcf\xe5\xf2\xf0\xee\xe2\r\n")
        << QStringList() << int(Success) << QStringList{"Ivan|Petrov"} << QString();
    // Each Chinese character is stored as its syllable, so the two of the first name become "Xiao
    // Long" with a space between.
    QTest::newRow("GB2312") << "vcf" << Card("N;CHARSET=GB2312:\xc0\xee;\xd0\xa1\xc1\xfa;;;")
                            << QStringList() << int(Success) << QStringList{"Xiao Long|Li"}
                            << QString();
    QTest::newRow("Big5") << "vcf" << Card("N;CHARSET=Big5:\xb3\xaf;\xac\xfc\xac\xc2;;;")
                          << QStringList() << int(Success) << QStringList{"Mei Ling|Chen"}
                          << QString();
    // Korean syllables of one name are joined, "Minjun", unlike the Chinese ones in the rows
    // before.
    QTest::newRow("EUC-KR") << "vcf" << Card("N;CHARSET=EUC-KR:\xb1\xe8;\xb9\xce\xc1\xd8;;;")
                            << QStringList() << int(Success) << QStringList{"Minjun|Gim"}
                            << QString();
    // Its bytes are ASCII, and ";" is half of a character in it.
    QTest::newRow("ISO-2022-JP")
        << "vcf" << Card("N;CHARSET=ISO-2022-JP:\x1b$B;3ED\x1b(B;\x1b$BB@O:\x1b(B;;;")
        << QStringList() << int(Success) << QStringList{"Tai Lang|Shan Tian"} << QString();
    QTest::newRow("UTF-7") << "vcf" << Card("N;CHARSET=UTF-7:+AUE-ee;Zo+AOs-;;;") << QStringList()
                           << int(Success) << QStringList{Utf8Text("Zo\u00eb|Lee")} << QString();
    // The card claims UTF-8, but its bytes are Windows-1251. The option has to win over the claim,
    // or the name would be lost.
    QTest::newRow("--encoding over CHARSET")
        << "vcf" << Card("N;CHARSET=UTF-8:\xcf\xe5\xf2\xf0\xee\xe2;\xc8\xe2\xe0\xed;;;")
        << QStringList{"--encoding", "cp1251"} << int(Success) << QStringList{"Ivan|Petrov"}
        << QString();
    // Bytes that are no character of the set named: the value is left out,
    // never stored garbled, and the exit status says so.
    QTest::newRow("not Shift_JIS")
        << "vcf" << Card("N;CHARSET=Shift_JIS:\x8eR\x93\xff;\x91\xbe\x98Y;;;", "FN:Taro Yamada\r\n")
        << QStringList() << int(SomeDamaged) << QStringList{"Taro|Yamada"}
        << Utf8Text("card 1 on line 1: its N on line 3 is not valid Shift_JIS text "
                    "(\"\u5c71\ufffd\ufffd;\u592a\u90ce;;;\"); it is left out");
    // Unlike the row before, the card has no FN to take a name from, so nothing is stored at all.
    // The message points to --encoding as the way to read the value.
    QTest::newRow("a set no converter knows")
        << "vcf" << Card("N;CHARSET=X-OWN-SET:Lee;Zo\xeb;;;") << QStringList() << int(SomeDamaged)
        << QStringList()
        << "card 1 on line 1: its N on line 3 is in the character set \"X-OWN-SET\", which "
           "natport does not know; it is left out (--encoding names the set to read it in)";
    // Nothing at the start of this input tells its encoding, so the option has to.
    QTest::newRow("UTF-16LE without a byte order mark")
        << "vcf" << Encoded(QStringConverter::Utf16LE, QString::fromUtf8(kCard))
        << QStringList{"--encoding", "UTF-16LE"} << int(Success)
        << QStringList{Utf8Text("Zo\u00eb|Lee")} << QString();
    // No option is given, so the mark alone decides. In UTF-32LE it is FF FE 00 00, which begins
    // with the UTF-16LE mark FF FE; a check for the shorter mark first would take the wrong set.
    QTest::newRow("UTF-32 with a byte order mark")
        << "vcf" << Encoded(QStringConverter::Utf32LE, u'\ufeff' + QString::fromUtf8(kCard))
        << QStringList() << int(Success) << QStringList{Utf8Text("Zo\u00eb|Lee")} << QString();
    QTest::newRow("CSV in code page 437")
        << "csv" << QByteArray("FirstName,LastName,Day,Month\r\nJ\x81rgen,M\x81ller,1,2\r\n")
        << QStringList{"--encoding", "IBM437"} << int(Success)
        << QStringList{Utf8Text("J\u00fcrgen|M\u00fcller")} << QString();
    // Commas and line ends are two bytes each here, so the text has to be decoded before it is cut
    // into cells.
    QTest::newRow("CSV in UTF-16LE without a byte order mark")
        << "csv"
        << Encoded(QStringConverter::Utf16LE,
                   QString::fromUtf8("FirstName,LastName,Day,Month\r\nZo\u00eb,Lee,1,2\r\n"))
        << QStringList{"--encoding", "utf-16le"} << int(Success)
        << QStringList{Utf8Text("Zo\u00eb|Lee")} << QString();
    // Without the set named, a byte Windows-1252 has no character for shows
    // that the cell is in another set: it is left out, never stored garbled.
    QTest::newRow("CSV in code page 850, no set named")
        << "csv" << QByteArray("FirstName,LastName,Day,Month\r\nJ\x81rgen,Lee,1,2\r\n")
        << QStringList() << int(Success) << QStringList{"|Lee"}
        << Utf8Text("line 2: column \"FirstName\" holds \"J\ufffdrgen\", which is not valid "
                    "UTF-8; it is left out");
    // The same characters as in the ISO-2022-JP card, but with the first name in front, as the
    // header says; the stored name must come out the same.
    QTest::newRow("CSV in ISO-2022-JP")
        << "csv"
        << QByteArray("FirstName,LastName,Day,Month\r\n\x1b$BB@O:\x1b(B,\x1b$B;3ED\x1b(B,1,2\r\n")
        << QStringList{"--encoding", "ISO-2022-JP"} << int(Success)
        << QStringList{"Tai Lang|Shan Tian"} << QString();
    // 8E 52 is a whole character and FF is none, so the message shows one good character and one
    // replacement. With the set named the status is SomeDamaged, where the row without a named set
    // ends in Success. The other cells of the line are still stored.
    QTest::newRow("CSV, a cell that is not Shift_JIS")
        << "csv" << QByteArray("FirstName,LastName,Day,Month\r\nTaro,\x8eR\xff,1,2\r\n")
        << QStringList{"--encoding", "Shift_JIS"} << int(SomeDamaged) << QStringList{"Taro|"}
        << Utf8Text("line 2: column \"LastName\" holds \"\u5c71\ufffd\", which is not valid "
                    "Shift_JIS; it is left out");
    // LDIF with raw bytes above 7F in its values. The birthday is spread over three attributes,
    // and "birthday" holds only the day.
    QTest::newRow("LDIF in ISO-8859-2")
        << "ldif"
        << QByteArray("dn: cn=x\ngivenName: \xa3ukasz\nsn: Wi\xb6niewski\nbirthyear: 1979\n"
                      "birthmonth: 3\nbirthday: 2\n")
        << QStringList{"--encoding", "ISO-8859-2"} << int(Success)
        << QStringList{"Lukasz|Wisniewski"} << QString();
    // The semicolons between the parts of N are inside the base64, so the value can be split only
    // after it is decoded.
    QTest::newRow("base64") << "vcf"
                            << Card("N;ENCODING=BASE64;CHARSET=UTF-8:w4ViZXJnO0xpbm7DqWE7Ozs=")
                            << QStringList() << int(Success)
                            << QStringList{Utf8Text("Linn\u00e9a|\u00c5berg")} << QString();
    // Three steps must follow in order: the fold is taken out, the base64 is decoded, and the
    // bytes are read as ISO-8859-1.
    QTest::newRow("base64 folded, then its set")
        << "vcf" << Card("N;ENCODING=b;CHARSET=ISO-8859-1:U/hyZW5z\r\n ZW47Svhybjs7Ow==", {}, "3.0")
        << QStringList() << int(Success) << QStringList{Utf8Text("J\u00f8rn|S\u00f8rensen")}
        << QString();
    // "*" is not in the base64 alphabet. Skipping it would yield a name nobody wrote, so the whole
    // N is dropped and the name comes from FN.
    QTest::newRow("base64 that is none")
        << "vcf" << Card("N;ENCODING=BASE64:w4ViZXJn*O0xpbm7DqWE7Ozs=", "FN:Ebba Berg\r\n")
        << QStringList() << int(SomeDamaged) << QStringList{"Ebba|Berg"}
        << "card 1 on line 1: its N on line 3 is not base64 as its ENCODING says; it is left out";
}

void TestNatportImportSets::valuesReadInTheirSet()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, input);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QStringList, names);
    QFETCH(QString, message);
    const Imported i = Import(format, input, options);
    const QString said = i.run.messages().join(u'\n');
    // A plain comparison of the numbers would not show why the import ended otherwise, so the
    // messages are printed on failure.
    QVERIFY2(i.run.status == status, qPrintable(said));
    QCOMPARE(i.names, names);
    // The message must match one whole line, wherever it stands. A row with an empty message does
    // not check that the run was silent.
    if (!message.isEmpty())
        QVERIFY2(i.run.messages().contains(message), qPrintable(said));
}

void TestNatportImportSets::cardsBeyondWhatIsRead_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("message");

    // A sound card put after an odd one. Its "Bo|Ek" shows that reading found the right place to
    // go on.
    const QByteArray other = Card("N:Ek;Bo;;;", {}, "3.0");
    // An unescaped comma separates several values of one part of N, and these are joined with a
    // space.
    QTest::newRow("a list in N") << Card("N:Lee;Anna,Maria;;;", {}, "3.0") << int(Success)
                                 << QStringList{"Anna Maria|Lee"} << QString();
    // The backslash makes the comma part of the name, so it is stored and nothing is split.
    QTest::newRow("a comma that is part of the name")
        << Card("N:Lee;Anna\\,Maria;;;", {}, "3.0") << int(Success) << QStringList{"Anna,Maria|Lee"}
        << QString();
    // The inner card must neither become an entry nor end the outer one: its END:VCARD is followed
    // by a TEL that still belongs to Olga's card.
    QTest::newRow("AGENT with its card on the lines after it")
        << Card("N:Outer;Olga;;;",
                "AGENT:\r\nBEGIN:VCARD\r\nVERSION:2.1\r\nN:Inner;Ida;;;\r\nBDAY:1960-01-01\r\n"
                "END:VCARD\r\nTEL;HOME:+1 555 0100\r\n") +
               other
        << int(Success) << QStringList{"Olga|Outer", "Bo|Ek"} << QString();
    // The inner card begins in the middle of a line, yet its END:VCARD still has to be counted as
    // its own, or Olga's card would end too early.
    QTest::newRow("AGENT:BEGIN:VCARD on one line")
        << Card("N:Outer;Olga;;;",
                "AGENT:BEGIN:VCARD\r\nN:Inner;Ida;;;\r\nBDAY:1960-01-01\r\nEND:VCARD\r\n") +
               other
        << int(Success) << QStringList{"Olga|Outer", "Bo|Ek"} << QString();
    // The \n here are a backslash and a letter, so the whole inner card is one line of the outer
    // card and has no END:VCARD line of its own.
    QTest::newRow("AGENT of vCard 3.0, escaped")
        << Card("N:Outer;Olga;;;", "AGENT:BEGIN:VCARD\\nFN:Ida Inner\\nEND:VCARD\\n\r\n", "3.0") +
               other
        << int(Success) << QStringList{"Olga|Outer", "Bo|Ek"} << QString();
    // 1100000 characters on a single line, above the limit of 1048576 bytes.
    const QByteArray photo = "PHOTO;ENCODING=b;TYPE=JPEG:" + QByteArray(1100000, 'A') + "\r\n";
    // The names come after the long line, so it must be passed over without losing the rest of the
    // card. A dropped photo leaves the status at Success.
    QTest::newRow("a photo over the limit")
        << "BEGIN:VCARD\r\nVERSION:3.0\r\n" + photo +
               "N:Lee;Ann;;;\r\nBDAY:1970-12-20\r\n"
               "END:VCARD\r\n"
        << int(Success) << QStringList{"Ann|Lee"}
        << "card 1 on line 1: its PHOTO on line 3 is longer than 1048576 bytes; it is left out";
    // The line before the long one is read whole.
    QTest::newRow("a photo over the limit after the names")
        << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\n" + photo +
               "BDAY:1970-12-20\r\nEND:VCARD\r\n"
        << int(Success) << QStringList{"Ann|Lee"}
        << "card 1 on line 1: its PHOTO on line 4 is longer than 1048576 bytes; it is left out";
    // Each line of this photo is short; only the unfolded value is too long, with 16000 times 74,
    // or 1184000, characters. The limit therefore has to hold across folds.
    QByteArray folded = "PHOTO;ENCODING=b;TYPE=JPEG:";
    for (int i = 0; i < 16000; ++i)
        folded += QByteArray(74, 'A') + "\r\n ";
    // The loop ends with a line break and a space, so a last piece is needed to close the value.
    // Without it the N line would begin with that space and count as part of the photo.
    folded += "AA\r\n";
    QTest::newRow("a folded photo over the limit")
        << "BEGIN:VCARD\r\nVERSION:3.0\r\n" + folded +
               "N:Lee;Ann;;;\r\nBDAY:1970-12-20\r\n"
               "END:VCARD\r\n"
        << int(Success) << QStringList{"Ann|Lee"}
        << "card 1 on line 1: its PHOTO on line 3 is longer than 1048576 bytes; it is left out";
    QByteArray many;
    for (int i = 0; i < 1200; ++i)
        many += "TEL;TYPE=HOME:+1 555 " + QByteArray::number(i) + "\r\n";
    QTest::newRow("more telephone numbers than are kept, the names after them")
        << "BEGIN:VCARD\r\nVERSION:3.0\r\n" + many +
               "N:Lee;Ann;;;\r\nBDAY:1970-12-20\r\n"
               "END:VCARD\r\n"
        << int(Success) << QStringList{"Ann|Lee"}
        << "card 1 on line 1: it holds more than 1000 names, telephone numbers and e-mail "
           "addresses; those from line 1003 on are left out";
    // Cutting the last two bytes removes the line end, so END:VCARD and the next BEGIN:VCARD share
    // a line. Both cards must be stored.
    QTest::newRow("END:VCARDBEGIN:VCARD")
        << Card("N:One;Al;;;", {}, "3.0").chopped(2) +
               Card("N:Two;Bo;;;", "TEL:+49 170 2222222\r\n", "3.0")
        << int(Success) << QStringList{"Al|One", "Bo|Two"} << QString();
    QTest::newRow("a card cut off inside a line")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nN:One;Al;;;\r\nTEL:+49 170BEGIN:VCARD\r\n"
                      "VERSION:3.0\r\nN:Two;Bo;;;\r\nBDAY:1990-02-02\r\nEND:VCARD\r\n")
        << int(SomeDamaged) << QStringList{"Bo|Two"}
        << "card 1 on line 1 skipped as damaged: it has no END:VCARD before the card of line 4";
    // A continuation line after BEGIN:VCARD does not make it another line.
    QTest::newRow("a folded line after BEGIN:VCARD")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nN:One;Al;;;\r\nBDAY:1990-01-01\r\n"
                      "AGENT:BEGIN:VCARD\r\nEND:VCARD\r\nBEGIN:VCARD\r\n folded\r\n"
                      "N:Two;Bo;;;\r\nBDAY:1990-02-02\r\nEND:VCARD\r\n") +
               other
        << int(SomeDamaged) << QStringList{"Bo|Ek"}
        << "card 1 on line 1 skipped as damaged: it has no END:VCARD before the card of line 7";
    QTest::newRow("a soft line break before the next card")
        << "BEGIN:VCARD\r\nVERSION:2.1\r\nN:One;Al;;;\r\nBDAY:1990-01-01\r\n"
           "NOTE;ENCODING=QUOTED-PRINTABLE:x=\r\n" +
               other
        << int(SomeDamaged) << QStringList{"Bo|Ek"}
        << "card 1 on line 1 skipped as damaged: it has no END:VCARD before the card of line 6";
}

void TestNatportImportSets::cardsBeyondWhatIsRead()
{
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QStringList, names);
    QFETCH(QString, message);
    // These rows are all vCards read without options, so the limits and the joins are tested with
    // the default reading.
    const Imported i = Import("vcf", input, {});
    const QString said = i.run.messages().join(u'\n');
    QVERIFY2(i.run.status == status, qPrintable(said));
    QCOMPARE(i.names, names);
    if (!message.isEmpty())
        QVERIFY2(i.run.messages().contains(message), qPrintable(said));
}

void TestNatportImportSets::readingsOfNames_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("names");
    // Lines that must be among the messages. An empty list asks for none and does not claim that
    // none were written.
    QTest::addColumn<QStringList>("messages"); // before the last line

    // Family name first, then first name. With no reading they would be stored by their Chinese
    // syllables, "Shan Tian" and "Tai Lang".
    const QByteArray yamada = "N:\u5c71\u7530;\u592a\u90ce;;;";
    // Each reading replaces one name, and each replacement is told in a message of its own, so the
    // user can see what was stored for which characters.
    QTest::newRow("both readings")
        << "vcf"
        << Card(yamada,
                "X-PHONETIC-FIRST-NAME:\u305f\u308d\u3046\r\n"
                "X-PHONETIC-LAST-NAME:\u3084\u307e\u3060\r\n",
                "3.0")
        << QStringList{"Tarou|Yamada"}
        << QStringList{Utf8Text("card 1 on line 1 (\u592a\u90ce \u5c71\u7530): the first name "
                                "\"\u592a\u90ce\" is stored as \"Tarou\", from its reading "
                                "\"\u305f\u308d\u3046\""),
                       Utf8Text("card 1 on line 1 (\u592a\u90ce \u5c71\u7530): the last name "
                                "\"\u5c71\u7530\" is stored as \"Yamada\", from its reading "
                                "\"\u3084\u307e\u3060\"")};
    // Without a reading the characters are read as they are.
    QTest::newRow("one reading")
        << "vcf" << Card(yamada, "X-PHONETIC-LAST-NAME:\u3084\u307e\u3060\r\n", "3.0")
        << QStringList{"Tai Lang|Yamada"}
        << QStringList{Utf8Text("card 1 on line 1 (\u592a\u90ce \u5c71\u7530): the first name "
                                "\"\u592a\u90ce\" holds characters the data file cannot store; it "
                                "is stored as \"Tai Lang\""),
                       Utf8Text("card 1 on line 1 (\u592a\u90ce \u5c71\u7530): the last name "
                                "\"\u5c71\u7530\" is stored as \"Yamada\", from its reading "
                                "\"\u3084\u307e\u3060\"")};
    // SORT-AS lists its values in the order of N, family name first, with a comma between them
    // inside the quotes. Taken the other way round, the names would be swapped.
    QTest::newRow("SORT-AS")
        << "vcf"
        << Card("N;SORT-AS=\"\u3084\u307e\u3060,\u305f\u308d\u3046\":\u5c71\u7530;\u592a\u90ce;;;",
                {}, "4.0")
        << QStringList{"Tarou|Yamada"} << QStringList();
    // A name the data file holds is kept, whatever its reading.
    QTest::newRow("a name the data file holds")
        << "vcf" << Card("N:M\u00fcller;Anna;;;", "X-PHONETIC-LAST-NAME:Mueller\r\n", "3.0")
        << QStringList{Utf8Text("Anna|M\u00fcller")} << QStringList();
    // These readings are in katakana and must give the same Latin letters as the hiragana ones.
    QTest::newRow("Google's phonetic columns")
        << "csv"
        << QByteArray("First Name,Last Name,Phonetic First Name,Phonetic Last Name,Birthday,"
                      "E-mail 1 - Value\r\n\u592a\u90ce,\u5c71\u7530,\u30bf\u30ed\u30a6,"
                      "\u30e4\u30de\u30c0,1980-05-05,\r\n")
        << QStringList{"Tarou|Yamada"} << QStringList();
    // The Name column is empty, so the names and their readings have to come from the separate
    // columns.
    QTest::newRow("Google's older Yomi columns")
        << "csv"
        << QByteArray("Name,Given Name,Family Name,Given Name Yomi,Family Name Yomi,Birthday,"
                      "E-mail 1 - Value\r\n,\u592a\u90ce,\u5c71\u7530,\u305f\u308d\u3046,"
                      "\u3084\u307e\u3060,1980-05-05,\r\n")
        << QStringList{"Tarou|Yamada"} << QStringList();
}

void TestNatportImportSets::readingsOfNames()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, input);
    QFETCH(QStringList, names);
    QFETCH(QStringList, messages);
    const Imported i = Import(format, input, {});
    const QString said = i.run.messages().join(u'\n');
    // Storing a name by its reading or in Latin letters is not damage, so each row must end in
    // Success.
    QVERIFY2(i.run.status == int(Success), qPrintable(said));
    QCOMPARE(i.names, names);
    for (const QString& line : messages)
        QVERIFY2(i.run.messages().contains(line), qPrintable(said));
}

QTEST_GUILESS_MAIN(TestNatportImportSets)
#include "tst_natport_import_sets.moc"

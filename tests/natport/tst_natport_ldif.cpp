// Import of LDIF address books: folded lines, base64 values, line ends of
// every kind, and records that are damaged or are no person.

#include "NatportRun.h"
#include "RecordText.h"
#include "console/ExitStatus.h"

#include <QtTest>

using namespace natport;

// Feeds small LDIF texts to natport's import command and checks what it says, how it exits and
// which records it stores. A row of records_data() holds the input, the messages and the records
// in hexadecimal; records() writes the input into a new data folder, runs the import there and
// compares the results. The rows carry no exit status, as records() works that out from the
// wording of the first message. The noLdif() pair covers input refused as a whole, after which no
// data file may exist.
class TestNatportLdif : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void records_data();
    void records();
    void noLdif_data();
    void noLdif();
};

void TestNatportLdif::records_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("expected"); // the records, as RecordsHex() gives them

    // A sound record that rows put after a faulty one, to show that reading goes on. It has no
    // blank line of its own in front, so a row must end the record before it with one.
    const QByteArray ann = "dn: cn=Ann Lee\ngivenName: Ann\nsn: Lee\nbirthyear: 1970\n"
                           "birthmonth: 12\nbirthday: 20\n";
    // The fold splits the base64 text within a group of four characters: "SsO8cm" and "dlbg=="
    // must be joined to "SsO8cmdlbg==" before decoding gives the expected first name. The version
    // block is not counted as an entry, and without a birthyear the year is stored as 0.
    QTest::newRow("CR LF, folded base64")
        << QByteArray("version: 1\r\n\r\ndn: cn=x\r\ngivenName:: SsO8cm\r\n dlbg==\r\n"
                      "sn: M\r\n \xc3\xbcller\r\nbirthmonth: 3\r\nbirthday: 15\r\n")
        << QStringList{"1 entry added to Birthday.bdy, which now holds 1"}
        << RecordsHex({Entry(Utf8Text("J\u00fcrgen"), Utf8Text("M\u00fcller"), 15, 3, 0)});
    // The line after "# a comment" begins with a blank, so it continues that comment; taken by
    // itself it would be a line that is no attribute.
    QTest::newRow("CR only, comments")
        << QByteArray("# written by hand\rdn: cn=Ann Lee\r# a comment\r  folded on\r"
                      "givenName: Ann\rsn: Lee\rbirthyear: 1970\rbirthmonth: 12\rbirthday: 20\r")
        << QStringList{"1 entry added to Birthday.bdy, which now holds 1"}
        << RecordsHex({Entry("Ann", "Lee", 20, 12, 1970)});
    // One damaged record or value spoils only itself.
    QTest::newRow("a line that is no attribute")
        << "dn: cn=Bad\ngivenName: Bad\nthis line has no colon\nbirthmonth: 1\nbirthday: 1\n\n" +
               ann
        << QStringList{"entry 1 on line 1 skipped as damaged: line 3: \"this line has no colon\" "
                       "is no attribute",
                       "1 entry added to Birthday.bdy, which now holds 1; 1 skipped"}
        << RecordsHex({Entry("Ann", "Lee", 20, 12, 1970)});
    // Bounded: what is beyond what natport keeps of an entry is left out,
    // never its names and birthday.
    QByteArray photo = "dn: cn=Big\ngivenName: Big\nphoto:: ";
    for (int i = 0; i < 1100; ++i)
        photo += QByteArray(1000, 'Q') + "\n ";
    QTest::newRow("a line longer than 1 MiB once unfolded")
        << photo + "\nbirthmonth: 1\nbirthday: 1\n\n" + ann
        << QStringList{"entry 1 on line 1: line 3: its photo is longer than 1048576 bytes; it is "
                       "left out",
                       "2 entries added to Birthday.bdy, which now holds 2"}
        << RecordsHex({Entry("Big", "", 1, 1, 0), Entry("Ann", "Lee", 20, 12, 1970)});
    QByteArray many = "dn: cn=Many\ngivenName: Many\n";
    for (int i = 0; i < 1200; ++i)
        many += "description: x\n";
    QTest::newRow("more than 1,000 lines")
        << many + "\n" + ann
        << QStringList{"entry 1 on line 1: line 1001: the entry has more than 1000 lines; those "
                       "from here on are left out, but for its names and birthday",
                       "entry 1 on line 1 (Many) skipped: it has no birthday",
                       "1 entry added to Birthday.bdy, which now holds 1; 1 skipped"}
        << RecordsHex({Entry("Ann", "Lee", 20, 12, 1970)});
    QTest::newRow("more than 1,000 lines, the birthday after them")
        << many + "sn: Lot\nmail: many@example.org\nbirthmonth: 1\nbirthday: 1\n\n" + ann
        << QStringList{"entry 1 on line 1: line 1001: the entry has more than 1000 lines; those "
                       "from here on are left out, but for its names and birthday",
                       "2 entries added to Birthday.bdy, which now holds 2"}
        << RecordsHex({Entry("Many", "Lot", 1, 1, 0), Entry("Ann", "Lee", 20, 12, 1970)});
    // Only the value is lost, not the entry, which is stored with an empty first name.
    QTest::newRow("a value that is not base64")
        << QByteArray("dn: cn=x\ngivenName:: !!!\nsn: Lee\nbirthmonth: 1\nbirthday: 2\n")
        << QStringList{"entry 1 on line 1: line 2: the givenname is not base64; it is left out",
                       "1 entry added to Birthday.bdy, which now holds 1"}
        << RecordsHex({Entry("", "Lee", 2, 1, 0)});
    // With no sn or givenName, the cn is split at its last blank, into "Ann Marie" and "Lee".
    QTest::newRow("Evolution's birthDate, cn only")
        << QByteArray("dn: uid=pas-id-1\nobjectClass: evolutionPerson\ncn: Ann Marie Lee\n"
                      "birthDate: 1970-12-20\nhomePhone: 555-1234\nmobile: 555-3333\n")
        << QStringList{"entry 1 on line 1 (Ann Marie Lee): the telephone number 555-3333 "
                       "(mobile) is left out: the home field is taken",
                       "1 entry added to Birthday.bdy, which now holds 1; 1 telephone number left "
                       "out"}
        << RecordsHex({Entry("Ann Marie", "Lee", 20, 12, 1970, "555-1234")});
    // A date that cannot exist skips the entry but does not count as damage, so records() expects
    // Success here.
    QTest::newRow("no calendar day")
        << QByteArray("dn: cn=x\ncn: Leap Less\nbirthyear: 1990\nbirthmonth: 2\nbirthday: 29\n\n" +
                      ann)
        << QStringList{"entry 1 on line 1 (Leap Less) skipped: its birthday \"29\", \"2\", "
                       "\"1990\" cannot be stored: 1990 is no leap year, so it has no 29 "
                       "February",
                       "1 entry added to Birthday.bdy, which now holds 1; 1 skipped"}
        << RecordsHex({Entry("Ann", "Lee", 20, 12, 1970)});
    // The mobile number goes into the first telephone field, as no home number claims it, and
    // telephoneNumber into the second.
    QTest::newRow("mobile when there is no home number")
        << QByteArray("dn: cn=x\ncn: Bo Ek\nbirthmonth: 7\nbirthday: 4\nmobile: 070-1\n"
                      "telephoneNumber: 08-2\npager: 3\n")
        << QStringList{"entry 1 on line 1 (Bo Ek): the telephone number 3 (pager) is left out: a "
                       "fax or pager number goes in neither telephone field",
                       "1 entry added to Birthday.bdy, which now holds 1; 1 telephone number left "
                       "out"}
        << RecordsHex({Entry("Bo", "Ek", 4, 7, 0, "070-1", "08-2")});
}

void TestNatportLdif::records()
{
    QFETCH(QByteArray, input);
    // No row may leave this empty, since first() is called on it below.
    QFETCH(QStringList, messages);
    QFETCH(QString, expected);
    DataFolder folder;
    folder.write("in.ldif", input);
    const RunResult r = RunNatportOn({"import", "--format", "ldif", "in.ldif"});
    QCOMPARE(r.messages(), messages);
    // Only a record that could not be read at all tells in the exit status.
    const bool damaged = messages.first().contains(" skipped as damaged: ");
    // A damaged entry gives SomeDamaged even though the sound one after it was added.
    QCOMPARE(r.status, int(damaged ? SomeDamaged : Success));
    QCOMPARE(RecordsHex(folder.readRecords("Birthday.bdy")), expected);
}

void TestNatportLdif::noLdif_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");
    QTest::newRow("CSV") << QByteArray("FirstName,LastName,Day,Month\r\nAnn,Lee,20,12\r\n")
                         << "in.ldif: line 1: no LDIF: it does not begin with \"dn:\" or "
                            "\"version:\"";
    QTest::newRow("a blank first")
        << QByteArray(" dn: cn=x\n") << "in.ldif: line 1: no LDIF: it begins with a blank";
}

void TestNatportLdif::noLdif()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    DataFolder folder;
    folder.write("in.ldif", input);
    const RunResult r = RunNatportOn({"import", "--format", "ldif", "in.ldif"});
    // Here nothing at all was taken from the input, which is told apart from SomeDamaged, where
    // the sound entries went in.
    QCOMPARE(r.status, int(FileFailure));
    QCOMPARE(r.messages(), QStringList({message, "nothing imported; Birthday.bdy is unchanged"}));
    QVERIFY(!folder.exists("Birthday.bdy"));
}

QTEST_GUILESS_MAIN(TestNatportLdif)
#include "tst_natport_ldif.moc"

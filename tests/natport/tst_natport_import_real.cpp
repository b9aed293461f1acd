// Import of what real address books write: khard's cards (vCard 3.0 and
// 4.0), abook's vCard conversion and python-vobject's cards, each read back
// by natport import. A test skips when its program is not installed.

#include "NatportRun.h"
#include "ProgramRunner.h"
#include "RecordText.h"
#include "console/ExitStatus.h"

#include <QDir>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>

using namespace natport;

namespace {

// Runs a program to its end; the output, or a failure for the test to name.
bool Run(const QString& program, const QStringList& arguments, const QByteArray& input,
         QByteArray& out, QString& failure)
{
    // A program that never started is told apart from one that ran and failed. The output is
    // handed over only on success, so a caller must not use it after false.
    const ProgramResult r = ProgramRunner(program, arguments).input(input).timeout(60000).run();
    if (!r.started) {
        failure = program + " does not start";
        return false;
    }
    // An unfinished run and a status other than 0 both count as failure, and the program's own
    // error text goes into the message, so the test log shows the cause.
    if (!r.ended || r.status != 0) {
        failure =
            QString("%1 %2 failed: %3").arg(program, arguments.join(' '), QString::fromUtf8(r.err));
        return false;
    }
    out = r.out;
    return true;
}

// Makes record lists comparable whatever their order: each record becomes the hex of its encoded
// bytes, and the lines are sorted. Duplicates stay, so a record stored twice still differs from
// one stored once.
QString Sorted(const QList<BirthdayRecord>& records)
{
    QStringList lines;
    for (const BirthdayRecord& r : records)
        lines.append(QString::fromLatin1(r.encode().toHex()));
    std::sort(lines.begin(), lines.end());
    return lines.join('\n');
}

// A Python that has vobject, or empty.
QString PythonWithVobject()
{
    // The system's Python comes first because a distribution package of vobject installs for it,
    // while the python3 on the PATH may be another one without the module.
    QStringList candidates{"/usr/bin/python3"};
    const QString onPath = QStandardPaths::findExecutable("python3");
    if (!onPath.isEmpty())
        candidates.append(onPath);
    // Python ends with a status other than 0 when the import fails, so Run doubles as the check
    // for the module. The first candidate that passes is used.
    for (const QString& python : candidates) {
        QByteArray out;
        QString failure;
        if (QFile::exists(python) && Run(python, {"-c", "import vobject"}, {}, out, failure))
            return python;
    }
    return {};
}

} // namespace

// Qt Test pairs khardCards with khardCards_data by name and runs it once for each row; the other
// two tests run once.
class TestNatportImportReal : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void khardCards_data();
    void khardCards();
    void abookCards();
    void vobjectCards();
};

void TestNatportImportReal::khardCards_data()
{
    QTest::addColumn<QString>("version");
    // The third contact's birthday as typed into khard, and the year its record must hold; 0 is
    // the year of a birthday that has none.
    QTest::addColumn<QString>("thirdBirthday");
    QTest::addColumn<double>("thirdYear");
    QTest::newRow("vCard 3.0") << "3.0"
                               << "1961-12-20" << 1961.0;
    // Only vCard 4.0 has a birthday without a year.
    QTest::newRow("vCard 4.0") << "4.0"
                               << "--12-20" << 0.0;
}

void TestNatportImportReal::khardCards()
{
    QFETCH(QString, version);
    QFETCH(QString, thirdBirthday);
    QFETCH(double, thirdYear);
    const QString khard = QStandardPaths::findExecutable("khard");
    if (khard.isEmpty())
        QSKIP("khard is not installed (apt-get install khard)");
    // Both the khard set-up and the import work in this folder, and Birthday.bdy is read from it
    // at the end, so it has to live through the whole test.
    DataFolder folder;
    QDir(folder.path()).mkdir("book");
    // /bin/false as editor and merge editor ends at once with a failure, so khard cannot sit
    // waiting for someone to edit.
    folder.write("khard.conf", QString("[addressbooks]\n[[book]]\npath = %1\n[general]\n"
                                       "editor = /bin/false\nmerge_editor = /bin/false\n"
                                       "[vcard]\npreferred_version = %2\n")
                                   .arg(folder.file("book"), version)
                                   .toUtf8());
    // The contacts cover letters beyond ASCII, a leap day and an additional name, which the import
    // must join to the first name as "Ann Marie".
    const QList<QByteArray> contacts = {
        Utf8Text("First name : J\u00f6rg\nLast name : M\u00fcller\nBirthday : 1970-03-15\nPhone :\n"
                 "    home : 030 1234\n    work : 030 9876\nEmail :\n    home : joerg@example.de\n")
            .toUtf8(),
        Utf8Text(
            "First name : \u0141ukasz\nLast name : \u017b\u00f3\u0142w\nBirthday : 1992-02-29\n")
            .toUtf8(),
        QString("First name : Ann\nAdditional : Marie\nLast name : Lee\nBirthday : %1\n")
            .arg(thirdBirthday)
            .toUtf8(),
    };
    // Each contact takes its own khard run, with the YAML on standard input.
    for (const QByteArray& yaml : contacts) {
        QByteArray out;
        QString failure;
        QVERIFY2(
            Run(khard, {"-c", folder.file("khard.conf"), "new", "-a", "book"}, yaml, out, failure),
            qPrintable(failure));
    }
    // khard keeps each card in a file of its own, so they are joined into one input. Their order
    // follows the file names, not the list above, which is why the records are compared sorted.
    QByteArray cards;
    for (const QString& name : QDir(folder.file("book")).entryList({"*.vcf"}, QDir::Files))
        cards += folder.read("book/" + name);
    // Proves that khard obeyed preferred_version; otherwise both rows could test the same version.
    QVERIFY(cards.contains(("VERSION:" + version).toUtf8()));
    folder.write("khard.vcf", cards);

    const RunResult r = RunNatportOn({"import", "--format", "vcf", "khard.vcf"});
    QCOMPARE(r.status, int(Success));
    QVERIFY2(r.messages().last() == "3 entries added to Birthday.bdy, which now holds 3",
             qPrintable(r.messages().join('\n')));
    QCOMPARE(Sorted(folder.readRecords("Birthday.bdy")),
             Sorted({Entry(Utf8Text("J\u00f6rg"), Utf8Text("M\u00fcller"), 15, 3, 1970, "030 1234",
                           "030 9876", "joerg@example.de"),
                     Entry("Lukasz", Utf8Text("Z\u00f3lw"), 29, 2, 1992),
                     Entry("Ann Marie", "Lee", 20, 12, thirdYear)}));
}

void TestNatportImportReal::abookCards()
{
    const QString abook = QStandardPaths::findExecutable("abook");
    if (abook.isEmpty())
        QSKIP("abook is not installed (apt-get install abook)");
    DataFolder folder;
    // abook's own address book file, converted by abook to vCard.
    folder.write("addressbook",
                 Utf8Text("[format]\nprogram=abook\nversion=0.6.1\n\n"
                          "[0]\nname=J\u00f6rg M\u00fcller\nemail=joerg@example.de,j@example.de\n"
                          "phone=030 1234\nworkphone=030 9876\nanniversary=1970-03-15\n\n"
                          "[1]\nname=Ann Lee\nanniversary=--12-20\n\n"
                          "[2]\nname=Cy Ng\n")
                     .toUtf8());
    // The outfile "-" sends the cards to standard output, where Run collects them.
    QByteArray cards;
    QString failure;
    QVERIFY2(Run(abook,
                 {"--convert", "--informat", "abook", "--infile", folder.file("addressbook"),
                  "--outformat", "vcard", "--outfile", "-"},
                 {}, cards, failure),
             qPrintable(failure));
    folder.write("abook.vcf", cards);

    const RunResult r = RunNatportOn({"import", "--format", "vcf", "abook.vcf"});
    QCOMPARE(r.status, int(Success));
    QCOMPARE(r.messages(),
             QStringList(
                 {Utf8Text("card 1 on line 1 (J\u00f6rg M\u00fcller): the e-mail address "
                           "j@example.de is not imported: the entry has one e-mail field"),
                  "card 3 on line 17 (Cy Ng) skipped: it has no birthday",
                  "2 entries added to Birthday.bdy, which now holds 2; 1 skipped; 1 e-mail address "
                  "left out"}));
    // Only the first of the two addresses is stored, and Ann's birthday without a year gets the
    // year 0.
    QCOMPARE(Sorted(folder.readRecords("Birthday.bdy")),
             Sorted({Entry(Utf8Text("J\u00f6rg"), Utf8Text("M\u00fcller"), 15, 3, 1970, "030 1234",
                           "030 9876", "joerg@example.de"),
                     Entry("Ann", "Lee", 20, 12, 0)}));
}

void TestNatportImportReal::vobjectCards()
{
    const QString python = PythonWithVobject();
    if (python.isEmpty())
        QSKIP("python3 with vobject is not installed (apt-get install python3-vobject)");
    // A 3.0 card, and a 2.1 card whose name says quoted-printable and UTF-8.
    const QByteArray script = R"(
import sys, vobject
c = vobject.vCard()
c.add('n').value = vobject.vcard.Name(family='\u015eahin', given='Ay\u015fe')
c.add('fn').value = 'Ay\u015fe \u015eahin'
c.add('bday').value = '1985-07-04'
t = c.add('tel'); t.value = '+90 212 555'; t.type_param = 'HOME'
e = c.add('email'); e.value = 'ayse@example.com'; e.type_param = 'INTERNET'
c.add('note').value = 'a long note, ' * 10
d = vobject.vCard()
d.add('version').value = '2.1'
n = d.add('n'); n.value = vobject.vcard.Name(family='M\u00fcller', given='J\u00f6rg')
n.encoding_param = 'QUOTED-PRINTABLE'; n.charset_param = 'UTF-8'
d.add('fn').value = 'J\u00f6rg M\u00fcller'
d.add('bday').value = '1970-03-15'
sys.stdout.buffer.write((c.serialize() + d.serialize()).encode('utf-8'))
)";
    QByteArray cards;
    QString failure;
    QVERIFY2(Run(python, {"-c", QString::fromUtf8(script)}, {}, cards, failure),
             qPrintable(failure));
    DataFolder folder;
    folder.write("vobject.vcf", cards);

    const RunResult r = RunNatportOn({"import", "--format", "vcf", "vobject.vcf"});
    QCOMPARE(r.status, int(Success));
    QCOMPARE(r.messages().last(), "2 entries added to Birthday.bdy, which now holds 2");
    QCOMPARE(Sorted(folder.readRecords("Birthday.bdy")),
             Sorted({Entry("Ayse", "Sahin", 4, 7, 1985, "+90 212 555", {}, "ayse@example.com"),
                     Entry(Utf8Text("J\u00f6rg"), Utf8Text("M\u00fcller"), 15, 3, 1970)}));
}

// No window system is needed, as this main makes only a QCoreApplication.
QTEST_GUILESS_MAIN(TestNatportImportReal)
#include "tst_natport_import_real.moc"

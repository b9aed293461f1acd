// natport's exports read by the programs people use them with: address books
// (khard, abook, python's vobject), calendars (khal, calcurse, python's
// icalendar) and reminder programs (remind, birthday). Each program runs with
// a home folder of its own, so it never sees the user's files; a test whose
// program is missing skips.

#include "NatportRun.h"
#include "ProgramRunner.h"
#include "console/ExitStatus.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

using namespace natport;

namespace {

// Hands natport's exports to other programs and compares what they make of them with expected
// lists. Most tests follow one path: Exported() stores the entries of PeerFixture() and returns
// the export, WriteFile() puts it where the other program looks, RunPeer() runs that program with
// its own home, and Lines() trims the output for comparison. The export date is fixed at 20
// December 2026, and the fixture's dates and ages are chosen around it. birthdayShowsTheAges()
// instead builds entries around today, and upcomingFromADate() runs natport alone.
struct PeerRun
{
    // Stays -1 when the program could not be started or did not end.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program with HOME and the XDG folders inside `home`.
PeerRun RunPeer(const QString& program, const QStringList& arguments, const QString& home,
                const QByteArray& input = {})
{
    const ProgramResult run = ProgramRunner(program, arguments).home(home).input(input).run();
    PeerRun r;
    if (!run.started || !run.ended) {
        // qFail() records the failure but does not leave the calling test, which goes on with a
        // status of -1 and empty output.
        QTest::qFail(qPrintable(run.failure()), __FILE__, __LINE__);
        return r;
    }
    r.status = run.status;
    r.out = run.out;
    r.err = run.err;
    return r;
}

// A macro and not a function because QSKIP returns from the function it stands in, which has to be
// the test itself. `name` must be a string literal, as it is joined to the text after it.
#define REQUIRE_PROGRAM(name)                                                                      \
    do {                                                                                           \
        if (QStandardPaths::findExecutable(name).isEmpty())                                        \
            QSKIP(name " is not installed (scripts/setup.sh installs it)");                        \
    } while (false)

// A python 3 that has `module`, or empty.
QString PythonWith(const QString& module)
{
    // The system's python comes first, since another one earlier on the PATH may lack the modules
    // installed for the system.
    for (const QString& candidate :
         {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        const QString path =
            candidate.startsWith(u'/') ? candidate : QStandardPaths::findExecutable(candidate);
        if (path.isEmpty() || !QFileInfo(path).isExecutable())
            continue;
        // Importing the module in a real run is the test; a python that is there but fails to
        // import it is passed over for the next candidate.
        const ProgramResult r =
            ProgramRunner(path, {"-c", "import " + module}).timeout(60000).run();
        if (r.ended && r.status == 0)
            return path;
    }
    return {};
}

// Declares the variable `python` in the calling test, so it cannot be wrapped in a do-while block
// like REQUIRE_PROGRAM and can stand only once in a scope. `module` must be a string literal.
#define REQUIRE_PYTHON(python, module)                                                             \
    const QString python = PythonWith(module);                                                     \
    if (python.isEmpty())                                                                          \
    QSKIP("python3 with the module " module " is not installed (scripts/setup.sh installs it)")

// Entries that trip readers up: no year, 29 February with and without one,
// a tab and line breaks in the names and a phone, a year of birth in the
// future, and the characters remind treats as its own.
QList<BirthdayRecord> PeerFixture()
{
    // The order matters: several programs list the entries as stored, and "upcoming" shows their
    // numbers. Seen from 20 December 2026, Ann's birthday is that day, Tab's the 21st, Bob's the
    // 22nd, Pct's the 23rd and Fut's the 24th. A year of 0 stands for none. Adding an entry
    // changes the expected lists and the counts of 7 below.
    return {
        Entry("Ann", "Lee", 20, 12, 1970, "555-1234", {}, "ann@example.org"),
        Entry("Bob", "Noyear", 22, 12, 0),
        Entry("Fay", "Leap", 29, 2, 1992),
        Entry("Gus", "Leapless", 29, 2, 0),
        Entry("Tab\there", "Line\r\nbreak", 21, 12, 1980, "55\t5"),
        Entry("Fut", "Ure", 24, 12, 2098),
        Entry("Pct", "100% [x]", 23, 12, 1990),
    };
}

// natport's export of the fixture as of 20 December 2026, written to `name`.
QByteArray Exported(const DataFolder& folder, const QStringList& options,
                    QDate today = QDate(2026, 12, 20))
{
    // Writes the records on each call, so a test can export several times from the same folder.
    folder.writeRecords("Birthday.bdy", PeerFixture());
    const RunResult r = RunNatportOn(QStringList{"export"} + options, today);
    // The failure is recorded, yet the output is still returned and the test goes on with it.
    if (r.status != Success)
        QTest::qFail(r.err.constData(), __FILE__, __LINE__);
    return r.out;
}

// A fresh home folder inside the test's folder.
QString Home(const DataFolder& folder, const QString& name = "home")
{
    const QString home = folder.file(name);
    QDir().mkpath(home + "/.config");
    return home;
}

// Makes the parent folders as needed. QVERIFY and QCOMPARE return from this helper only, so after
// a failure here the test is marked as failed but keeps running.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The lines of a program's output, trimmed, empty ones left out.
QStringList Lines(const QByteArray& out)
{
    // Trimming also removes a CR at a line's end, so output with either kind of line end compares
    // equal. Blanks and tabs inside a line stay.
    QStringList lines;
    for (const QString& line : QString::fromUtf8(out).split(u'\n')) {
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    }
    return lines;
}

} // namespace

class TestNatportPeers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void khardReadsTheCards_data();
    void khardReadsTheCards();
    void abookReadsTheCards();
    void vobjectReadsTheCards_data();
    void vobjectReadsTheCards();
    void khalReadsTheCalendar();
    void icalendarReadsTheAlarms();
    void calcurseReadsTheCalendar();
    void remindShowsTheAges_data();
    void remindShowsTheAges();
    void birthdayShowsTheAges();
    void upcomingFromADate();
};

void TestNatportPeers::khardReadsTheCards_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("uid");          // the form of the UIDs
    QTest::addColumn<QStringList>("expected"); // "name|birthday" as khard shows them
    // As khard's table shows them: its parsable form writes a day without a
    // year in the year 1900 that it keeps such days in.
    const QStringList common = {"Ann Lee|12/20/70",  "Bob Noyear|--12-22",
                                "Fay Leap|02/29/92", "Tab here Line break|12/21/80",
                                "Fut Ure|12/24/98",  "Pct 100% [x]|12/23/90"};
    // The two rows differ in the form of the UID and in Gus's day: 29 February without a year is
    // shown as "--02-29" from one format and "--0229" from the other, while Bob's day looks the
    // same in both.
    QTest::newRow("vCard 3.0") << "vcf"
                               << "^[0-9a-f]{24}-1@korvane-birthdays$"
                               << common + QStringList{"Gus Leapless|--02-29"};
    QTest::newRow("vCard 4.0") << "vcf4"
                               << "^urn:uuid:[0-9a-f-]{36}$"
                               << common + QStringList{"Gus Leapless|--0229"};
}

void TestNatportPeers::khardReadsTheCards()
{
    REQUIRE_PROGRAM("khard");
    QFETCH(QString, format);
    QFETCH(QString, uid);
    QFETCH(QStringList, expected);
    DataFolder folder;
    const QString home = Home(folder);
    const QByteArray cards = Exported(folder, {"--format", format});
    // An address book folder holds one card per file, as a CardDAV server
    // keeps them.
    const QList<QByteArray> parts = cards.split('\n');
    // Splitting at LF leaves a CR on its line, so adding the LF again restores the line as
    // exported. The empty piece after the last line end is skipped.
    QByteArray card;
    int count = 0;
    for (const QByteArray& line : parts) {
        if (line.isEmpty())
            continue;
        card += line + '\n';
        // The end of a card closes its file: the cards become 1.vcf, 2.vcf and so on, and the next
        // one starts empty.
        if (line.startsWith("END:VCARD")) {
            WriteFile(QStringLiteral("%1/book/%2.vcf").arg(home).arg(++count), card);
            card.clear();
        }
    }
    // Guards the loop: a wrong split would otherwise show up only as a puzzling list from khard.
    QCOMPARE(count, 7);
    WriteFile(home + "/.config/khard/khard.conf",
              "[addressbooks]\n[[book]]\npath = " + QFile::encodeName(home) +
                  "/book\n[general]\ndefault_action = list\n");

    const PeerRun list = RunPeer("khard", {"list", "--parsable"}, home);
    QCOMPARE(list.status, 0);
    // A card without a UID is left out with a warning; a tab once broke it.
    QVERIFY2(!list.err.contains("UID"), list.err.constData());
    const QStringList listed = Lines(list.out);
    QCOMPARE(listed.size(), 7);
    // The first column of the parsable list is the UID; the pattern is anchored at both ends, so
    // extra characters around it fail.
    const QRegularExpression uidForm(uid);
    for (const QString& line : listed)
        QVERIFY2(uidForm.match(line.section(u'\t', 0, 0)).hasMatch(), qPrintable(line));

    const PeerRun birthdays = RunPeer("khard", {"birthdays"}, home);
    QCOMPARE(birthdays.status, 0);
    QCOMPARE(birthdays.err, QByteArray());
    QStringList shown;
    const QStringList rows = Lines(birthdays.out).mid(1); // after the header
    // Columns are at least two blanks apart while names hold single ones, so "Tab here Line break"
    // stays whole and gives "Tab here Line break|12/21/80".
    for (const QString& line : rows)
        shown.append(line.split(QRegularExpression("\\s{2,}")).join(u'|'));
    // Both lists are sorted, so the order in which khard prints the rows does not matter.
    shown.sort();
    expected.sort();
    QCOMPARE(shown, expected);
}

void TestNatportPeers::abookReadsTheCards()
{
    REQUIRE_PROGRAM("abook");
    DataFolder folder;
    const QString home = Home(folder);
    WriteFile(folder.file("cards.vcf"), Exported(folder, {"--format", "vcf"}));
    // The BSD calendar form shows the day abook read each birthday as.
    const PeerRun r = RunPeer("abook",
                              {"--convert", "--informat", "vcard", "--infile",
                               folder.file("cards.vcf"), "--outformat", "bsdcal"},
                              home);
    QCOMPARE(r.status, 0);
    // The lines come in the order of the cards. The tab and the line break in the one name have to
    // arrive as blanks, or its line would be split.
    QCOMPARE(Lines(r.out),
             QStringList({"12/20\tAnniversary of Ann Lee", "12/22\tAnniversary of Bob Noyear",
                          "02/29\tAnniversary of Fay Leap", "02/29\tAnniversary of Gus Leapless",
                          "12/21\tAnniversary of Tab here Line break",
                          "12/24\tAnniversary of Fut Ure", "12/23\tAnniversary of Pct 100% [x]"}));
    // And the year where there is one.
    const PeerRun own = RunPeer("abook",
                                {"--convert", "--informat", "vcard", "--infile",
                                 folder.file("cards.vcf"), "--outformat", "abook"},
                                home);
    QCOMPARE(own.status, 0);
    const QString text = QString::fromUtf8(own.out);
    QVERIFY(text.contains("anniversary=1970-12-20\n"));
    // Name and date are matched as one piece of text, so a right date under the wrong name does
    // not pass.
    QVERIFY(text.contains("name=Bob Noyear\nanniversary=--12-22\n"));
    QVERIFY(text.contains("name=Gus Leapless\nanniversary=--02-29\n"));
}

void TestNatportPeers::vobjectReadsTheCards_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("expected"); // FN|BDAY|N's family name
    // These rows give the BDAY text as written: 3.0 has dashes, as in 1970-12-20, and 4.0 has
    // none, as in 19701220. Without a year, both begin with two dashes.
    QTest::newRow("vCard 3.0") << "vcf"
                               << QStringList{"Ann Lee|1970-12-20|Lee",
                                              "Bob Noyear|--12-22|Noyear",
                                              "Fay Leap|1992-02-29|Leap",
                                              "Gus Leapless|--02-29|Leapless",
                                              "Tab here Line break|1980-12-21|Line break",
                                              "Fut Ure|2098-12-24|Ure",
                                              "Pct 100% [x]|1990-12-23|100% [x]"};
    QTest::newRow("vCard 4.0") << "vcf4"
                               << QStringList{"Ann Lee|19701220|Lee",
                                              "Bob Noyear|--1222|Noyear",
                                              "Fay Leap|19920229|Leap",
                                              "Gus Leapless|--0229|Leapless",
                                              "Tab here Line break|19801221|Line break",
                                              "Fut Ure|20981224|Ure",
                                              "Pct 100% [x]|19901223|100% [x]"};
}

void TestNatportPeers::vobjectReadsTheCards()
{
    REQUIRE_PYTHON(python, "vobject");
    QFETCH(QString, format);
    QFETCH(QStringList, expected);
    DataFolder folder;
    const QString home = Home(folder);
    const QByteArray first = Exported(folder, {"--format", format});
    WriteFile(folder.file("cards.vcf"), first);
    // The script prints one line per card and then the size of a set of UIDs. A set drops
    // duplicates, so the final 7 shows that no two of the seven cards share one.
    const PeerRun r = RunPeer(python,
                              {"-c", R"(
import sys, vobject
uids = set()
for card in vobject.readComponents(open(sys.argv[1], encoding='utf-8').read()):
    uids.add(card.uid.value)
    print('%s|%s|%s' % (card.fn.value, card.bday.value, card.n.value.family))
print(len(uids))
)",
                               folder.file("cards.vcf")},
                              home);
    QVERIFY2(r.status == 0, r.err.constData());
    QCOMPARE(Lines(r.out), expected + QStringList{"7"});
    // The same entries give the same cards: an address book that reads the
    // file again updates its cards instead of adding them twice.
    QCOMPARE(Exported(folder, {"--format", format}), first);
}

void TestNatportPeers::khalReadsTheCalendar()
{
    REQUIRE_PROGRAM("khal");
    DataFolder folder;
    const QString home = Home(folder);
    WriteFile(folder.file("birthdays.ics"), Exported(folder, {"--format", "ics", "--alarm", "3"}));
    // The folder named in the configuration is made before khal is run.
    QDir().mkpath(home + "/calendar");
    // The date and time formats are set here so that the output and the dates given as arguments
    // do not depend on the machine's locale.
    WriteFile(home + "/.config/khal/config",
              "[calendars]\n[[birthdays]]\npath = " + QFile::encodeName(home) +
                  "/calendar\n[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\n"
                  "longdateformat = %Y-%m-%d\ndatetimeformat = %Y-%m-%d %H:%M\n"
                  "longdatetimeformat = %Y-%m-%d %H:%M\n");
    const PeerRun imported = RunPeer(
        "khal", {"import", "--batch", "-a", "birthdays", folder.file("birthdays.ics")}, home);
    QCOMPARE(imported.status, 0);
    // A year of birth in the future once made "Recurrence defined but will
    // never occur".
    QVERIFY2(!imported.out.contains("never") && !imported.err.contains("never"),
             imported.out + imported.err);

    // The range reaches to 1 March 2027 so that the entries of 29 February are in it too. 2027 is
    // no leap year, so both are expected on the 28th.
    const PeerRun list =
        RunPeer("khal",
                {"list", "--day-format", "", "--format", "{start-date}|{title}|{alarm-symbol}",
                 "2026-12-20", "2027-03-01"},
                home);
    QCOMPARE(list.status, 0);
    QStringList events = Lines(list.out);
    // The alarm sign becomes a word and the blanks go, so the spacing khal puts around the sign
    // does not matter; "Ann Lee" is compared as "AnnLee".
    for (QString& e : events)
        e.replace(QString::fromUtf8("\u23f0"), "alarm").remove(QChar(u' '));
    QCOMPARE(events,
             QStringList(
                 {"2026-12-20|Birthday:AnnLee|alarm", "2026-12-21|Birthday:TabhereLinebreak|alarm",
                  "2026-12-22|Birthday:BobNoyear|alarm", "2026-12-23|Birthday:Pct100%[x]|alarm",
                  "2026-12-24|Birthday:FutUre|alarm", "2027-02-28|Birthday:FayLeap|alarm",
                  "2027-02-28|Birthday:GusLeapless|alarm"}));
}

void TestNatportPeers::icalendarReadsTheAlarms()
{
    REQUIRE_PYTHON(python, "icalendar");
    DataFolder folder;
    const QString home = Home(folder);
    // Covers an alarm on the day itself, one a few days ahead and one more than 365 days ahead.
    for (const int days : {0, 3, 366}) {
        WriteFile(folder.file("birthdays.ics"),
                  Exported(folder, {"--format", "ics", "--alarm", QString::number(days)}));
        // An alarm before the event has a negative trigger: three days ahead is read as -3 days
        // and printed as 3. The number of alarms is printed too, so a second one would show.
        const PeerRun r = RunPeer(python,
                                  {"-c", R"(
import sys, icalendar
calendar = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
for event in calendar.walk('VEVENT'):
    alarms = event.walk('VALARM')
    print('%s|%s|%d|%s|%s' % (event['SUMMARY'], event['DTSTART'].dt.isoformat(), len(alarms),
          alarms[0]['ACTION'], -alarms[0]['TRIGGER'].dt.days))
)",
                                   folder.file("birthdays.ics")},
                                  home);
        QVERIFY2(r.status == 0, r.err.constData());
        const QString n = QString::number(days);
        // Entries without a year start in 2000, a leap year, so Gus's 29 February exists there.
        // Fut's year of birth, 2098, lies ahead, so that event starts in 2026 instead.
        QCOMPARE(Lines(r.out),
                 QStringList({"Birthday: Ann Lee|1970-12-20|1|DISPLAY|" + n,
                              "Birthday: Bob Noyear|2000-12-22|1|DISPLAY|" + n,
                              "Birthday: Fay Leap|1992-02-29|1|DISPLAY|" + n,
                              "Birthday: Gus Leapless|2000-02-29|1|DISPLAY|" + n,
                              "Birthday: Tab here Line break|1980-12-21|1|DISPLAY|" + n,
                              "Birthday: Fut Ure|2026-12-24|1|DISPLAY|" + n,
                              "Birthday: Pct 100% [x]|1990-12-23|1|DISPLAY|" + n}));
    }
}

void TestNatportPeers::calcurseReadsTheCalendar()
{
    REQUIRE_PROGRAM("calcurse");
    DataFolder folder;
    const QString home = Home(folder);
    WriteFile(folder.file("birthdays.ics"), Exported(folder, {"--format", "ics"}));
    const QString data = home + "/calcurse";
    QDir().mkpath(data);
    const PeerRun imported =
        RunPeer("calcurse", {"-D", data, "-i", folder.file("birthdays.ics")}, home);
    QCOMPARE(imported.status, 0);
    // A line break in a summary once made calcurse skip that event.
    QVERIFY2(imported.out.contains("0 skipped"), imported.out.constData());
    // Seven days from the 20th take in the five December birthdays. The doubled backslash hands
    // calcurse a backslash and an n, which it turns into the line break itself.
    const PeerRun december = RunPeer(
        "calcurse",
        {"-D", data, "-Q", "--from", "12/20/2026", "--days", "7", "--format-recur-event", "%m\\n"},
        home);
    QCOMPARE(december.status, 0);
    QCOMPARE(
        Lines(december.out),
        QStringList({"12/20/26:", "Birthday: Ann Lee", "12/21/26:", "Birthday: Tab here Line break",
                     "12/22/26:", "Birthday: Bob Noyear", "12/23/26:", "Birthday: Pct 100% [x]",
                     "12/24/26:", "Birthday: Fut Ure"}));
    const PeerRun february = RunPeer(
        "calcurse",
        {"-D", data, "-Q", "--from", "02/27/2027", "--days", "3", "--format-recur-event", "%m\\n"},
        home);
    // Of the three days from 27 February only the 28th has events, and the days without any get no
    // heading. Both entries of 29 February fall on it.
    QCOMPARE(Lines(february.out),
             QStringList({"02/28/27:", "Birthday: Fay Leap", "Birthday: Gus Leapless"}));
}

void TestNatportPeers::remindShowsTheAges_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QStringList>("expected");
    // The age is the year asked about less the year of birth: 2026 - 1970 = 56.
    QTest::newRow("on the day") << QStringList{} << "2026-12-20"
                                << QStringList{"Birthday: Ann Lee, turns 56 today"};
    QTest::newRow("no warning before the day") << QStringList{} << "2026-12-19" << QStringList{};
    // Three days from the 19th reach to the 22nd: Ann is one day off, Tab two and Bob three. Pct
    // on the 23rd is four days off and stays out. The lines follow the order of the entries, not
    // of the dates.
    QTest::newRow("warned three days before")
        << QStringList{"--warn", "3"} << "2026-12-19"
        << QStringList{"Birthday: Ann Lee, turns 56 tomorrow",
                       "Birthday: Bob Noyear in 3 days' time",
                       "Birthday: Tab here Line break, turns 46 in 2 days' time"};
    // No age for a year of birth in the future; "%" and "[" come out as they are.
    QTest::newRow("future year, remind's own characters")
        << QStringList{"--warn", "1"} << "2026-12-23"
        << QStringList{"Birthday: Fut Ure tomorrow", "Birthday: Pct 100% [x], turns 36 today"};
    // Fay's birthday moves to the 28th and the age still counts by the year, 2027 - 1992 = 35. Gus
    // has no year and so no age.
    QTest::newRow("29 February in a year without one")
        << QStringList{} << "2027-02-28"
        << QStringList{"Birthday: Fay Leap, turns 35 today", "Birthday: Gus Leapless today"};
    QTest::newRow("29 February in a leap year")
        << QStringList{} << "2028-02-29"
        << QStringList{"Birthday: Fay Leap, turns 36 today", "Birthday: Gus Leapless today"};
    // Together with the row above, this shows that a leap year does not announce these entries on
    // both days.
    QTest::newRow("not on 28 February of a leap year")
        << QStringList{} << "2028-02-28" << QStringList{};
    // The export is still made as of 20 December 2026, but the ages follow the date given to
    // remind: 2027 - 1970 = 57 and 2027 - 1980 = 47. Five days from the 17th end on the 22nd, so
    // Bob is the last one in.
    QTest::newRow("warned across the year end")
        << QStringList{"--warn", "5"} << "2027-12-17"
        << QStringList{"Birthday: Ann Lee, turns 57 in 3 days' time",
                       "Birthday: Bob Noyear in 5 days' time",
                       "Birthday: Tab here Line break, turns 47 in 4 days' time"};
}

void TestNatportPeers::remindShowsTheAges()
{
    REQUIRE_PROGRAM("remind");
    QFETCH(QStringList, options);
    QFETCH(QString, date);
    QFETCH(QStringList, expected);
    DataFolder folder;
    const QString home = Home(folder);
    WriteFile(folder.file("birthdays.rem"),
              Exported(folder, QStringList{"--format", "remind"} + options));
    // The date is an argument, so the result does not depend on the day the test runs.
    const PeerRun r = RunPeer("remind", {"-q", folder.file("birthdays.rem"), date}, home);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QByteArray());
    QStringList shown = Lines(r.out);
    // The heading is dropped when it is there, and the sentence for a day without reminders
    // becomes an empty list, so the rows need to hold nothing but reminders.
    if (!shown.isEmpty() && shown.first().startsWith("Reminders for"))
        shown.removeFirst();
    if (shown == QStringList{"No reminders."})
        shown.clear();
    QCOMPARE(shown, expected);
}

void TestNatportPeers::birthdayShowsTheAges()
{
    REQUIRE_PROGRAM("birthday");
    // birthday(1) counts from the system's date and cannot be told another:
    // the entries fall on the next days from today.
    const QDate today = QDate::currentDate();
    // Makes an entry whose birthday is `days` from today and who then turns `age`; a negative age
    // leaves the year out. The year is taken from the birthday's date, not from today's: on 30
    // December 2026, five days ahead is 4 January 2027, and an age of 40 gives 1987.
    const auto on = [&](int days, const QString& first, const QString& last, int age) {
        const QDate d = today.addDays(days);
        return Entry(first, last, d.day(), d.month(), age < 0 ? 0.0 : double(d.year() - age));
    };
    DataFolder folder;
    const QString home = Home(folder);
    // The tab and line break, the leading "#" and a year of birth 70 years ahead are the hard
    // cases. The last of them must come out without an age.
    folder.writeRecords("Birthday.bdy",
                        {on(0, "Ann", "Lee", 56), on(1, "Tab\tin", "Line\nbreak", 30),
                         on(3, "Bob", "Noyear", -1), on(5, "Cy", "Warned", 40),
                         on(2, "#1", "Fan", 20),
                         Entry("Fut", "Ure", today.day(), today.month(), today.year() + 70)});
    // Warn five days ahead, so Cy is shown even though the program's own
    // default warning is asked to be 0 days.
    const RunResult exported =
        RunNatportOn({"export", "--format", "birthdays", "--warn", "5"}, today);
    QCOMPARE(exported.status, int(Success));
    WriteFile(folder.file("birthdays"), exported.out);
    const PeerRun r = RunPeer("birthday", {"-f", folder.file("birthdays"), "-W", "0"}, home);
    QCOMPARE(r.status, 0);
    QStringList shown = Lines(r.out);
    // Sorted by character code, so the line that begins with "#" comes before those that begin
    // with letters.
    shown.sort();
    QCOMPARE(
        shown,
        QStringList({"#1 Fan is 20 years old in 2 days' time.", "Ann Lee is 56 years old today.",
                     "Bob Noyear has a birthday in 3 days' time.",
                     "Cy Warned is 40 years old in 5 days' time.", "Fut Ure has a birthday today.",
                     "Tab in Line break is 30 years old tomorrow."}));
}

void TestNatportPeers::upcomingFromADate()
{
    // --from sets the first day without a clock of the test's own: the real
    // program, run on any day, gives the same table.
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", PeerFixture());
    const RunResult r =
        RunNatportWith({"upcoming", "--from", "2027-02-27", "--days", "2", "--csv"}, SystemClock());
    QCOMPARE(r.status, int(Success));
    // Days and ages count from the --from date: the 28th is one day after the 27th, and 2027 -
    // 1992 = 35. Numbers 3 and 4 are the places of the two entries in PeerFixture(). Gus's age
    // column stays empty.
    QCOMPARE(r.text(), QString("Date,Number,FirstName,LastName,Age,Days,When\r\n"
                               "2027-02-28,3,Fay,Leap,35,1,turns 35 tomorrow\r\n"
                               "2027-02-28,4,Gus,Leapless,,1,birthday tomorrow\r\n"));
}

QTEST_GUILESS_MAIN(TestNatportPeers)
#include "tst_natport_peers.moc"

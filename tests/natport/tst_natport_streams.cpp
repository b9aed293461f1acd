// natport on data files longer than one block read: the commands pass over
// the file in streams and give what they would give with every entry held.

#include "NatportRun.h"
#include "RecordStore.h"
#include "TestDoubles.h"
#include "console/ExitStatus.h"
#include "formats/EntryUid.h"
#include "formats/ImportInput.h"
#include "text/BirthdayDates.h"
#include "text/RepeatFilter.h"
#include "text/TextForm.h"
#include "text/TextTable.h"

#include <QRegularExpression>
#include <QtTest>

#include <map>

using namespace natport;

namespace {

// More than two blocks of records.
const int Long = int(RecordStore::ReadAheadBytes / RecordLength) * 2 + 100;

// Entry i of a long file: most are different people, every 97th is Ann Lee
// again (written in other ways), every 89th repeats the entry before it,
// and a few have no calendar day or no name.
BirthdayRecord LongEntry(int i)
{
    // Tested first, so it wins over the cases below. Entry 5 is "ann", "  LEE", born 1971; entry
    // 102 is "Ann", "Lee", born 1970. As 97 is odd, the year alternates from one such entry to the
    // next.
    if (i % 97 == 5)
        return Entry(i % 2 ? "ann" : "Ann", i % 3 ? "  LEE" : "Lee", 20, 12, 1970 + i % 2);
    // Entry 88 is a copy of entry 87 (First87 Last37, 4 April 1987). The index before never meets
    // this same condition, so the recursion goes one step deep.
    if (i % 89 == 88)
        return LongEntry(i - 1);
    // 31 April exists in no year: the entry has a name but can give no calendar event.
    if (i % 101 == 50)
        return Entry(QStringLiteral("Odd%1").arg(i), "Day", 31, 4, 1980);
    if (i % 211 == 7)
        return Entry({}, {}, 1, 1, 0);
    // The index in the first name makes the person unique. Days run from 1 to 28, so they exist in
    // every month, and the years from 1900 to 2019. Entry 0 is First0 Last0, 1 January 1900.
    return Entry(QStringLiteral("First%1").arg(i), QStringLiteral("Last%1").arg(i % 50), 1 + i % 28,
                 1 + i % 12, 1900 + i % 120, QStringLiteral("555 %1").arg(i));
}

// Writes the entries as one data file and returns the same entries as a list, from which the tests
// work out what natport should give.
QList<BirthdayRecord> LongFile(DataFolder& folder)
{
    QList<BirthdayRecord> records;
    QByteArray bytes;
    for (int i = 0; i < Long; ++i) {
        records.append(LongEntry(i));
        bytes += records.last().encode();
    }
    folder.write("Birthday.bdy", bytes);
    return records;
}

// Hands out its bytes in the pieces given, as a pipe may.
class PiecesDevice final : public QIODevice
{
public:
    PiecesDevice(QByteArray bytes, QList<qint64> cuts) : m_bytes(std::move(bytes)), m_cuts(cuts)
    {
        // Unbuffered, since a buffer in QIODevice could join the pieces and hide the cuts from the
        // reader under test.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

protected:
    // Gives the bytes up to the next cut, or to the end after the last one. Fourteen bytes with a
    // cut at 6 come as 6 and then 8; after that n is 0, which marks the end.
    qint64 readData(char* data, qint64 maxSize) override
    {
        qint64 end = m_bytes.size();
        for (const qint64 cut : m_cuts) {
            // Takes the first cut beyond the current place, so the cuts must be in rising order.
            if (cut > m_at) {
                end = cut;
                break;
            }
        }
        // A caller asking for less gets less, and the rest of the piece follows on the next call;
        // a read never passes a cut.
        const qint64 n = qMin(maxSize, end - m_at);
        memcpy(data, m_bytes.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    // Offsets from the start of the input, not lengths of pieces.
    QList<qint64> m_cuts;
    qint64 m_at = 0;
};

} // namespace

class TestNatportStreams : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void repeatsAllFound_data();
    void repeatsAllFound();
    void listAsWithEveryEntryHeld();
    void upcomingAsWithEveryEntryHeld_data();
    void upcomingAsWithEveryEntryHeld();
    void calendarIdentitiesInALongFile();
    void checkFindsEveryRepeat();
    void readFailureMidway_data();
    void readFailureMidway();
    void fileChangedBetweenPasses_data();
    void fileChangedBetweenPasses();
    void fileCutWhileRead_data();
    void fileCutWhileRead();
    void importInputInPieces_data();
    void importInputInPieces();
};

void TestNatportStreams::repeatsAllFound_data()
{
    // The number of different keys, 0 to keys - 1, before any repeats are added.
    QTest::addColumn<int>("keys");
    QTest::addColumn<int>("every"); // every key k with k % every == 0 comes twice
    // The upper limit of the filter's bits as a power of two: 24 allows 16,777,216 bits, while 12
    // allows 4096, which for 20,000 keys is about five keys to a bit.
    QTest::addColumn<int>("maxBitsLog2");
    QTest::newRow("no repeats") << 5000 << 0 << 24;
    QTest::newRow("some repeats") << 5000 << 7 << 24;
    QTest::newRow("every key twice") << 5000 << 1 << 24;
    // Far more keys than bits: nearly every key shares its bit with another.
    QTest::newRow("crowded filter") << 20000 << 13 << 12;
}

void TestNatportStreams::repeatsAllFound()
{
    QFETCH(int, keys);
    QFETCH(int, every);
    QFETCH(int, maxBitsLog2);
    // The seed is fixed, so the hashes, and with them the keys that share a bit, are the same in
    // each run.
    const auto hashOf = [](int k) { return qHash(QString::number(k), size_t(1)); };
    QList<int> sequence;
    for (int k = 0; k < keys; ++k) {
        sequence.append(k);
        if (every && k % every == 0)
            sequence.append(k);
    }
    // The size given is that of the whole sequence with its repeats, not the number of different
    // keys.
    RepeatFilter filter(sequence.size(), maxBitsLog2);
    // The filter is shown the whole sequence twice, first to see() and then to count(), like two
    // passes over a file. Only after both is repeats() asked.
    for (const int k : sequence)
        filter.see(hashOf(k));
    for (const int k : sequence)
        filter.count(hashOf(k));
    for (int k = 0; k < keys; ++k) {
        // Testing `every` first avoids a division by zero in the row without repeats. The answer
        // must be exact both ways: no repeat missed, and no single key called a repeat because it
        // shares a bit.
        const bool twice = every && k % every == 0;
        QVERIFY2(filter.repeats(hashOf(k)) == twice, qPrintable(QString::number(k)));
    }
}

void TestNatportStreams::listAsWithEveryEntryHeld()
{
    DataFolder folder;
    const QList<BirthdayRecord> records = LongFile(folder);
    using A = TextTable::Align;
    TextTable table({"No", "First name", "Last name", "Day", "Month", "Year", "Home phone",
                     "Business phone", "E-mail"},
                    {A::Right, A::Left, A::Left, A::Right, A::Right, A::Right});
    QList<QStringList> rows;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const BirthdayRecord& r = records[i];
        rows.append({QString::number(i + 1), TrimmedField(r.FirstName), TrimmedField(r.LastName),
                     NumberText(r.Day), NumberText(r.Month), NumberText(r.Year),
                     TrimmedField(r.HomePhone), TrimmedField(r.BusinessPhone),
                     TrimmedField(r.Email)});
    }
    const RunResult r = RunNatportOn({"list"});
    QCOMPARE(r.status, int(Success));
    // A column's width is known only after the last row, so each row widens the table before the
    // header or a line is made. This is why list has to go through the file twice.
    for (const QStringList& row : std::as_const(rows))
        table.widen(row);
    QByteArray expected = table.headerLine();
    for (const QStringList& row : std::as_const(rows))
        expected += table.line(row);
    QCOMPARE(r.out, expected);

    const RunResult csv = RunNatportOn({"list", "--csv"});
    QCOMPARE(csv.status, int(Success));
    // Two commands must give the same bytes for the same file.
    QCOMPARE(csv.out, RunNatportOn({"export", "--format", "csv"}).out);
    // One line for each entry and one for the header.
    QCOMPARE(csv.out.count("\r\n"), Long + 1);
}

void TestNatportStreams::upcomingAsWithEveryEntryHeld_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("days");
    // Runs from 20 December 2026 to 3 January 2027, so the year changes inside the range. It takes
    // in 1 January, the birthday of the entries without a name.
    QTest::newRow("two weeks over the new year") << QDate(2026, 12, 20) << 14;
    // With 0 days the range begins and ends on 3 March, the birthday of entry 2 among others.
    QTest::newRow("today only") << QDate(2027, 3, 3) << 0;
    // Over ten years one entry comes up again and again, each time a year older.
    QTest::newRow("ten years") << QDate(2026, 12, 20) << 3660;
}

void TestNatportStreams::upcomingAsWithEveryEntryHeld()
{
    QFETCH(QDate, today);
    QFETCH(int, days);
    DataFolder folder;
    const QList<BirthdayRecord> records = LongFile(folder);
    // Worked out from the full list, it fixes both which birthdays appear and their order.
    const QList<Occurrence> expected = BirthdaysBetween(records, today, today.addDays(days));
    // Guards against a row that would pass with nothing to compare.
    QVERIFY(!expected.isEmpty());

    const RunResult r = RunNatportOn({"upcoming", "--days", QString::number(days)}, today);
    QCOMPARE(r.status, int(Success));
    const QStringList lines = r.text().split(u'\n', Qt::SkipEmptyParts);
    // The extra line is the table's header.
    QCOMPARE(lines.size(), expected.size() + 1);
    // The groups are the date, the entry number, the full name, the wording and the age. The name
    // is optional because some entries have none, and it is matched lazily so that it does not
    // swallow the wording after it.
    static const QRegularExpression row(
        QStringLiteral("^(today|tomorrow|\\S+ \\d+ \\S+ \\d+)\\s+(\\d+)\\s+(?:(.*?)\\s+)?"
                       "((?:turns (\\d+)|birthday|born) (?:today|tomorrow|in \\d+ days))"
                       "(\\s+\\(born 29 February\\))?$"));
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QRegularExpressionMatch m = row.match(lines[i + 1]);
        QVERIFY2(m.hasMatch(), qPrintable(lines[i + 1]));
        QCOMPARE(m.captured(2).toInt(), expected[i].entry);
        // Entry numbers start at 1 and the list at 0, hence the subtraction.
        QCOMPARE(m.captured(3), FullName(records[expected[i].entry - 1]));
        // An age is printed only if it is known and above 0; otherwise the line says "birthday" or
        // "born" and the age group stays empty.
        if (expected[i].age && *expected[i].age > 0)
            QCOMPARE(m.captured(5).toInt(), *expected[i].age);
        else
            QVERIFY2(m.captured(5).isEmpty(), qPrintable(lines[i + 1]));
    }
}

void TestNatportStreams::calendarIdentitiesInALongFile()
{
    DataFolder folder;
    const QList<BirthdayRecord> records = LongFile(folder);
    const RunResult r = RunNatportOn({"export", "--format", "ics"});
    QCOMPARE(r.status, int(Success));
    // Calendar lines end in CR LF. The pattern takes the CR outside the group, so it does not
    // become part of the identity.
    static const QRegularExpression uidLine(QStringLiteral("^UID:(.*)\r$"),
                                            QRegularExpression::MultilineOption);
    QStringList uids;
    for (auto it = uidLine.globalMatch(r.text()); it.hasNext();)
        uids.append(it.next().captured(1));

    // One event for every entry with a name and a calendar day, in file
    // order, each with the identity the entries held in memory get.
    const QStringList all = EntryUids(records);
    QStringList expected;
    // The identities were made from the full list and are filtered only here. An entry that gets
    // no event, such as one on 31 April, thus still had its part in the numbering.
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (CalendarBirthDay(records[i]) && !FullName(records[i]).isEmpty())
            expected.append(all[i]);
    }
    QCOMPARE(uids, expected);
    // Although the file holds the same people several times, no identity may come twice.
    QCOMPARE(QSet<QString>(uids.begin(), uids.end()).size(), uids.size());

    // Ann Lee, however written, counts up in file order.
    QStringList anns;
    for (int i = 0; i < Long; ++i) {
        // The same condition as the first case of LongEntry().
        if (i % 97 == 5)
            anns.append(all[i]);
    }
    // The first one, entry 5, must end in "-1@korvane-birthdays" and the next, entry 102, in
    // "-2@korvane-birthdays".
    for (qsizetype k = 0; k < anns.size(); ++k) {
        QVERIFY2(anns[k].endsWith(QStringLiteral("-%1@korvane-birthdays").arg(k + 1)),
                 qPrintable(anns[k]));
        // The part before the first dash is the same for all of them, though case, blanks and even
        // the birth year differ from one to the next.
        QCOMPARE(anns[k].section(u'-', 0, 0), anns[0].section(u'-', 0, 0));
    }
}

void TestNatportStreams::checkFindsEveryRepeat()
{
    DataFolder folder;
    const QList<BirthdayRecord> records = LongFile(folder);
    // The entries alike, grouped in the order of their first entry.
    std::map<QString, QList<int>> groups;
    // The map sorts by key, so the order in which the groups first appear has to be kept
    // separately.
    QStringList order;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const BirthdayRecord& r = records[i];
        // Entries without a name are alike too, but are not counted as repeats of a person.
        if (FullName(r).isEmpty())
            continue;
        // Blanks and case are levelled out, so "  LEE" and "Lee" give one key. The year is part of
        // it, so the Ann Lees of 1970 and those of 1971 form two groups.
        const QString key = QStringList{r.FirstName.simplified().toCaseFolded(),
                                        r.LastName.simplified().toCaseFolded(), PlainNumber(r.Day),
                                        PlainNumber(r.Month), PlainNumber(r.Year)}
                                .join(u'|');
        if (groups[key].isEmpty())
            order.append(key);
        groups[key].append(int(i + 1));
    }
    QStringList expected;
    for (const QString& key : order) {
        // A group of one is no repeat. The others are known by the number of their first entry,
        // for instance 88 for entries 88 and 89.
        if (groups[key].size() > 1)
            expected.append(QString::number(groups[key].first()));
    }
    // Makes sure that the long file really has several groups to find.
    QVERIFY(expected.size() > 5);

    const RunResult r = RunNatportOn({"check"});
    QCOMPARE(r.status, int(ProblemsFound));
    QStringList found;
    for (const QString& line : r.text().split(u'\n')) {
        // Takes the second word without its comma: a line opening with "Entries 88," gives "88".
        if (line.startsWith(u"Entries "))
            found.append(line.section(u' ', 1, 1).remove(u','));
    }
    QCOMPARE(found, expected);
}

void TestNatportStreams::readFailureMidway_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("list") << QStringList{"list"};
    QTest::newRow("list --csv") << QStringList{"list", "--csv"};
    QTest::newRow("upcoming") << QStringList{"upcoming"};
    QTest::newRow("check") << QStringList{"check"};
    QTest::newRow("export ics") << QStringList{"export", "--format", "ics", "-o", "out.ics"};
    QTest::newRow("export vcf") << QStringList{"export", "--format", "vcf", "-o", "out.vcf"};
    QTest::newRow("export csv") << QStringList{"export", "--format", "csv", "-o", "out.csv"};
}

void TestNatportStreams::readFailureMidway()
{
    QFETCH(QStringList, arguments);
    DataFolder folder;
    LongFile(folder);
    FaultyFileCalls calls;
    // The first block comes, the second fails.
    calls.fail(FaultyFileCalls::Op::ReadAt, FileError::None, 1);
    // The file is longer than two blocks, so the error falls amid the entries and not at the end,
    // when part of the work is already done.
    calls.fail(FaultyFileCalls::Op::ReadAt, FileError::DeviceIO);
    const FixedClock clock;
    const RunResult r = RunNatportWith(arguments, clock, calls);
    QCOMPARE(r.status, int(FileFailure));
    // The error has to be the last thing said, with no message after it that sounds like success.
    QCOMPARE(r.messages().last(), "cannot read the data file Birthday.bdy: device input/output "
                                  "error (error 57)");
    // No output file is left, half written or whole.
    if (arguments.contains("-o"))
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"Birthday.bdy"});
}

void TestNatportStreams::fileChangedBetweenPasses_data()
{
    // Commands that read the file more than once.
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("list") << QStringList{"list"};
    QTest::newRow("check") << QStringList{"check"};
    QTest::newRow("export ics") << QStringList{"export", "--format", "ics", "-o", "out.ics"};
}

void TestNatportStreams::fileChangedBetweenPasses()
{
    QFETCH(QStringList, arguments);
    DataFolder folder;
    const QList<BirthdayRecord> records = LongFile(folder);
    // The number of reads in one pass, rounded up. A block takes only whole records, so the
    // divisor is cut down to a multiple of RecordLength. With more than a hundred records to a
    // block, the file of two blocks and 100 records needs three reads.
    const int blocks =
        int((qint64(records.size()) * RecordLength + RecordStore::ReadAheadBytes - 1) /
            (RecordStore::ReadAheadBytes / RecordLength * RecordLength));
    FaultyFileCalls calls;
    // Another program saves entry 1 as the second pass begins.
    int reads = 0;
    // Only reads are counted, and the hook runs before the read, so read number blocks + 1, the
    // first of the second pass, already meets the changed bytes.
    calls.beforeCall = [&](FaultyFileCalls::Op op) {
        if (op != FaultyFileCalls::Op::ReadAt || ++reads != blocks + 1)
            return;
        // ReadWrite does not truncate: the new record overwrites the first one and the file keeps
        // its length, so its size does not give the change away.
        QFile file(folder.file("Birthday.bdy"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.write(Entry("Ann", "Lee", 20, 12, 1970).encode());
    };
    const FixedClock clock;
    const RunResult r = RunNatportWith(arguments, clock, calls);
    // Shows that a second pass took place; without it the change would never have been made.
    QVERIFY(reads > blocks);
    QCOMPARE(r.status, int(FileFailure));
    QCOMPARE(r.messages().last(),
             "the data file Birthday.bdy changed while it was read; run the command again");
    if (arguments.contains("-o"))
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"Birthday.bdy"});
}

void TestNatportStreams::fileCutWhileRead_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("upcoming --csv") << QStringList{"upcoming", "--days", "366", "--csv"};
    QTest::newRow("upcoming") << QStringList{"upcoming", "--days", "366"};
    QTest::newRow("list") << QStringList{"list"};
    QTest::newRow("list --csv") << QStringList{"list", "--csv"};
    QTest::newRow("check") << QStringList{"check"};
    QTest::newRow("export to standard output") << QStringList{"export", "--format", "csv"};
    QTest::newRow("export ics") << QStringList{"export", "--format", "ics", "-o", "out.ics"};
}

void TestNatportStreams::fileCutWhileRead()
{
    // Another program cuts the file in place after its first block was read:
    // natport stops with its message, and nothing it wrote comes from past
    // the new end (no entry made of blanks, no "day 0").
    QFETCH(QStringList, arguments);
    DataFolder folder;
    const QList<BirthdayRecord> records = LongFile(folder);
    // All entries of the first block and ten more remain. Names from index `kept` on are the ones
    // that may not appear in the output.
    const qint64 kept = RecordStore::ReadAheadBytes / RecordLength + 10; // into the second block
    FaultyFileCalls calls;
    int reads = 0;
    calls.beforeCall = [&](FaultyFileCalls::Op op) {
        // The cut comes after the first block was read and before the second read, so natport has
        // already met entries when the end moves.
        if (op == FaultyFileCalls::Op::ReadAt && ++reads == 2)
            QVERIFY(QFile::resize(folder.file("Birthday.bdy"), kept * RecordLength + 50));
    };
    const FixedClock clock;
    const RunResult r = RunNatportWith(arguments, clock, calls);
    QCOMPARE(r.status, int(FileFailure));
    QCOMPARE(r.messages().last(), "cannot read the data file Birthday.bdy: another program cut it "
                                  "short while it was read; run the command again");
    const QString out = QString::fromUtf8(r.out);
    // Bytes missing from a record and taken for blanks would show up as a day 0.
    QVERIFY(!out.contains("day 0"));
    // Every entry named in the output is one the file still holds.
    for (qint64 i = kept; i < records.size(); ++i) {
        const QString first = TrimmedField(records.at(i).FirstName);
        // Only these names belong to one place in the file; Ann Lee, for example, also stands in
        // the part that is kept. The word boundaries keep First12 from being found in First123.
        if (first.startsWith("First"))
            QVERIFY2(!out.contains(QRegularExpression("\\b" + first + "\\b")), qPrintable(first));
    }
    if (arguments.contains("-o"))
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"Birthday.bdy"});
}

void TestNatportStreams::importInputInPieces_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QList<qint64>>("cuts"); // where one read ends and the next begins
    QTest::addColumn<QStringList>("lines");  // with their ends
    // The length is given because the text holds zero bytes, and the literal is split because "A"
    // after \xfe would be read as part of the hex number. By offset: mark at 0, A at 2, the pair
    // D83D DE00 (U+1F600) at 4 and 6, CR at 8, LF at 10, B at 12.
    const QByteArray le("\xff\xfe"
                        "A\0"
                        "\x3d\xd8"
                        "\x00\xde"
                        "\r\0\n\0"
                        "B\0",
                        14);
    // The same start with the high byte first, ending in a lone LF: the pair again stands at 4 and
    // 6, so a cut at 6 parts its halves.
    const QByteArray be("\xfe\xff"
                        "\0A"
                        "\xd8\x3d"
                        "\xde\x00"
                        "\0\n",
                        10);
    // The lines are written with their ends, and the last one, B, has none.
    const QStringList emoji{QString::fromUtf8("A\U0001F600\r\n"), "B"};
    QTest::newRow("UTF-16LE, read whole") << le << QList<qint64>{} << emoji;
    QTest::newRow("UTF-16LE, a surrogate pair parted") << le << QList<qint64>{6} << emoji;
    // Cuts at 5 and 7 fall inside each half of the pair, so a single byte has to be held over to
    // the next read, twice in a row.
    QTest::newRow("UTF-16LE, a byte parted") << le << QList<qint64>{5, 7} << emoji;
    // One read ends with the CR and the next opens with the LF; together they must still be one
    // line end.
    QTest::newRow("UTF-16LE, CR LF parted") << le << QList<qint64>{10} << emoji;
    QTest::newRow("UTF-16BE, a surrogate pair parted")
        << be << QList<qint64>{6} << QStringList{QString::fromUtf8("A\U0001F600\n")};
    // FF FE is a byte order mark only at the very start. At offset 4 it opens a read but is an
    // ordinary character and has to stay in the line.
    QTest::newRow("UTF-16LE, U+FEFF opening a read")
        << QByteArray("\xff\xfe"
                      "A\0"
                      "\xff\xfe"
                      "B\0",
                      8)
        << QList<qint64>{4} << QStringList{QString::fromUtf8("A\uFEFFB")};
    // Half a pair is no character, but it is not passed over in silence.
    QTest::newRow("UTF-16LE, half a pair at the end after a CR")
        << QByteArray("\xff\xfe"
                      "A\0\r\0"
                      "\x5a\xda",
                      8)
        << QList<qint64>{} << QStringList{"A\r", "?"};
    // The reads are "a" CR, then LF alone, then "b" CR "c". A CR at the end of a read cannot be
    // judged before the next byte is seen, and a CR without LF ends a line as well.
    QTest::newRow("UTF-8, CR LF parted")
        << QByteArray("a\r\nb\rc") << QList<qint64>{2, 3} << QStringList{"a\r\n", "b\r", "c"};
}

void TestNatportStreams::importInputInPieces()
{
    QFETCH(QByteArray, input);
    QFETCH(QList<qint64>, cuts);
    QFETCH(QStringList, lines);
    PiecesDevice device(input, cuts);
    ImportInput in(device);
    QStringList got;
    QByteArray line;
    // nextLine() gives the line without its end and lineEnd() supplies that end; joined, they let
    // one comparison check both.
    while (in.nextLine(line))
        got.append(QString::fromUtf8(line + in.lineEnd()));
    // The loop also stops when reading fails, so this tells a proper end of input from an error.
    QVERIFY(!in.failed());
    QCOMPARE(got, lines);
}

QTEST_GUILESS_MAIN(TestNatportStreams)
#include "tst_natport_streams.moc"

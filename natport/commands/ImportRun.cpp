/*
 * Adds the entries of one input to the data file, or leaves the file as it was and says why.
 * RunImport() builds an EntryImport, which makes a reader for the format, prepares the new content
 * with m_writing, streams the entries through fitting and duplicate check, and commits at the end.
 * The duplicate guard has to learn the existing records before the first new entry is compared, so
 * the steps of run() cannot change places. Messages pass through say(), also those of the report
 * and the writer. HoldForImport() is the caller's step before all this.
 */
#include "commands/ImportRun.h"

#include "commands/ImportLimits.h"
#include "console/ExitStatus.h"
#include "formats/ImportDuplicates.h"
#include "formats/ImportFormats.h"
#include "formats/ImportedEntry.h"
#include "store/ImportWriting.h"
#include "text/MessageText.h"

#include <QLocale>

#include <memory>

namespace natport {
namespace {

// Just 1 takes the singular, so 0 reads as the plural.
QString Counted(qint64 n, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromLatin1(n == 1 ? one : many));
}

// One import of one input: each entry is fitted, compared and written beside
// the data file before the next is read, and the new content takes the data
// file's place only when the whole input could be read.
class EntryImport
{
public:
    // The report and the writer keep callbacks that capture this object, so it must not be copied
    // or moved. The invocation, console and source are kept as references and have to outlive it.
    EntryImport(const Invocation& invocation, Console& console, const ImportSource& source)
        : m_invocation(invocation), m_console(console), m_source(source),
          m_unchanged(QStringLiteral("nothing imported; %1 is unchanged").arg(invocation.dataFile)),
          m_report([this](const QString& line) { say(line); }),
          m_writing(console.calls(), invocation.dataFile,
                    [this](const QString& line) { say(line); })
    {
    }

    int run()
    {
        // Declared before the reader, which keeps a reference to it, and so destroyed after it.
        ImportInput input(m_source.device);
        const std::unique_ptr<EntryReader> reader = makeReader(input);
        if (!reader)
            return FileFailure;
        // Comes before reading because it fills the duplicate guard from the existing file and
        // sets up the writer that readAll() adds to.
        if (!beginWriting())
            return FileFailure;
        if (!readAll(*reader))
            return FileFailure;
        return finish();
    }

private:
    // The message line, as the input's kind of text is shown.
    void say(const QString& text)
    {
        if (!m_source.fromServer) {
            m_console.message(text);
            return;
        }
        // Split before ServerText() sees it, so the line breaks natport put in survive and the cut
        // at 2,000 characters applies to each line by itself. Empty lines are dropped.
        const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
        // A text that is empty or nothing but line breaks still gives one blank message.
        if (lines.isEmpty())
            m_console.message(QString());
        for (const QString& line : lines)
            m_console.message(ServerText(line, 2000));
    }

    // Nothing is imported: the reason, then that the data file is unchanged.
    bool refused(const QString& why)
    {
        // The half-made content is given up before the messages go out. The result is always
        // false, so a caller can return it directly.
        m_writing.abandon();
        say(why);
        say(m_unchanged);
        return false;
    }

    // The reader of the input's format, which keeps `input` and the options.
    std::unique_ptr<EntryReader> makeReader(ImportInput& input)
    {
        m_options.encoding = m_invocation.encoding;
        m_options.columns = m_invocation.columns;
        m_options.dateOrder = m_invocation.dateOrder;
        // When the input settles the encoding itself, UTF-8 takes the place of the one asked for.
        // This has to come before the reader is made from m_options.
        if (input.readAs(m_options.encoding))
            m_options.encoding = QStringLiteral("UTF-8");
        std::unique_ptr<EntryReader> reader =
            MakeImportReader(m_invocation.format, input, m_options, m_report);
        if (!reader) {
            say(QStringLiteral("%1: natport does not import \"%2\"")
                    .arg(m_source.name, m_invocation.format));
            say(m_unchanged);
        }
        return reader;
    }

    // Checks that the data file can be replaced, then starts the new content, feeding the records
    // already there to the duplicate guard on the way.
    bool beginWriting()
    {
        bool exists = false;
        if (!DataFileCanBeReplaced(
                m_console.calls(), m_invocation.dataFile,
                [this](const QString& line) { say(line); }, exists))
            return false;
        // Stays empty with --keep-duplicates, so nothing is learnt and the guard never fills.
        // Otherwise its false answer tells begin() to stop as soon as the guard is full.
        ImportWriting::Learn learn;
        if (!m_invocation.keepDuplicates)
            learn = [this](QByteArrayView record) {
                m_guard.addExisting(record);
                return !m_guard.full();
            };
        if (m_writing.begin(exists, learn))
            return true;
        // A full guard is one cause of a failed begin() and gets its message here; for other
        // causes nothing is added.
        if (m_guard.full())
            tooManyToCompare();
        return false;
    }

    // The duplicate guard has reached its bound: nothing is imported.
    void tooManyToCompare()
    {
        refused(QStringLiteral("cannot import: the data file and the input together hold more "
                               "than %1 different entries to compare for duplicates; import the "
                               "input in parts, or give --keep-duplicates")
                    .arg(QLocale(QLocale::English).toString(qlonglong(DuplicateGuard::MostKept))));
    }

    // Whether one more entry leaves the data file one that every program
    // can serve.
    bool roomForOneMore() const
    {
        // The file name is left empty because just the emptiness of the result counts. With 32,766
        // entries in the file and none added, the sum is 32,767 and passes no entry limit; one
        // more entry makes 32,768 and does.
        return ImportLimitsPassed({}, m_writing.oldCount() + m_writing.added() + 1, false)
            .isEmpty();
    }

    // The input as a stream, to its end. New entries past what a data file
    // can hold are counted, not written.
    bool readAll(EntryReader& reader)
    {
        ImportedEntry entry;
        EntryReader::Step step;
        while ((step = reader.next(entry)) == EntryReader::Step::Entry) {
            // Counts the entry in hand, duplicates included: the 1,000,000th is still taken and
            // the next one ends the import.
            if (++m_read > MostEntriesRead)
                return refused(
                    QStringLiteral("%1 holds more than %2 entries, more than one import reads; "
                                   "import it in parts")
                        .arg(m_source.name, QLocale(QLocale::English, QLocale::UnitedStates)
                                                .toString(MostEntriesRead)));
            // Fitted and encoded before the comparison, so that a new entry is compared in the
            // form the file stores, as the existing records are.
            const QByteArray record = FitImported(entry, m_report).encode();
            if (!m_invocation.keepDuplicates) {
                // A duplicate leaves here, before the room check, and so never counts towards the
                // limits.
                if (!m_guard.admit(record))
                    continue;
                // The file is already known to be too large, so a full guard need not be the
                // reason given. Counting stops, and the total so far is reported as "at least",
                // since the rest of the input is unread.
                if (m_guard.full() && m_beyond > 0) {
                    m_atLeast = true;
                    break;
                }
                if (m_guard.full()) {
                    tooManyToCompare();
                    return false;
                }
            }
            // Once one entry is past the limit, the later ones are counted too without asking
            // again. If the file holds 32,760 entries and 10 new ones come, 7 are written and 3
            // counted, and the message says 32,770, provided the entry limit is the one reached
            // first.
            if (m_beyond > 0 || !roomForOneMore()) {
                // The written content is useless from the first entry beyond the limit, so it is
                // given up once; reading goes on for the full count.
                if (m_beyond++ == 0)
                    m_writing.abandon();
                continue;
            }
            if (!m_writing.add(record))
                return false;
        }
        // Tested before the limits: an input that breaks off has no reliable total, so its error
        // is told instead.
        if (step == EntryReader::Step::Failed) {
            m_writing.abandon();
            // A reader's error may be several lines: each names the input.
            for (const QString& line : reader.error().split(u'\n'))
                say(QStringLiteral("%1: %2").arg(m_source.name, line));
            say(m_unchanged);
            return false;
        }
        // Also reached by the break above. oldCount() and added() are still read here, after the
        // writer was abandoned.
        if (m_beyond > 0) {
            for (const QString& line :
                 ImportLimitsPassed(m_invocation.dataFile,
                                    m_writing.oldCount() + m_writing.added() + m_beyond, m_atLeast))
                say(line);
            say(m_unchanged);
            return false;
        }
        return true;
    }

    // The whole input is read: the new content takes the data file's place
    // unless it adds nothing.
    int finish()
    {
        const QString& dataFile = m_invocation.dataFile;
        if (m_report.windows1252Count() > 0)
            say(Windows1252Note(m_source.name, m_report));
        // The status for an import that otherwise went well, shared by the three exits below that
        // return it.
        const int quiet =
            m_report.damagedCount() > 0 || m_report.spoiledCount() > 0 ? SomeDamaged : Success;
        // Damage alone, with nothing read and nothing skipped, is a failure. If some entries were
        // skipped, the next case answers instead.
        if (m_read == 0 && m_report.skipped() == 0 && m_report.damagedCount() > 0) {
            refused(QStringLiteral("%1: nothing in it could be read").arg(m_source.name));
            return FileFailure;
        }
        if (m_read == 0) {
            m_writing.abandon();
            say(QStringLiteral("%1 holds no entry to import; %2 is unchanged")
                    .arg(m_source.name, dataFile));
            return quiet;
        }
        if (m_guard.count().total() > 0)
            say(DuplicatesNote(m_guard.count(), dataFile, m_source.name));
        // Entries were read but all were duplicates. The data file is not replaced by a copy of
        // itself.
        if (m_writing.added() == 0) {
            m_writing.abandon();
            say(QStringLiteral("%1 holds no new entry; %2 is unchanged")
                    .arg(m_source.name, dataFile));
            return quiet;
        }
        if (m_writing.strayBytes() > 0)
            say(QStringLiteral("the %1 stray bytes after the last whole record of %2 are dropped")
                    .arg(m_writing.strayBytes())
                    .arg(dataFile));
        // Up to here the data file is untouched, and each earlier return leaves it so.
        if (!m_writing.commit())
            return FileFailure;
        say(QStringLiteral("%1 entr%2 added to %3, which now holds %4%5")
                .arg(m_writing.added())
                .arg(m_writing.added() == 1 ? QStringLiteral("y") : QStringLiteral("ies"))
                .arg(dataFile)
                .arg(m_writing.oldCount() + m_writing.added())
                .arg(passedOver()));
        // The new content is already in place, so the summary goes out first and this line
        // continues it. The status is still a failure although the entries were added.
        if (const QString why = m_writing.unsynced(); !why.isEmpty()) {
            say(QStringLiteral("but %1").arg(why));
            return FileFailure;
        }
        return quiet;
    }

    // "; 2 skipped; 1 telephone number left out": what the summary adds.
    QString passedOver() const
    {
        QString more;
        // Damaged entries count as skipped here: 2 skipped and 1 damaged give "; 3 skipped".
        const int skipped = m_report.skipped() + m_report.damagedCount();
        if (skipped > 0)
            more += QStringLiteral("; %1 skipped").arg(skipped);
        QStringList leftOut;
        if (m_report.leftOutCount() > 0)
            leftOut.append(
                Counted(m_report.leftOutCount(), "telephone number", "telephone numbers"));
        if (m_report.leftOutEmailCount() > 0)
            leftOut.append(
                Counted(m_report.leftOutEmailCount(), "e-mail address", "e-mail addresses"));
        if (!leftOut.isEmpty())
            more += QStringLiteral("; %1 left out").arg(leftOut.join(QStringLiteral(" and ")));
        return more;
    }

    const Invocation& m_invocation;
    Console& m_console;
    const ImportSource& m_source;
    const QString m_unchanged;
    ImportOptions m_options;
    ImportReport m_report;
    DuplicateGuard m_guard;
    // Declared after m_report and m_guard, so it is destroyed before them.
    ImportWriting m_writing;
    // Entries taken from the reader, duplicates included.
    qint64 m_read = 0;
    // New entries past the limits; above 0 the import can no longer succeed.
    qint64 m_beyond = 0;
    // Whether m_beyond is a lower bound because reading stopped early.
    bool m_atLeast = false;
};

} // namespace

QString DataFileInUseText(const QString& dataFile)
{
    return QStringLiteral("%1 is in use by the editor (Natdesk) or another import; nothing "
                          "imported. Close the editor and import again.")
        .arg(dataFile);
}

bool HoldForImport(DataFileHold& hold, const Invocation& invocation, Console& console)
{
    // Just AlreadyOpen stops the import; another error from take() also gives true, so true does
    // not prove that the hold was taken.
    if (hold.take(invocation.dataFile) != FileError::AlreadyOpen)
        return true;
    console.message(DataFileInUseText(invocation.dataFile));
    return false;
}

int RunImport(const Invocation& invocation, Console& console, const ImportSource& source)
{
    // The temporary lives until run() has returned, which keeps the callbacks that point to it
    // valid.
    return EntryImport(invocation, console, source).run();
}

} // namespace natport

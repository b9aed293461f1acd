#include "formats/ImportDuplicates.h"

#include "text/TextForm.h"

#include <QSet>

namespace natport {
namespace {

QString Key(const BirthdayRecord& r)
{
    return QStringList{TrimmedField(r.FirstName), TrimmedField(r.LastName), PlainNumber(r.Day),
                       PlainNumber(r.Month), PlainNumber(r.Year)}
        .join(QChar(0x1F));
}

QString Entries(int n)
{
    return n == 1 ? QStringLiteral("1 entry") : QStringLiteral("%1 entries").arg(n);
}

} // namespace

QList<BirthdayRecord> WithoutDuplicates(const QList<BirthdayRecord>& existing,
                                        const QList<BirthdayRecord>& added, DuplicateCount& count)
{
    count = DuplicateCount();
    QSet<QString> inFile;
    for (const BirthdayRecord& r : existing)
        inFile.insert(Key(r));
    QSet<QString> seen;
    QList<BirthdayRecord> kept;
    for (const BirthdayRecord& r : added) {
        const QString key = Key(r);
        if (inFile.contains(key)) {
            ++count.inFile;
        } else if (seen.contains(key)) {
            ++count.inInput;
        } else {
            seen.insert(key);
            kept.append(r);
        }
    }
    return kept;
}

QString DuplicatesNote(const DuplicateCount& count, const QString& dataFile,
                       const QString& inputName)
{
    const QString repeated =
        count.inInput == 1
            ? QStringLiteral("1 entry that repeats an earlier one of %1").arg(inputName)
            : QStringLiteral("%1 that repeat earlier ones of %2")
                  .arg(Entries(count.inInput), inputName);
    const QString inFile = QStringLiteral("%1 already in %2").arg(Entries(count.inFile), dataFile);
    QString what;
    if (count.inFile > 0 && count.inInput > 0)
        what = QStringLiteral("%1 and %2 are").arg(inFile, repeated);
    else if (count.inFile > 0)
        what = inFile + (count.inFile == 1 ? QStringLiteral(" is") : QStringLiteral(" are"));
    else
        what = repeated + (count.inInput == 1 ? QStringLiteral(" is") : QStringLiteral(" are"));
    return QStringLiteral("%1 not imported again (same names and birthday; --keep-duplicates "
                          "imports them)")
        .arg(what);
}

} // namespace natport

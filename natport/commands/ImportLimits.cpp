/*
 * Turns an entry count into the refusal lines for the limits it passes, so an empty list means
 * that the data file fits and callers can test for that alone.
 */
#include "commands/ImportLimits.h"

#include "BirthdayRecord.h"

#include <QLocale>

namespace natport {

QStringList ImportLimitsPassed(const QString& dataFile, qint64 entries, bool atLeast)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QString most = atLeast ? QStringLiteral("at least ") : QString();
    QStringList lines;
    if (entries > MostEntries)
        lines.append(
            QStringLiteral("cannot import: %1 would hold %2%3 entries, more than the "
                           "%4 a data file holds")
                .arg(dataFile, most, english.toString(entries), english.toString(MostEntries)));
    // Tested apart from the entry count, so one call can give both lines. Each limit itself still
    // fits: 32,767 entries give no first line, 32,768 do.
    const qint64 bytes = entries * RecordLength;
    if (bytes > MostDataFileBytes)
        lines.append(
            QStringLiteral("cannot import: %1 would be %2%3 bytes long, more than the "
                           "%4 (2 GB) a data file can be")
                .arg(dataFile, most, english.toString(bytes), english.toString(MostDataFileBytes)));
    return lines;
}

} // namespace natport

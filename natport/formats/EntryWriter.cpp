/*
 * Runs a writer over a whole list in memory: every preparation pass over all records first, then
 * the beginning, the entries numbered from 1, and the end.
 */
#include "formats/EntryWriter.h"

namespace natport {

QByteArray WriteEntries(EntryWriter& writer, const QList<BirthdayRecord>& records,
                        QStringList& notes)
{
    for (int pass = 0; pass < writer.preparationPasses(); ++pass) {
        for (const BirthdayRecord& r : records)
            writer.prepare(pass, r);
    }
    QByteArray out = writer.begin();
    for (qsizetype i = 0; i < records.size(); ++i)
        out += writer.entry(static_cast<qint32>(i + 1), records[i], notes);
    out += writer.end();
    return out;
}

} // namespace natport

#include "EntryWriter.h"

namespace natport {

QByteArray WriteEntries(EntryWriter& writer, const QList<BirthdayRecord>& records,
                        QStringList& notes)
{
    if (writer.needsPreparation()) {
        for (const BirthdayRecord& r : records)
            writer.prepare(r);
    }
    QByteArray out = writer.begin();
    for (qsizetype i = 0; i < records.size(); ++i)
        out += writer.entry(static_cast<qint32>(i + 1), records[i], notes);
    out += writer.end();
    return out;
}

} // namespace natport

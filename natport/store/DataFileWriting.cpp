#include "DataFileWriting.h"

#include "RecordStore.h"

#include <QCoreApplication>

namespace natport {

QString ReplacementName(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    return QStringLiteral("%1.%2.natport-%3")
        .arg(folder, name)
        .arg(QCoreApplication::applicationPid());
}

FileErrorCode ReplaceDataFile(FileCalls& calls, const QString& path,
                              const QList<BirthdayRecord>& records, QString& step)
{
    const QString temporary = ReplacementName(path);
    // A file left by an earlier run of this process number is ours to drop:
    // opening it would keep its old content.
    bool exists = false;
    if (const FileErrorCode e = calls.isOrdinaryFile(temporary, exists)) {
        step = QStringLiteral("look for %1").arg(temporary);
        return e;
    }
    if (exists) {
        if (const FileErrorCode e = calls.remove(temporary)) {
            step = QStringLiteral("remove the old %1").arg(temporary);
            return e;
        }
    }

    RecordStore store(calls);
    const qint16 number = store.AvailableFileNumber();
    if (const FileErrorCode e = store.OpenRecordFile(temporary, number, RecordLength)) {
        step = QStringLiteral("create %1").arg(temporary);
        return e;
    }
    FileErrorCode e = FileError::None;
    for (qsizetype i = 0; !e && i < records.size(); ++i) {
        e = store.WriteRecord(number, static_cast<qint32>(i + 1), records[i]);
        if (e)
            step = QStringLiteral("write %1").arg(temporary);
    }
    if (!e) {
        e = calls.sync(store.handle(number));
        if (e)
            step = QStringLiteral("sync %1").arg(temporary);
    }
    const FileErrorCode closed = store.CloseFile(number);
    if (!e && closed) {
        e = closed;
        step = QStringLiteral("close %1").arg(temporary);
    }
    if (!e) {
        e = calls.replace(temporary, path);
        if (e)
            step = QStringLiteral("rename %1 to %2").arg(temporary, path);
    }
    if (e)
        calls.remove(temporary);
    return e;
}

} // namespace natport

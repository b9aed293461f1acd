#pragma once

#include "FileCalls.h"
#include "FileReplacement.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace natport {

// Where the messages of the data file's writing go, one line each.
using WritingMessages = std::function<void(const QString&)>;

// Whether the data file `dataFile` can take an import's new content; false
// after telling why not. `exists`: whether it is there already.
bool DataFileCanBeReplaced(FileCalls& calls, const QString& dataFile, const WritingMessages& tell,
                           bool& exists);

// The new content of the data file on its way: its old records, then the
// added ones, written in blocks beside it; it takes the data file's place
// only in commit(). Every failure is told, with "nothing imported".
class ImportWriting
{
public:
    // Each old record as it is copied; false stops the copy.
    using Learn = std::function<bool(QByteArrayView record)>;

    ImportWriting(FileCalls& calls, const QString& dataFile, WritingMessages tell);

    // Starts the new file with the data file's records, which `learn` (if
    // any) is shown. False after telling the user why, or, untold, when
    // `learn` stopped the copy; the new file is abandoned either way.
    bool begin(bool exists, const Learn& learn);

    bool add(const QByteArray& record)
    {
        ++m_added;
        return put(record);
    }
    bool commit();
    void abandon() { m_replacement.abandon(); }

    // After commit(): why the change may not be on the disk yet, or empty.
    QString unsynced() const
    {
        return m_replacement.unsynced() ? m_replacement.failure().reason() : QString();
    }
    qint32 oldCount() const { return m_oldCount; }
    qint64 added() const { return m_added; }
    qint64 strayBytes() const { return m_strayBytes; }

private:
    bool copyOld(const Learn& learn);
    bool put(QByteArrayView record);
    bool failed();

    FileCalls& m_calls;
    QString m_dataFile;
    WritingMessages m_tell;
    QString m_target;
    FileReplacement m_replacement;
    QByteArray m_block;
    qint32 m_oldCount = 0;
    qint64 m_added = 0;
    qint64 m_strayBytes = 0;
};

} // namespace natport

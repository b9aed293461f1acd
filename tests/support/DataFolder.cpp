/*
 * Gives a test its own temporary folder as the process's current folder, so code that opens files
 * by bare name lands there. The constructor notes the old folder before switching, and the
 * destructor goes back to it. The helpers build their paths with file(), not from the current
 * folder.
 */
#include "DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

DataFolder::DataFolder() : m_previous(QDir::currentPath())
{
    QVERIFY(m_dir.isValid());
    QDir::setCurrent(m_dir.path());
}

DataFolder::~DataFolder()
{
    // Runs before m_dir is destroyed, so the process has left the folder by the time QTemporaryDir
    // removes it.
    QDir::setCurrent(m_previous);
}

void DataFolder::write(const QString& name, const QByteArray& bytes) const
{
    QFile f(file(name));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

void DataFolder::writeRecords(const QString& name, const QList<BirthdayRecord>& records) const
{
    QByteArray bytes;
    for (const BirthdayRecord& r : records)
        bytes += r.encode();
    write(name, bytes);
}

QByteArray DataFolder::read(const QString& name) const
{
    QFile f(file(name));
    // A file that cannot be opened reads like an empty one; exists() tells a missing one apart.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QList<BirthdayRecord> DataFolder::readRecords(const QString& name) const
{
    const QByteArray bytes = read(name);
    QList<BirthdayRecord> records;
    // A tail shorter than RecordLength is dropped: two and a half records read as two.
    for (qsizetype at = 0; at + RecordLength <= bytes.size(); at += RecordLength)
        records.append(BirthdayRecord::decode(QByteArrayView(bytes).sliced(at, RecordLength)));
    return records;
}

bool DataFolder::exists(const QString& name) const
{
    return QFileInfo::exists(file(name));
}

qint64 DataFolder::size(const QString& name) const
{
    return QFileInfo(file(name)).size();
}

BirthdayRecord Person(const QString& first, const QString& last, double day, double month,
                      double year)
{
    BirthdayRecord r;
    r.FirstName = first;
    r.LastName = last;
    r.Day = day;
    r.Month = month;
    r.Year = year;
    return r.fitted();
}

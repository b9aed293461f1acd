#pragma once

#include "BirthdayRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

// A fresh folder made the current folder for one test; the old current
// folder comes back afterwards.
class DataFolder
{
public:
    DataFolder();
    ~DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

    void write(const QString& name, const QByteArray& bytes) const;
    void writeRecords(const QString& name, const QList<BirthdayRecord>& records) const;
    QByteArray read(const QString& name) const;
    QList<BirthdayRecord> readRecords(const QString& name) const;
    bool exists(const QString& name) const;
    qint64 size(const QString& name) const;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// A record with the given names and date, other fields empty.
BirthdayRecord Person(const QString& first, const QString& last, double day, double month,
                      double year = 1970);

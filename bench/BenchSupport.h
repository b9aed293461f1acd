#pragma once

// What the benchmarks share: a full sample data file, its writing, the
// temporary folder they work in, and their timing (milliseconds, the median of
// several runs).

#include "BirthdayRecord.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

// The most records a data file holds.
constexpr int FullFileRecords = 32767;

// Entry `index` (from 0) of the sample file: names, a birth date that steps
// through the year, a telephone number and an address.
inline BirthdayRecord SampleRecord(int index)
{
    BirthdayRecord r;
    r.FirstName = QStringLiteral("First%1").arg(index);
    r.LastName = QStringLiteral("Last%1").arg(index);
    r.Day = 1 + index % 28;
    r.Month = 1 + index % 12;
    r.Year = 1900 + index % 120;
    r.HomePhone = QStringLiteral("555 %1").arg(index);
    r.Email = QStringLiteral("person%1@example.org").arg(index);
    return r;
}

// Entry `index` (from 0) of a file of random people, the same for the same
// index: given names (some with accents, some two), a family name with a
// number, a birthday with a year or without, one or two telephones and an
// address.
inline BirthdayRecord RandomPerson(int index)
{
    static const QStringList firsts{
        "Ann",  "Bob",  "C\u00e4cilie", "Dan",  "Eve",        "Fran\u00e7ois", "Greta",
        "Hans", "Ines", "J\u00fcrgen",  "Karl", "Lena",       "Maximilian",    "Nora",
        "Olaf", "Pia",  "Quentin",      "Rosa", "S\u00f8ren", "Tess"};
    static const QStringList lasts{
        "Lee",     "Marsh",  "M\u00fcller", "Ng",    "O'Brien",   "Peters", "Quinn", "Rossi",
        "Schmidt", "Tanaka", "Umar",        "Vogel", "Wei\u00df", "Xu",     "Young", "Zimmermann"};
    quint64 state = quint64(index) * 0x9e3779b97f4a7c15ULL + 0x2545f4914f6cdd1dULL;
    const auto next = [&state](quint64 range) {
        state ^= state >> 33;
        state *= 0xff51afd7ed558ccdULL;
        state ^= state >> 33;
        return state % range;
    };
    BirthdayRecord r;
    r.FirstName = firsts[qsizetype(next(20))];
    if (next(2) == 0)
        r.FirstName += u' ' + firsts[qsizetype(next(20))];
    r.LastName = lasts[qsizetype(next(16))] + u'-' + QString::number(1 + next(99999));
    r.Day = double(1 + next(28));
    r.Month = double(1 + next(12));
    r.Year = next(2) == 0 ? 0 : double(1920 + next(101));
    r.HomePhone = QStringLiteral("555 %1").arg(1000 + next(9999000));
    if (next(2) == 0)
        r.BusinessPhone = QStringLiteral("555 %1").arg(1000 + next(99000));
    r.Email = QStringLiteral("p%1@example.org").arg(index);
    return r;
}

// The bytes of a data file of `records` sample entries; `adjust` may change
// each entry before it is encoded.
inline QByteArray SampleFile(int records,
                             const std::function<void(BirthdayRecord&, int)>& adjust = {})
{
    QByteArray bytes;
    bytes.reserve(qsizetype(records) * RecordLength);
    for (int i = 0; i < records; ++i) {
        BirthdayRecord r = SampleRecord(i);
        if (adjust)
            adjust(r, i);
        bytes += r.encode();
    }
    return bytes;
}

inline void WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(name));
}

// Makes the temporary folder the current one.
inline void EnterFolder(const QTemporaryDir& dir)
{
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        qFatal("no temporary folder");
}

inline double ElapsedMs(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median time of `run` over `runs` runs, each after an untimed `prepare`.
inline double MedianMs(int runs, const std::function<void()>& prepare,
                       const std::function<void()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer t;
        t.start();
        run();
        times.push_back(ElapsedMs(t));
    }
    return Median(times);
}

} // namespace bench

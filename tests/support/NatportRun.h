/*
 * Runs a natport command in the test's own process and hands back its exit status and what it
 * wrote. The RunNatportOn() overloads build a fixed clock and pass it to RunNatportWith(), which
 * joins clock, file calls, input and seams in a Console over memory buffers. The fixture's records
 * are built by Entry() and are shared by the tests that use them, so a changed record changes what
 * those tests compare.
 */
#pragma once

// Running natport's commands inside a test: a fixed "today", the output and
// the messages caught, and a fixture of entries.

#include "BirthdayRecord.h"
#include "DataFolder.h"
#include "FixedClock.h"
#include "Natport.h"
#include "console/Console.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>

struct RunResult
{
    // Stays -1 until RunNatport() has returned a status.
    int status = -1;
    QByteArray out;
    QByteArray err;
    QStringList messages() const
    {
        // Empty lines are dropped and only a leading prefix is cut, its 9 characters being
        // "natport" with the colon and the space: "natport: no entry" becomes "no entry", while a
        // line without it is kept whole.
        QStringList lines = QString::fromUtf8(err).split(u'\n', Qt::SkipEmptyParts);
        for (QString& line : lines) {
            if (line.startsWith(u"natport: "))
                line.remove(0, 9);
        }
        return lines;
    }
    QString text() const { return QString::fromUtf8(out); }
};

// `seams`: how the server work is tuned and watched; none: the program's way.
inline RunResult RunNatportWith(const QStringList& arguments, const Clock& clock,
                                FileCalls& calls = SystemFileCalls(), const QByteArray& input = {},
                                const natport::DavSeams* seams = nullptr)
{
    QBuffer in;
    // Has to come before open(), as QBuffer ignores setData() on an open buffer.
    in.setData(input);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    natport::Console console(&in, out, err, clock, calls);
    console.setDavSeams(seams);
    RunResult r;
    r.status = natport::RunNatport(arguments, console);
    r.out = out.data();
    r.err = err.data();
    return r;
}

inline RunResult RunNatportOn(const QStringList& arguments, QDate today = QDate(2026, 12, 20))
{
    const FixedClock clock(today);
    return RunNatportWith(arguments, clock);
}

// The type of the second argument picks the overload: a QDate the one above, seams this one. They
// are passed on by address, so they have to last until the call returns.
inline RunResult RunNatportOn(const QStringList& arguments, const natport::DavSeams& seams,
                              QDate today = QDate(2026, 12, 20))
{
    const FixedClock clock(today);
    return RunNatportWith(arguments, clock, SystemFileCalls(), {}, &seams);
}

inline BirthdayRecord Entry(const QString& first, const QString& last, double day, double month,
                            double year, const QString& home = {}, const QString& business = {},
                            const QString& email = {})
{
    BirthdayRecord r = Person(first, last, day, month, year);
    r.HomePhone = home;
    r.BusinessPhone = business;
    r.Email = email;
    // Fitted last, once the phones and the email are in place, so that the step covers them too.
    return r.fitted();
}

// Entries that every format can carry whole: calendar days, years known or 0,
// text that needs quoting or escaping, characters beyond ASCII, fields
// filled to their widths.
inline QList<BirthdayRecord> RoundTripFixture()
{
    // 29 February needs a leap year, which 1992 is. The long entry has names of 30 characters,
    // phones of 15 and an email of 50, so one more character in any of them would go past the
    // widths it is meant to fill.
    return {
        Entry("Ann", "Lee", 20, 12, 1970, "555-1234", "555-9876", "ann@example.org"),
        Entry("Bob", "Marsh", 29, 2, 1992),
        Entry(QString::fromUtf8("C\u00e4cilie"), QString::fromUtf8("Gro\u00df"), 1, 1, 0, {}, {},
              "c@example.de"),
        Entry("Dora \"Dee\"", "O'Neil, Jr.", 31, 12, 2001, "+1 555, ext 9", {}, {}),
        Entry("Eve", "Semi;colon\\back", 15, 6, 1000, {}, "020 7946 0958"),
        Entry("Maximilian-Alexander-Friedrich", "Featherstonehaugh-Cholmondeley", 28, 2, 9999,
              "123456789012345", "543210987654321",
              "an.address.of.exactly.fifty.chars@example.co.uk.nz"),
        Entry(QString::fromUtf8("Zo\u00eb \u20ac"), {}, 7, 7, 0),
        Entry({}, "Solo", 3, 3, 1950),
    };
}

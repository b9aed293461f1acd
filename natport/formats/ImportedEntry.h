#pragma once

#include "BirthdayRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace natport {

// One entry read from another tool's file, before it is fitted into a record.
struct ImportedEntry
{
    QString source; // where it was read, for messages: "line 4", "card 2"
    QString firstName;
    QString lastName;
    double day = 0;
    double month = 0;
    double year = 0; // 0 when the year is not known
    QString homePhone;
    QString businessPhone;
    QString email;
};

// What a reader made of another tool's file: the entries, and notes for the
// user on what it left out or could not take as it was.
struct ImportReading
{
    QList<ImportedEntry> entries;
    QStringList notes;
    int skipped = 0; // entries left out
    // Text of the entries was read as Windows-1252 because the input is not
    // UTF-8 and names no character set of its own.
    bool readAsWindows1252 = false;

    void skip(const QString& note)
    {
        notes.append(note);
        ++skipped;
    }
};

// The record for an imported entry: blanks trimmed from each text, line breaks
// and other control characters made blanks, and each text cut to the width
// of its field. `notes` gets one line for each text that was cut and for each
// that holds characters the data file cannot store: each is stored as its
// nearest form where it has one ("ł" as "l"), and as "?" where it has none.
BirthdayRecord FitImported(const ImportedEntry& entry, QStringList& notes);

} // namespace natport

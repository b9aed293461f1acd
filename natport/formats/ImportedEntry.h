#pragma once

#include "BirthdayRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace natport {

class ImportReport;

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

// The names from one full name, as a vCard's FN gives it: the last word is
// the last name, the rest the first name.
void NameFromFullName(ImportedEntry& entry, const QString& fullName);

// Adds the entry's name to where it was read ("card 2 (Ann Lee)"), cut when
// it is long, for the messages on the entry.
void NameTheSource(ImportedEntry& entry);

// What a reader made of an input held in memory: the entries, and the lines
// it told on what it left out or could not take as it was.
struct ImportReading
{
    QList<ImportedEntry> entries;
    QStringList notes;
    int skipped = 0; // entries left out, the damaged ones included
    int damaged = 0; // cards or rows that could not be read
    int spoiled = 0; // values left out as no text in the character set named for them
    // For a reader of the whole input at once: its text was read as
    // Windows-1252, being no UTF-8.
    bool readAsWindows1252 = false;

    void skip(const QString& note)
    {
        notes.append(note);
        ++skipped;
    }
};

// The record for an imported entry, as it will be stored: blanks trimmed from
// each text, line breaks and other control characters made blanks, each
// character the data file cannot hold in its nearest form. A name longer
// than its field is cut to it; a telephone number that does not fit is
// written without blanks, dashes, dots and brackets, and left out when it
// still does not fit; an e-mail address that does not fit is left out, never
// cut. `report` gets a line for each change and each value left out.
BirthdayRecord FitImported(const ImportedEntry& entry, ImportReport& report);

// A telephone number without blanks, dashes, dots and brackets: "+33 1 42 68
// 53 00" is "+33142685300", "(030) 123-45" is "03012345"; after a country
// code a trunk prefix "(0)" goes too ("+44 (0)20 7946 0958" is "+442079460958").
QString CompactPhoneNumber(const QString& number);

} // namespace natport

#pragma once

#include <QByteArray>
#include <QString>

// One entry of the data file, 164 bytes on disk:
//   0..29 FirstName, 30..59 LastName, 60..67 Day, 68..75 Month, 76..83 Year
//   (IEEE 754 doubles, little-endian), 84..98 HomePhone, 99..113 BusinessPhone,
//   114..163 Email. Text fields are Windows-1252, blank-filled, no terminator.
struct BirthdayRecord
{
    static constexpr int FirstNameWidth = 30;
    static constexpr int LastNameWidth = 30;
    static constexpr int HomePhoneWidth = 15;
    static constexpr int BusinessPhoneWidth = 15;
    static constexpr int EmailWidth = 50;

    QString FirstName;
    QString LastName;
    double Day = 0;
    double Month = 0;
    double Year = 0;
    QString HomePhone;
    QString BusinessPhone;
    QString Email;

    // Text fields padded with blanks or cut to their widths; numbers untouched.
    BirthdayRecord fitted() const;

    // Always exactly RecordLength bytes; text fields are fitted on the way.
    QByteArray encode() const;
    // Takes the first RecordLength bytes; missing bytes read as blanks/zeros.
    static BirthdayRecord decode(QByteArrayView bytes);

    // Text fields as whole fixed-width values, numbers as numbers.
    friend bool operator==(const BirthdayRecord& a, const BirthdayRecord& b);
};

constexpr int RecordLength = 164;

// The numbers of an encoded record of RecordLength bytes, read in place
// without decoding its text.
double RecordDay(const char* record);
double RecordMonth(const char* record);
double RecordYear(const char* record);

// The RecordLength bytes that decode() takes for `bytes`: those given, then
// blanks in text fields and zeros in numbers for the missing ones.
void CompleteRecordBytes(QByteArrayView bytes, char* out);

// Text in the form the data file stores it (cp1252::nearestForm()), cut to its
// first `width` characters or filled with blanks on the right.
QString FitField(const QString& text, int width);

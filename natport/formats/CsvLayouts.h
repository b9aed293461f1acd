#pragma once

#include "text/BirthdayText.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace natport {

// What a CSV column holds for an entry.
enum class CsvField {
    None,
    Number, // natport's own entry number: known, and not read
    First,
    Middle, // joins the first name after a blank
    Last,
    FullName, // the whole name, read when first and last name are empty
    Day,
    Month,
    Year,
    Birthday, // a whole date in one text
    Home,     // a home telephone number
    Business, // a business telephone number
    Email,
    Mobile,     // a mobile number: the home field when it has no home number
    OtherPhone, // a voice number of no place: the home field when it has neither
    NotVoice,   // a fax or pager number, which fills no telephone field
    PhoneType,  // the type of telephone number `group`
    PhoneValue, // telephone number `group`, more than one parted by " ::: "
    EmailValue, // e-mail address `group`, the same
    // How the first or the last name is read ("Phonetic First Name"), for a
    // name that the data file has no form for.
    FirstReading,
    LastReading,
};

struct CsvColumn
{
    CsvField field = CsvField::None;
    int group = 0;
};

// How a header row's columns are read.
struct CsvLayout
{
    QString name;             // "natport", "Google Contacts", "Outlook", "--columns"
    QList<CsvColumn> columns; // one for each column of the header row
    bool noteUnread = false;  // say which columns are not read
    bool localeDates = false; // its dates may be in the order of the user's language
    bool exactCells = false;  // natport's own: cells read as they are, blanks included
    // Its slashed dates are always in this order ("20/12/1970" in French).
    std::optional<DateOrder> dateOrder;
};

// The --columns option: "FIELD=Header,FIELD=Header", FIELD one of
// FirstName, LastName, Day, Month, Year, Birthday, HomePhone, BusinessPhone
// and Email.
using CsvColumnMap = QList<std::pair<CsvField, QString>>;
bool ParseCsvColumnMap(const QString& text, CsvColumnMap& map, QString& error);

// The layout of a header row: a --columns map when there is one (columns it
// does not name are still read by natport's own names), else natport's own
// columns, Google Contacts', Thunderbird's, Outlook's (English, German or
// French) or a German spreadsheet's. False, with `error`, when the header is
// none of them or lacks what an entry needs (a name and a birthday).
bool FindCsvLayout(const QStringList& header, const CsvColumnMap& map, CsvLayout& layout,
                   QString& error);

} // namespace natport

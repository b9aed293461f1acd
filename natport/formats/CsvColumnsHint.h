#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace natport {

// The --columns option natport suggests for a header row it does not know.
struct CsvColumnsHint
{
    // --columns "FIELD=Header,...", or empty when the header gives nothing
    // to write one from (no column, or none whose name can be written).
    QString option;
    // The option is a template: each column the option could not tell
    // stands as "FIELD=Header", for the user to put the field in or to
    // leave out.
    bool isTemplate = false;
    // The pairs of the option that are guesses, each with its reason:
    // "HomePhone=Cellulare (a mobile number: ...)".
    QStringList guesses;
    // The columns the option leaves unread (for a template: those past its
    // first 40, and those whose names it cannot hold).
    QStringList unread;
};

// The --columns option for a header row and the rows below it (a sample:
// the values show what a column holds where its name does not). A field is
// mapped to a column only when the column's name says it, in the languages
// of the address books and spreadsheets natport knows, or its values do (all
// dates, all e-mail addresses, all telephone numbers); never to a column
// whose values say otherwise. Middle names, nicknames, display names and
// the readings of names are no first or last name; fax and pager numbers no
// telephone number; a place or a name of birth no birthday. HomePhone is
// the home number's column, else a mobile one, else one of no place (both
// said to be guesses); the e-mail column is the first that is no second or
// other address. Where no column's name says a field, the option is a
// template with every column's name.
CsvColumnsHint ColumnsHintFor(const QStringList& header, const QList<QStringList>& rows);

} // namespace natport

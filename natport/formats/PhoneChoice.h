#pragma once

#include <QList>
#include <QString>

namespace natport {

class ImportReport;
struct ImportedEntry;

// What a telephone number of another tool's entry is for, as its types or
// label say.
enum class PhoneKind {
    Home,     // HOME
    Work,     // WORK
    Mobile,   // CELL, mobile, iPhone
    Plain,    // a voice number of no place: untyped, VOICE, MAIN, OTHER
    NotVoice, // FAX, PAGER, MODEM: never in a telephone field
};

struct OfferedPhone
{
    PhoneKind kind = PhoneKind::Plain;
    QString number;
    QString label; // as the input names it, for the note when it is left out
};

// A kind from a label as address books write it: "home", "Work", "mobile",
// "Home Fax", "_$!<Mobile>!$_" (Apple's own), "pager". Plain for anything
// else.
PhoneKind PhoneKindOfLabel(const QString& label);

// Fills the two telephone fields: the home field takes the first Home
// number, else the first Mobile one, else the first Plain one; the business
// field takes the first Work number. Every other number is left out, with a
// line to `report` that names it.
void ChoosePhones(const QList<OfferedPhone>& phones, ImportedEntry& entry, ImportReport& report);

} // namespace natport

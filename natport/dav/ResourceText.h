#pragma once

#include <QByteArray>
#include <QList>

namespace natport {

// One content line of an iCalendar object or a vCard: its text as it came
// (folded, with its line break), and unfolded without the line break.
struct ContentLine
{
    QByteArray raw;
    QByteArray unfolded;
    QByteArray name() const;       // upper case, before the first ';' or ':'
    QByteArray parameters() const; // upper case, between the name and the ':'
    QByteArray value() const;      // after the first ':' outside quotes
};

// The content lines of a body, in order; bytes that end without a line break
// make the last line.
QList<ContentLine> ContentLines(const QByteArray& body);

// What identifies a body's content whatever server stored it: each
// component's lines unfolded, without DTSTAMP, REV and PRODID (which change
// on every write), names and parameters in upper case, sorted (servers
// reorder and refold properties); the components nested in the same way.
// Equal fingerprints mean the same content.
QByteArray ContentFingerprint(const QByteArray& body);

// A resource natport made and another client may have added to, updated
// with natport's new body: the properties natport manages come from `ours`,
// every other property and component of `theirs` is kept as it is, byte for
// byte. Managed in a vCard: UID, N, FN, BDAY, the first TEL of type HOME and
// of type WORK, the first EMAIL; in an event: UID, DTSTAMP, DTSTART, DTEND,
// DURATION, RRULE, SUMMARY, DESCRIPTION and TRANSP of the VEVENT without a
// RECURRENCE-ID, and natport's own VALARM: the one whose UID is
// AlarmUidFor() the event's (every other VALARM is another client's; the
// alarm of `ours`, if any, comes after them). Gives `ours` when `theirs` has not the shape to merge
// into (no VCARD, or no such VEVENT).
QByteArray MergedBody(const QByteArray& ours, const QByteArray& theirs);

} // namespace natport

/*
 * Reads a server's resource back into a BirthdayRecord and compares records as persons. A card
 * goes through the vCard import and stands on its own. An event is compared with the event natport
 * would write for `base`, and only the name or date that differs is taken over, so what an event
 * cannot hold stays as it was in `base`.
 */
#include "dav/ResourceEntry.h"

#include "dav/ResourceText.h"
#include "formats/ICalendarExport.h"
#include "formats/ImportFormats.h"
#include "formats/ImportReport.h"
#include "formats/ImportedEntry.h"
#include "text/BirthdayDates.h"
#include "text/TextForm.h"

namespace natport {
namespace {

struct EventFacts
{
    QByteArray summary;
    QByteArray start; // the DTSTART value, a date
    bool found = false;
};

// Takes the first finished VEVENT that is not an override of one occurrence. `found` tells an
// event with empty fields from no event at all.
EventFacts FactsOf(const QByteArray& body)
{
    EventFacts facts;
    bool inEvent = false;
    bool override = false;
    EventFacts current;
    for (const ContentLine& line : ContentLines(body)) {
        const QByteArray name = line.name();
        if (name == "BEGIN" && line.value().trimmed().toUpper() == "VEVENT") {
            inEvent = true;
            override = false;
            current = {};
        } else if (name == "END" && line.value().trimmed().toUpper() == "VEVENT" && inEvent) {
            inEvent = false;
            // Decided only at END, because RECURRENCE-ID may stand after SUMMARY and DTSTART.
            if (!override && !facts.found) {
                facts = current;
                facts.found = true;
            }
        } else if (inEvent && name == "RECURRENCE-ID") {
            override = true;
        } else if (inEvent && name == "SUMMARY") {
            current.summary = line.value();
        } else if (inEvent && name == "DTSTART") {
            // Eight characters are the date part: 20240305T120000Z gives 20240305, the same as a
            // plain date.
            current.start = line.value().trimmed().left(8);
        }
    }
    return facts;
}

QString Unescaped(const QByteArray& value)
{
    // An escaped line break becomes a blank, which simplified() in EventEntry() then folds into
    // its neighbours.
    QString text = QString::fromUtf8(value);
    text.replace(QStringLiteral("\\n"), QStringLiteral(" "))
        .replace(QStringLiteral("\\N"), QStringLiteral(" "))
        .replace(QStringLiteral("\\,"), QStringLiteral(","))
        .replace(QStringLiteral("\\;"), QStringLiteral(";"))
        .replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return text;
}

std::optional<BirthdayRecord> EventEntry(const QByteArray& body, const BirthdayRecord& base,
                                         QDate today)
{
    const EventFacts there = FactsOf(body);
    if (!there.found)
        return std::nullopt;
    ExportSettings settings;
    settings.today = today;
    settings.stamp = QDateTime(today, QTime(0, 0), Qt::UTC);
    QStringList notes;
    // The UID "x" and the stamp have no effect on the comparison, as FactsOf() reads neither. If
    // no event can be made from `base`, `mine` stays empty and any summary or start in the body
    // counts as changed.
    const std::optional<QByteArray> ours =
        EntryAsCalendarObject(1, base, QStringLiteral("x"), settings, notes);
    const EventFacts mine = ours ? FactsOf(*ours) : EventFacts();

    BirthdayRecord r = base;
    if (there.summary != mine.summary) {
        QString name = Unescaped(there.summary).simplified();
        const QString prefix = QStringLiteral("Birthday:");
        if (name.startsWith(prefix, Qt::CaseInsensitive))
            name = name.mid(prefix.size()).trimmed();
        const QString first = TrimmedField(base.FirstName);
        const QString last = TrimmedField(base.LastName);
        // With `base` Anna Berg, "Anna Maria Berg" ends with " Berg", so 5 characters come off and
        // the first name becomes "Anna Maria". The size test keeps the first name from becoming
        // empty.
        if (!last.isEmpty() && name.endsWith(u' ' + last) && name.size() > last.size() + 1) {
            r.FirstName = name.chopped(last.size() + 1);
        } else if (!first.isEmpty() && name.startsWith(first + u' ')) {
            // With `base` Anna Berg, "Anna Holm" still begins with "Anna ", so only the last name
            // changes, to "Holm".
            r.LastName = name.mid(first.size() + 1);
        } else {
            // Neither name is left: "Eva Maria Lind" becomes "Eva Maria" and "Lind", and a single
            // word becomes the first name with no last name.
            const qsizetype space = name.lastIndexOf(u' ');
            r.FirstName = space < 0 ? name : name.left(space);
            r.LastName = space < 0 ? QString() : name.mid(space + 1);
        }
    }
    // An unchanged start leaves day, month and year as `base` has them. A missing DTSTART differs
    // from ours and ends as an invalid date, which gives no entry.
    if (there.start != mine.start) {
        const QDate start =
            QDate::fromString(QString::fromLatin1(there.start), QStringLiteral("yyyyMMdd"));
        if (!start.isValid())
            return std::nullopt;
        r.Day = start.day();
        r.Month = start.month();
        // UnknownYearStart is the start year that stands for an unknown year, which a record keeps
        // as 0.
        r.Year = start.year() == UnknownYearStart ? 0 : start.year();
    }
    return r.fitted();
}

QString Folded(const QString& name)
{
    return TrimmedField(name).simplified().toCaseFolded();
}

} // namespace

std::optional<BirthdayRecord> EntryOfResource(const QByteArray& body, CollectionKind kind,
                                              const BirthdayRecord& base, QDate today)
{
    if (kind == CollectionKind::Calendar)
        return EventEntry(body, base, today);
    ImportReading reading;
    QString error;
    if (!ReadImport(QStringLiteral("vcf"), body, {}, reading, error))
        return std::nullopt;
    // A body with several cards gives nothing, since there is no telling which one is meant.
    if (reading.entries.size() != 1)
        return std::nullopt;
    // The report's messages are dropped here; the caller learns only whether there is an entry.
    ImportReport report([](const QString&) {});
    return FitImported(reading.entries.first(), report);
}

bool SamePerson(const BirthdayRecord& a, const BirthdayRecord& b)
{
    if (Folded(a.FirstName) != Folded(b.FirstName) || Folded(a.LastName) != Folded(b.LastName))
        return false;
    if (a.Day != b.Day || a.Month != b.Month)
        return false;
    // An unknown year fits any year, so this is no equivalence: 1980 and 1981 each match 0 but not
    // each other. Do not group entries by chaining matches.
    return a.Year == 0 || b.Year == 0 || a.Year == b.Year;
}

} // namespace natport

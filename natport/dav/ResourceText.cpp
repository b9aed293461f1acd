/*
 * Splits vCard and iCalendar bodies into content lines and builds two things on them: a
 * fingerprint that stays the same when only order or volatile properties change, and a merge of
 * natport's body into another client's. Each ContentLine holds its raw bytes, which the merge
 * copies, and its unfolded text, which serves for comparing and for finding names, parameters and
 * values. MergedBody() picks the card or the event merge; both use Find() for the component,
 * Parts() to cut it up, and Join() for what lies around it.
 */
#include "dav/ResourceText.h"

#include "formats/ICalendarExport.h"

#include <QCryptographicHash>
#include <QSet>

#include <algorithm>

namespace natport {
namespace {

// Gives what stands before the first colon outside quotes, or the whole line when there is none.
// In ATTENDEE;CN="a:b":mailto:x the colon between a and b is passed over, and the head is
// ATTENDEE;CN="a:b".
QByteArray Head(const QByteArray& unfolded)
{
    bool quoted = false;
    for (qsizetype i = 0; i < unfolded.size(); ++i) {
        const char c = unfolded[i];
        if (c == '"')
            quoted = !quoted;
        else if (c == ':' && !quoted)
            return unfolded.left(i);
    }
    return unfolded;
}

// `component` must be in upper case, as the line's value is raised to upper case before the
// comparison.
bool IsBegin(const ContentLine& line, const char* component = nullptr)
{
    if (line.name() != "BEGIN")
        return false;
    return !component || line.value().trimmed().toUpper() == component;
}

bool IsEnd(const ContentLine& line)
{
    return line.name() == "END";
}

// Left out of the fingerprint: these can change each time a body is written while the entry stays
// the same.
const QSet<QByteArray>& Volatile()
{
    static const QSet<QByteArray> names = {"DTSTAMP", "REV", "PRODID"};
    return names;
}

// The canonical text of the component that begins at `at` (or of the lines
// from `at` to the end, at the top), with `at` moved past its END.
QByteArray Canonical(const QList<ContentLine>& lines, qsizetype& at, bool top)
{
    QByteArray begin;
    if (!top)
        begin = "BEGIN:" + lines[at++].value().trimmed().toUpper() + '\n';
    QList<QByteArray> parts;
    while (at < lines.size()) {
        const ContentLine& line = lines[at];
        // An END closes the component at hand whatever name it bears. At the top there is nothing
        // to close, and a stray END is skipped further down.
        if (IsEnd(line) && !top) {
            ++at;
            break;
        }
        if (IsBegin(line)) {
            // The nested component comes back as one part, so sorting cannot mix its lines with
            // those of its parent. The call moves `at` past it.
            parts.append(Canonical(lines, at, false));
            continue;
        }
        ++at;
        if (IsEnd(line) || line.unfolded.trimmed().isEmpty() || Volatile().contains(line.name()))
            continue;
        // Name and parameters are compared without regard to case, the value as it stands:
        // tel;type=home:Ab becomes TEL;TYPE=HOME:Ab.
        parts.append(Head(line.unfolded).toUpper() + ':' + line.value() + '\n');
    }
    // Sorting makes the order of properties and components irrelevant. Repeated lines all stay, so
    // dropping one of two equal lines still changes the fingerprint.
    std::sort(parts.begin(), parts.end());
    QByteArray text = begin;
    for (const QByteArray& p : parts)
        text += p;
    if (!top)
        text += "END\n";
    return text;
}

// The types named in a line's parameters: TYPE=HOME,VOICE, TYPE="home",
// or the bare HOME of vCard 2.1.
bool HasType(const ContentLine& line, const QByteArray& type)
{
    // parameters() is in upper case already, so `type` must be too. With the separators made
    // alike, TYPE="HOME,VOICE" becomes TYPE;;HOME;VOICE; and splits into pieces that can be
    // compared whole: HOME does not match inside a longer word.
    QByteArray params = line.parameters();
    for (char& c : params) {
        if (c == ',' || c == '=' || c == '"')
            c = ';';
    }
    return params.split(';').contains(type);
}

// Where the component that begins at `begin` ends (the index of its END).
qsizetype EndOf(const QList<ContentLine>& lines, qsizetype begin)
{
    // For an event with one alarm the depth runs 1, 2, 1, 0, and the index of the last END is
    // returned. The line at `begin` must be a BEGIN; -1 means that the component is never closed.
    int depth = 0;
    for (qsizetype i = begin; i < lines.size(); ++i) {
        if (IsBegin(lines[i]))
            ++depth;
        else if (IsEnd(lines[i]) && --depth == 0)
            return i;
    }
    return -1;
}

// The first component named `component` at any depth: [begin, end].
bool Find(const QList<ContentLine>& lines, const char* component, qsizetype from, qsizetype to,
          qsizetype& begin, qsizetype& end, bool withoutRecurrenceId = false)
{
    for (qsizetype i = from; i < to; ++i) {
        if (!IsBegin(lines[i], component))
            continue;
        const qsizetype e = EndOf(lines, i);
        if (e < 0)
            return false;
        bool override = false;
        // In iCalendar an event with a RECURRENCE-ID replaces a single occurrence of a series.
        // Passing over such events leaves the one that describes the series itself.
        for (qsizetype j = i + 1; j < e && withoutRecurrenceId; ++j)
            override |= lines[j].name() == "RECURRENCE-ID";
        if (!override) {
            begin = i;
            end = e;
            return true;
        }
        // Goes on after the END of the event passed over, so nothing inside it is searched.
        i = e;
    }
    return false;
}

// The property lines right inside [begin, end] and the nested components,
// each as its raw text, with whether it is a property and its line.
struct Part
{
    QByteArray raw;
    // Points into the list given to Parts(), which must outlive the part and stay unchanged; null
    // for a nested component.
    const ContentLine* property = nullptr;
};

QList<Part> Parts(const QList<ContentLine>& lines, qsizetype begin, qsizetype end)
{
    QList<Part> parts;
    for (qsizetype i = begin + 1; i < end; ++i) {
        if (IsBegin(lines[i])) {
            // Find() returns ranges whose BEGIN and END lines balance, so inside them each nested
            // component has its END. For other ranges an unclosed one takes all the lines left.
            const qsizetype e = EndOf(lines, i);
            QByteArray raw;
            for (qsizetype j = i; j <= (e < 0 ? end - 1 : e); ++j)
                raw += lines[j].raw;
            parts.append({raw, nullptr});
            i = e < 0 ? end : e;
            continue;
        }
        parts.append({lines[i].raw, &lines[i]});
    }
    return parts;
}

QByteArray Join(const QList<ContentLine>& lines, qsizetype from, qsizetype to)
{
    QByteArray text;
    for (qsizetype i = from; i < to && i < lines.size(); ++i)
        text += lines[i].raw;
    return text;
}

QByteArray WithLineBreak(QByteArray raw)
{
    // The last line of a body may lack its break; without one, the next line put after it would
    // run into it.
    if (!raw.endsWith('\n'))
        raw += "\r\n";
    return raw;
}

// Puts our properties into their card: ours replace the ones natport manages, and the rest of
// theirs is kept as raw text.
QByteArray MergedCard(const QList<ContentLine>& ourLines, const QList<ContentLine>& theirLines)
{
    qsizetype ob = 0, oe = 0, tb = 0, te = 0;
    if (!Find(ourLines, "VCARD", 0, ourLines.size(), ob, oe) ||
        !Find(theirLines, "VCARD", 0, theirLines.size(), tb, te))
        return {};
    QByteArray version;
    QByteArray managed;
    for (const Part& p : Parts(ourLines, ob, oe)) {
        if (p.property && p.property->name() == "VERSION")
            version = p.raw;
        else
            managed += WithLineBreak(p.raw);
    }
    bool homeSeen = false, workSeen = false, emailSeen = false;
    QByteArray kept;
    QByteArray theirVersion;
    for (const Part& p : Parts(theirLines, tb, te)) {
        if (!p.property) {
            kept += WithLineBreak(p.raw);
            continue;
        }
        const QByteArray name = p.property->name();
        // Grouped properties ("item1.TEL") belong to the other client.
        if (name == "VERSION") {
            // Their version wins over ours, so that the lines kept from their card stay under the
            // version they came with.
            theirVersion = p.raw;
            continue;
        }
        if (name == "UID" || name == "N" || name == "FN" || name == "BDAY")
            continue;
        // Only the first home number is natport's; a second one is kept. The first goes even when
        // our card has no number, so a number removed from the entry disappears on the server as
        // well. Work numbers and e-mail addresses follow the same rule.
        if (name == "TEL" && !homeSeen && HasType(*p.property, "HOME")) {
            homeSeen = true;
            continue;
        }
        if (name == "TEL" && !workSeen && HasType(*p.property, "WORK")) {
            workSeen = true;
            continue;
        }
        if (name == "EMAIL" && !emailSeen) {
            emailSeen = true;
            continue;
        }
        kept += WithLineBreak(p.raw);
    }
    // All that lies before their card and from its END on is copied, including further cards in
    // the same body.
    return Join(theirLines, 0, tb + 1) +
           WithLineBreak(theirVersion.isEmpty() ? version : theirVersion) + managed + kept +
           Join(theirLines, te, theirLines.size());
}

bool IsAlarm(const QByteArray& raw)
{
    const QList<ContentLine> lines = ContentLines(raw);
    return !lines.isEmpty() && IsBegin(lines.first(), "VALARM");
}

// The UID right inside a VALARM's text; empty when it has none.
QByteArray AlarmUid(const QByteArray& raw)
{
    const QList<ContentLine> lines = ContentLines(raw);
    int depth = 0;
    for (const ContentLine& line : lines) {
        // Only a UID at depth 1 is the alarm's own; one in a component nested deeper is passed
        // over.
        if (IsBegin(line))
            ++depth;
        else if (IsEnd(line))
            --depth;
        else if (depth == 1 && line.name() == "UID")
            return line.value().trimmed();
    }
    return {};
}

QByteArray MergedEvent(const QList<ContentLine>& ourLines, const QList<ContentLine>& theirLines)
{
    qsizetype ob = 0, oe = 0, tb = 0, te = 0;
    if (!Find(ourLines, "VEVENT", 0, ourLines.size(), ob, oe, true) ||
        !Find(theirLines, "VEVENT", 0, theirLines.size(), tb, te, true))
        return {};
    // These are dropped from their event even when ours lacks them: a DURATION of theirs must not
    // stay beside our DTEND.
    static const QSet<QByteArray> managedNames = {"UID",      "DTSTAMP", "DTSTART", "DTEND",
                                                  "DURATION", "RRULE",   "SUMMARY", "TRANSP"};
    QByteArray managed;
    QByteArray ourAlarm;
    QByteArray alarmUid;
    bool ourDescription = false;
    for (const Part& p : Parts(ourLines, ob, oe)) {
        if (p.property) {
            managed += WithLineBreak(p.raw);
            ourDescription = ourDescription || p.property->name() == "DESCRIPTION";
            // The alarm's UID is derived from the event's, so natport's earlier alarm can be found
            // in their event even when ours has no alarm now.
            if (p.property->name() == "UID")
                alarmUid = AlarmUidFor(p.property->value().trimmed());
        } else if (IsAlarm(p.raw)) {
            ourAlarm += WithLineBreak(p.raw);
        }
    }
    QByteArray kept;
    for (const Part& p : Parts(theirLines, tb, te)) {
        // natport's own alarm, as it wrote it before: replaced by its alarm
        // now, or gone with it.
        if (!p.property && IsAlarm(p.raw) && AlarmUid(p.raw) == alarmUid)
            continue;
        // A description is natport's only where natport writes one: another
        // client's stays while natport's event has none.
        if (p.property && (managedNames.contains(p.property->name()) ||
                           (ourDescription && p.property->name() == "DESCRIPTION")))
            continue;
        kept += WithLineBreak(p.raw);
    }
    // Our properties come first and our alarm last, just before their END:VEVENT, so that the
    // alarm does not land among the properties. Their calendar around the event, with its other
    // components, is copied as it was.
    return Join(theirLines, 0, tb + 1) + managed + kept + ourAlarm +
           Join(theirLines, te, theirLines.size());
}

} // namespace

QByteArray ContentLine::name() const
{
    const QByteArray head = Head(unfolded);
    const qsizetype semicolon = head.indexOf(';');
    return (semicolon < 0 ? head : head.left(semicolon)).trimmed().toUpper();
}

QByteArray ContentLine::parameters() const
{
    const QByteArray head = Head(unfolded);
    const qsizetype semicolon = head.indexOf(';');
    return semicolon < 0 ? QByteArray() : head.mid(semicolon + 1).toUpper();
}

QByteArray ContentLine::value() const
{
    const QByteArray head = Head(unfolded);
    // The 1 skips the colon. A line without a colon is all head, and its value is empty.
    return unfolded.mid(head.size() + 1);
}

QList<ContentLine> ContentLines(const QByteArray& body)
{
    QList<ContentLine> lines;
    qsizetype at = 0;
    while (at < body.size()) {
        qsizetype end = body.indexOf('\n', at);
        // The break belongs to the raw line, so the raw texts joined in order give back the body
        // byte for byte; Join() depends on this.
        end = end < 0 ? body.size() : end + 1;
        const QByteArray raw = body.mid(at, end - at);
        QByteArray text = raw;
        while (text.endsWith('\n') || text.endsWith('\r'))
            text.chop(1);
        // A line that starts with a blank continues the one before, and just that one blank is
        // dropped: SUMMARY:Birth followed by a line of blank and day unfolds to SUMMARY:Birthday.
        // On the first line there is nothing to continue, so it stands by itself.
        if ((raw.startsWith(' ') || raw.startsWith('\t')) && !lines.isEmpty()) {
            lines.last().raw += raw;
            lines.last().unfolded += text.mid(1);
        } else {
            lines.append({raw, text});
        }
        at = end;
    }
    return lines;
}

QByteArray ContentFingerprint(const QByteArray& body)
{
    const QList<ContentLine> lines = ContentLines(body);
    qsizetype at = 0;
    return QCryptographicHash::hash(Canonical(lines, at, true), QCryptographicHash::Sha256)
        .toHex()
        .left(40);
}

QByteArray MergedBody(const QByteArray& ours, const QByteArray& theirs)
{
    const QList<ContentLine> ourLines = ContentLines(ours);
    const QList<ContentLine> theirLines = ContentLines(theirs);
    qsizetype b = 0, e = 0;
    // Our body alone decides between card and event. When their body has no matching component the
    // merge is empty, and ours is returned whole.
    const QByteArray merged = Find(ourLines, "VCARD", 0, ourLines.size(), b, e)
                                  ? MergedCard(ourLines, theirLines)
                                  : MergedEvent(ourLines, theirLines);
    return merged.isEmpty() ? ours : merged;
}

} // namespace natport

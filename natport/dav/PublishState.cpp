/*
 * Turns a PublishState into lines of text and back. PublishStateText() writes the head lines, then
 * the items, then the members and a closing line; ReadState() takes the lines in one pass through
 * SplitLine() and serves both public readers, stopping at the first item or member when only the
 * head is wanted. A line it meets and cannot take makes it return no state at all, so writer and
 * reader have to change together: a new word added to the writer alone would make the states that
 * hold it unreadable.
 */
#include "dav/PublishState.h"

#include "dav/StateField.h"
#include "text/InputText.h"

#include <QStringList>

namespace natport {
namespace {

const QByteArray kFirstLine = "korvane-birthdays collection state 3";
// The same but for what a settled run left.
const QByteArray kEarlierFirstLine = "korvane-birthdays collection state 2";

QByteArray Field(const QByteArray& bytes)
{
    return StateField(bytes);
}

QByteArray Field(const QString& text)
{
    return Field(text.toUtf8());
}

// False when the field is damaged.
bool Unfield(QByteArrayView field, QByteArray& value)
{
    return FromStateField(field, value);
}

const char* KindWord(StateItem::Kind kind)
{
    switch (kind) {
    case StateItem::Kind::Own: return "own";
    case StateItem::Kind::Gone: return "gone";
    case StateItem::Kind::Twin: return "twin";
    }
    return "own";
}

} // namespace

QByteArray PublishStateText(const PublishState& state)
{
    QByteArray text = kFirstLine + '\n';
    text += "data-file\t" + Field(state.dataFile) + '\n';
    text += "sync-token\t" + Field(state.syncToken) + '\n';
    if (state.alarmDays)
        text += "alarm\t" + QByteArray::number(*state.alarmDays) + '\n';
    // The messages hang on `settled`: without it they are not written, and ReadState() refuses a
    // said line that has no filled settled line before it.
    if (!state.settled.isEmpty()) {
        text += "settled\t" + Field(state.settled) + '\n';
        for (const QString& line : state.said)
            text += "said\t" + Field(line) + '\n';
    }
    for (const StateItem& item : state.items) {
        text += QByteArray(KindWord(item.kind)) + '\t' + Field(item.name) + '\t' +
                Field(item.etag) + '\t' + Field(item.fingerprint) + '\t' + Field(item.uid) + '\t' +
                QByteArray::number(item.position) + '\t' + item.record.encode().toHex() + '\n';
    }
    // QHash gives its keys in no fixed order; unsorted, equal states could come out as different
    // texts.
    QStringList names = state.members.keys();
    names.sort();
    for (const QString& name : names)
        text += "member\t" + Field(name) + '\t' + Field(state.members.value(name)) + '\n';
    // A state cut short is no state.
    return text + "end\n";
}

namespace {

// The tab-separated fields of one line, unescaped after the first; false
// when one is damaged or there are more than `most`.
bool SplitLine(QByteArrayView line, QByteArrayView& word, QByteArray* values, qsizetype most,
               qsizetype& count)
{
    // The word before the first tab is not counted: member, tab, a, tab, b gives the word member
    // and a count of 2. A tab at the very end of a line adds an empty field, which counts too.
    count = 0;
    qsizetype at = line.indexOf('\t');
    word = at < 0 ? line : line.first(at);
    while (at >= 0) {
        const qsizetype from = at + 1;
        at = line.indexOf('\t', from);
        const QByteArrayView field = at < 0 ? line.sliced(from) : line.sliced(from, at - from);
        // The count is checked before the field is stored, since `values` has room for no more
        // than `most`.
        if (count == most || !Unfield(field, values[count]))
            return false;
        ++count;
    }
    return true;
}

PublishState ReadState(const QByteArray& text, bool headOnly)
{
    const QByteArrayView all(text);
    qsizetype at = all.indexOf('\n');
    if (at < 0 || (all.first(at) != kFirstLine && all.first(at) != kEarlierFirstLine))
        return {};
    // The head-only reading returns before it gets to the end line, so a text cut short has to be
    // caught here; the full reading finds it through `ended`.
    if (headOnly && !all.endsWith("\nend\n"))
        return {};
    PublishState state;
    bool ended = false;
    bool pastHead = false;
    int seen = 0; // the head lines met so far
    // Reused from line to line: only the first `n` values belong to the line at hand.
    QByteArray v[6];
    while (at + 1 < all.size()) {
        const qsizetype from = at + 1;
        at = all.indexOf('\n', from);
        if (at < 0)
            at = all.size();
        const QByteArrayView line = all.sliced(from, at - from);
        // Nothing may follow the end line, not even an empty line.
        if (ended)
            return {};
        if (line == "end") {
            ended = true;
            continue;
        }
        QByteArrayView word;
        qsizetype n = 0;
        if (!SplitLine(line, word, v, 6, n))
            return {};
        const bool headLine = word == "data-file" || word == "sync-token" || word == "alarm" ||
                              word == "settled" || word == "said";
        // The first lines alone are read for a settled run: none of them
        // may come after an item or a member, where that reading misses it,
        // or twice.
        if (headLine && pastHead)
            return {};
        pastHead |= !headLine;
        // Each of them once: what a settled run said belongs to one outcome.
        const int once = word == "data-file"    ? 1
                         : word == "sync-token" ? 2
                         : word == "settled"    ? 4
                         : word == "alarm"      ? 8
                                                : 0;
        if (n == 1 && (seen & once) != 0)
            return {};
        seen |= n == 1 ? once : 0;
        if (n == 1 && word == "data-file") {
            state.dataFile = Utf8Text(v[0]);
        } else if (n == 1 && word == "sync-token") {
            state.syncToken = v[0];
        } else if (n == 1 && word == "alarm") {
            bool ok = false;
            const int days = v[0].toInt(&ok);
            if (!ok || days < 0)
                return {};
            state.alarmDays = days;
        } else if (n == 1 && word == "settled") {
            state.settled = v[0];
        } else if (n == 1 && word == "said" && !state.settled.isEmpty()) {
            state.said.append(Utf8Text(v[0]));
        } else if (headOnly &&
                   (word == "member" || word == "own" || word == "gone" || word == "twin")) {
            // The number of fields in this line is not checked, as none of them is used. A state
            // without items or members does not come here and leaves through its end line.
            state.known = true;
            return state;
        } else if (n == 2 && word == "member") {
            // A name met twice keeps the later ETag.
            state.members.insert(Utf8Text(v[0]), v[1]);
        } else if (n == 6 && (word == "own" || word == "gone" || word == "twin")) {
            StateItem item;
            item.kind = word == "own"    ? StateItem::Kind::Own
                        : word == "gone" ? StateItem::Kind::Gone
                                         : StateItem::Kind::Twin;
            item.name = Utf8Text(v[0]);
            item.etag = v[1];
            item.fingerprint = v[2];
            item.uid = Utf8Text(v[3]);
            bool ok = false;
            item.position = v[4].toInt(&ok);
            // fromHex() skips characters that are no hex digits instead of failing, so a wrong
            // length is what shows a damaged record.
            const QByteArray record = QByteArray::fromHex(v[5]);
            if (!ok || item.name.isEmpty() || record.size() != RecordLength)
                return {};
            item.record = BirthdayRecord::decode(record);
            state.items.append(std::move(item));
        } else {
            // An unknown word ends here, and so does a known one with the wrong number of fields,
            // such as member with one.
            return {};
        }
    }
    if (!ended)
        return {};
    state.known = true;
    return state;
}

} // namespace

PublishState ReadPublishState(const QByteArray& text)
{
    return ReadState(text, false);
}

PublishState ReadPublishStateHead(const QByteArray& text)
{
    return ReadState(text, true);
}

} // namespace natport

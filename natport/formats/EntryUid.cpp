/*
 * Derives a stable text identifier for each entry by hashing its folded names, day and month, then
 * adding an ordinal that separates entries with the same hash. A counter needs two full passes
 * over the 64-bit keys before it gives the first identifier, since only keys found to repeat get
 * their identity kept in the map of ordinals. The list function at the end runs that whole
 * sequence.
 */
#include "formats/EntryUid.h"

#include "text/EntryKey.h"
#include "text/TextForm.h"

#include <QCryptographicHash>

#include <cmath>

#include <map>

namespace natport {
namespace {

// A name as QString::simplified() and toCaseFolded() give it, in UTF-8;
// worked out in place when it is ASCII.
void AppendFoldedName(QByteArray& key, const QString& name)
{
    for (const QChar c : name) {
        if (c.unicode() >= 0x80) {
            key += name.simplified().toCaseFolded().toUtf8();
            return;
        }
    }
    const auto blank = [](char16_t c) { return c == u' ' || (c >= 0x09 && c <= 0x0D); };
    qsizetype end = name.size();
    while (end > 0 && blank(name[end - 1].unicode()))
        --end;
    bool pendingBlank = false;
    bool started = false;
    for (qsizetype i = 0; i < end; ++i) {
        const char16_t c = name[i].unicode();
        if (blank(c)) {
            // A blank counts only once a character has been written, so leading blanks vanish and
            // a run becomes one: "  Ann \t LEE " gives "ann lee".
            pendingBlank = started;
            continue;
        }
        if (pendingBlank)
            key += ' ';
        pendingBlank = false;
        started = true;
        key += char(c >= u'A' && c <= u'Z' ? c + 0x20 : c);
    }
}

// PlainNumber(), in UTF-8; whole numbers written in place.
void AppendNumber(QByteArray& key, double value)
{
    // The bound keeps the cast within qint64; larger values, fractions, infinities and NaN go to
    // PlainNumber(). Minus zero is written "0".
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        if (value < 0)
            key += '-';
        key += QByteArray::number(static_cast<qint64>(std::fabs(value)));
        return;
    }
    key += PlainNumber(value).toUtf8();
}

// The names case-folded and simplified, the day and the month, each after a
// U+001F.
QByteArray IdentityKey(const BirthdayRecord& r)
{
    QByteArray key;
    key.reserve(96);
    AppendFoldedName(key, r.FirstName);
    key += '\x1F';
    AppendFoldedName(key, r.LastName);
    key += '\x1F';
    AppendNumber(key, r.Day);
    key += '\x1F';
    AppendNumber(key, r.Month);
    return key;
}

QByteArray IdentityHash(const BirthdayRecord& r)
{
    // Twelve of the digest's 32 bytes become 24 hex digits. A change here or in the key would give
    // entries already exported new identifiers.
    return QCryptographicHash::hash(IdentityKey(r), QCryptographicHash::Sha256).first(12).toHex();
}

} // namespace

QByteArray EntryUidCounter::identity(const BirthdayRecord& record)
{
    return IdentityHash(record);
}

quint64 EntryUidCounter::Key(const BirthdayRecord& record)
{
    return EntryKey(record, false);
}

quint64 EntryUidCounter::Key(QByteArrayView record)
{
    return EntryKey(record, false);
}

void EntryUidCounter::prepare(int pass, quint64 key)
{
    if (pass == 0)
        m_repeats.see(key);
    else
        m_repeats.count(key);
}

QByteArray EntryUidCounter::uidText(const BirthdayRecord& record)
{
    return uidText(Key(record), identity(record));
}

QByteArray EntryUidCounter::uidText(quint64 key, const QByteArray& identity)
{
    // A new identity starts at 0 in the map, so its first entry gets 1 and the next 2. Each call
    // for a repeated key advances the count, so ask once per entry.
    const int ordinal = m_repeats.repeats(key) ? ++m_seen[identity] : 1;
    QByteArray uid;
    uid.reserve(identity.size() + 32);
    uid += identity;
    uid += '-';
    uid += QByteArray::number(ordinal);
    uid += "@korvane-birthdays";
    return uid;
}

QStringList EntryUids(const QList<BirthdayRecord>& records)
{
    QList<quint64> keys;
    keys.reserve(records.size());
    for (const BirthdayRecord& r : records)
        keys.append(EntryUidCounter::Key(r));
    EntryUidCounter counter(records.size());
    for (int pass = 0; pass < EntryUidCounter::Passes; ++pass) {
        for (const quint64 key : keys)
            counter.prepare(pass, key);
    }
    QStringList uids;
    uids.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i)
        uids.append(
            QString::fromLatin1(counter.uidText(keys[i], EntryUidCounter::identity(records[i]))));
    return uids;
}

} // namespace natport

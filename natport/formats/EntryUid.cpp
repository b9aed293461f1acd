#include "formats/EntryUid.h"

#include "Cp1252.h"

#include "text/TextForm.h"

#include <QCryptographicHash>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace natport {
namespace {

QByteArray IdentityKey(const BirthdayRecord& r)
{
    const QString key =
        QStringList{r.FirstName.simplified().toCaseFolded(), r.LastName.simplified().toCaseFolded(),
                    PlainNumber(r.Day), PlainNumber(r.Month)}
            .join(QChar(0x1F));
    return key.toUtf8();
}

QByteArray IdentityHash(const BirthdayRecord& r)
{
    return QCryptographicHash::hash(IdentityKey(r), QCryptographicHash::Sha256).toHex().left(24);
}

// The key of the passes: a 64-bit hash of the same text IdentityKey() makes,
// a UTF-16 unit at a time, worked out without building the text where the
// names are ASCII.
class KeyHash
{
public:
    void add(char16_t unit)
    {
        m_hash ^= unit;
        m_hash *= 0x100000001b3ULL;
    }
    void add(const QString& text)
    {
        for (const QChar c : text)
            add(c.unicode());
    }
    // A name in ASCII, simplified and case-folded as it goes: blanks at
    // either end left out, every run of blanks inside one blank.
    template <typename Unit> void addAsciiName(const Unit* text, qsizetype size)
    {
        bool pendingBlank = false;
        bool started = false;
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t c = char16_t(text[i]);
            if (c == u' ' || (c >= 0x09 && c <= 0x0D)) {
                pendingBlank = started;
                continue;
            }
            if (pendingBlank)
                add(u' ');
            pendingBlank = false;
            started = true;
            add(c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c);
        }
    }
    // PlainNumber() gives the same text exactly for the same value once
    // every NaN is one and -0 is 0.
    void addNumber(double value)
    {
        if (std::isnan(value))
            value = std::numeric_limits<double>::quiet_NaN();
        else if (value == 0)
            value = 0;
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        m_hash ^= bits;
        m_hash *= 0x100000001b3ULL;
        m_hash ^= m_hash >> 29;
    }
    quint64 value() const { return m_hash; }

private:
    quint64 m_hash = 0xcbf29ce484222325ULL;
};

void AddName(KeyHash& hash, const QString& name)
{
    for (const QChar c : name) {
        if (c.unicode() >= 0x80) {
            hash.add(name.simplified().toCaseFolded());
            return;
        }
    }
    hash.addAsciiName(name.utf16(), name.size());
}

void AddName(KeyHash& hash, QByteArrayView field)
{
    for (const char c : field) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            hash.add(cp1252::toUnicode(field).simplified().toCaseFolded());
            return;
        }
    }
    hash.addAsciiName(field.data(), field.size());
}

} // namespace

QByteArray EntryUidCounter::identity(const BirthdayRecord& record)
{
    return IdentityHash(record);
}

quint64 EntryUidCounter::Key(const BirthdayRecord& r)
{
    KeyHash hash;
    AddName(hash, r.FirstName);
    hash.add(u'\x1F');
    AddName(hash, r.LastName);
    hash.addNumber(r.Day);
    hash.addNumber(r.Month);
    return hash.value();
}

quint64 EntryUidCounter::Key(QByteArrayView record)
{
    KeyHash hash;
    AddName(hash, record.first(BirthdayRecord::FirstNameWidth));
    hash.add(u'\x1F');
    AddName(hash, record.sliced(BirthdayRecord::FirstNameWidth, BirthdayRecord::LastNameWidth));
    hash.addNumber(RecordDay(record.data()));
    hash.addNumber(RecordMonth(record.data()));
    return hash.value();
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
    const int ordinal = m_repeats.repeats(key) ? ++m_seen[identity] : 1;
    return identity + '-' + QByteArray::number(ordinal) + "@korvane-birthdays";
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

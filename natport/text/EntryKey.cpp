#include "text/EntryKey.h"

#include "Cp1252.h"

#include <QString>

#include <cmath>
#include <cstring>
#include <limits>

namespace natport {
namespace {

// A hash of the text the names make once simplified and case-folded, a UTF-16
// unit at a time, worked out without building that text where they are
// ASCII; and of the numbers as PlainNumber() writes them.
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
            const auto c = char16_t(text[i]);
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
    void addSeparator() { add(u'\x1F'); }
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

quint64 EntryKey(const BirthdayRecord& r, bool withYear)
{
    KeyHash hash;
    AddName(hash, r.FirstName);
    hash.addSeparator();
    AddName(hash, r.LastName);
    hash.addNumber(r.Day);
    hash.addNumber(r.Month);
    if (withYear)
        hash.addNumber(r.Year);
    return hash.value();
}

quint64 EntryKey(QByteArrayView record, bool withYear)
{
    KeyHash hash;
    AddName(hash, record.first(BirthdayRecord::FirstNameWidth));
    hash.addSeparator();
    AddName(hash, record.sliced(BirthdayRecord::FirstNameWidth, BirthdayRecord::LastNameWidth));
    hash.addNumber(RecordDay(record.data()));
    hash.addNumber(RecordMonth(record.data()));
    if (withYear)
        hash.addNumber(RecordYear(record.data()));
    return hash.value();
}

} // namespace natport

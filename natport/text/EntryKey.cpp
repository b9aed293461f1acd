#include "text/EntryKey.h"

#include "Cp1252.h"

#include <QString>

#include <cmath>
#include <cstring>
#include <limits>

namespace natport {
namespace {

// How each of 256 units is simplified and case-folded: a blank (to be left
// out or put together with the blanks beside it), one other unit, or a unit
// whose text must be folded whole.
struct FoldTable
{
    enum Kind : quint8 { Whole, Blank, Unit };
    // One more entry, the last, for every unit from 256 on.
    Kind kind[257];
    char16_t unit[257];

    // The table of Windows-1252 bytes, or that of the first 256 UTF-16 units.
    explicit FoldTable(bool windows1252)
    {
        kind[256] = Whole;
        unit[256] = 0;
        for (int u = 0; u < 256; ++u) {
            const char byte = char(u);
            const QString c =
                windows1252 ? cp1252::toUnicode(QByteArrayView(&byte, 1)) : QString(QChar(u));
            kind[u] = Whole;
            unit[u] = 0;
            if (c.size() != 1)
                continue;
            if (c[0].isSpace()) {
                kind[u] = Blank;
                continue;
            }
            const QString folded = c.toCaseFolded();
            if (folded.size() == 1) {
                kind[u] = Unit;
                unit[u] = folded[0].unicode();
            }
        }
    }
};

const FoldTable& BytesTable()
{
    static const FoldTable table(true);
    return table;
}

const FoldTable& UnitsTable()
{
    static const FoldTable table(false);
    return table;
}

std::size_t index(char c)
{
    return static_cast<unsigned char>(c);
}

std::size_t index(QChar c)
{
    return c.unicode() < 256 ? c.unicode() : 256;
}

// A hash of the text the names make once simplified and case-folded, a UTF-16
// unit at a time, worked out without building that text; and of the numbers
// as PlainNumber() writes them.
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
    // A name simplified and case-folded as it goes, each unit through
    // `table`: blanks at either end left out, every run of blanks inside one
    // blank. False, with nothing added, when a unit needs the whole text.
    template <typename Unit> bool addName(const Unit* text, qsizetype size, const FoldTable& table)
    {
        qsizetype end = size;
        while (end > 0 && table.kind[index(text[end - 1])] == FoldTable::Blank)
            --end;
        for (qsizetype i = 0; i < end; ++i) {
            if (table.kind[index(text[i])] == FoldTable::Whole)
                return false;
        }
        bool pendingBlank = false;
        bool started = false;
        for (qsizetype i = 0; i < end; ++i) {
            const std::size_t at = index(text[i]);
            if (table.kind[at] == FoldTable::Blank) {
                pendingBlank = started;
                continue;
            }
            if (pendingBlank)
                add(u' ');
            pendingBlank = false;
            started = true;
            add(table.unit[at]);
        }
        return true;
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
    if (!hash.addName(name.constData(), name.size(), UnitsTable()))
        hash.add(name.simplified().toCaseFolded());
}

void AddName(KeyHash& hash, QByteArrayView field)
{
    if (!hash.addName(field.data(), field.size(), BytesTable()))
        hash.add(cp1252::toUnicode(field).simplified().toCaseFolded());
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

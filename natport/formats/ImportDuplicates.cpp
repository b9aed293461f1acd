/*
 * Tells whether a record to import repeats one already in the data file or one earlier in the
 * input. A record is reduced to a two-part hash of its trimmed names and its date, year included,
 * and looked up in an open-addressing table that keeps the hashes, not the names. The file's
 * records go in through addExisting() before the first admit(), because a key keeps the mark of
 * whoever stored it first.
 */
#include "formats/ImportDuplicates.h"

#include "BirthdayRecord.h"

#include <QHashFunctions>

#include <cstring>

namespace natport {
namespace {

QByteArrayView Trimmed(QByteArrayView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == ' ')
        ++start;
    // Other tools pad fields with NUL bytes: they count as blanks do.
    while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\0'))
        --end;
    return text.sliced(start, end - start);
}

void AddNumber(QByteArray& key, double value)
{
    // The key takes the bytes of the number, and those of -0 and 0 differ in the sign bit.
    if (value == 0)
        value = 0; // -0 is 0
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    key.append(bytes, sizeof value);
}

QString Entries(int n)
{
    return n == 1 ? QStringLiteral("1 entry") : QStringLiteral("%1 entries").arg(n);
}

} // namespace

DuplicateGuard::Key DuplicateGuard::KeyOf(QByteArrayView record)
{
    char whole[RecordLength];
    CompleteRecordBytes(record, whole);
    const QByteArrayView first = Trimmed(QByteArrayView(whole, BirthdayRecord::FirstNameWidth));
    const QByteArrayView last = Trimmed(
        QByteArrayView(whole + BirthdayRecord::FirstNameWidth, BirthdayRecord::LastNameWidth));
    QByteArray key;
    key.reserve(80);
    key += first;
    // The separator keeps "Jo" "Ann" apart from "JoAnn" with no last name.
    key += '\x1F';
    key += last;
    key += '\x1F';
    AddNumber(key, RecordDay(whole));
    AddNumber(key, RecordMonth(whole));
    AddNumber(key, RecordYear(whole));
    Key k;
    k.first = quint64(qHashBits(key.constData(), size_t(key.size()), 0x2545F4914F6CDD1DULL));
    // Bit 0 is set so that a used slot is never 0; bit 1 is cleared here and set by addExisting()
    // for a record of the file.
    k.second =
        (quint64(qHashBits(key.constData(), size_t(key.size()), 0x9E3779B97F4A7C15ULL)) | 1) &
        ~quint64(2);
    return k;
}

void DuplicateGuard::grow()
{
    std::vector<Key> old;
    old.swap(m_slots);
    // The size stays a power of two, as the mask in slot() needs, and each key must be placed anew
    // because its slot depends on that size.
    m_slots.assign(old.empty() ? 1024 : old.size() * 2, Key());
    for (const Key& k : old) {
        if (k.second != 0)
            slot(k) = k;
    }
}

DuplicateGuard::Key& DuplicateGuard::slot(const Key& key)
{
    const size_t mask = m_slots.size() - 1;
    size_t at = size_t(key.first) & mask;
    // This ends because the table is kept at most three quarters full, so a free slot turns up.
    while (m_slots[at].second != 0 && !m_slots[at].sameAs(key))
        at = (at + 1) & mask;
    return m_slots[at];
}

void DuplicateGuard::addExisting(QByteArrayView record)
{
    // Growing comes before slot(), whose reference it would invalidate. With 1024 slots, the table
    // doubles on the first call after 768 are used.
    if (qsizetype(m_used + 1) * 4 > qsizetype(m_slots.size()) * 3)
        grow();
    Key key = KeyOf(record);
    key.second |= 2;
    Key& s = slot(key);
    if (s.second == 0) {
        s = key;
        ++m_used;
    }
}

bool DuplicateGuard::admit(QByteArrayView record)
{
    if (qsizetype(m_used + 1) * 4 > qsizetype(m_slots.size()) * 3)
        grow();
    const Key key = KeyOf(record);
    Key& s = slot(key);
    if (s.second != 0) {
        if (s.fromFile())
            ++m_count.inFile;
        else
            ++m_count.inInput;
        return false;
    }
    s = key;
    ++m_used;
    return true;
}

// Expects at least one count above zero; with none the text would speak of 0 entries.
QString DuplicatesNote(const DuplicateCount& count, const QString& dataFile,
                       const QString& inputName)
{
    const QString repeated =
        count.inInput == 1
            ? QStringLiteral("1 entry that repeats an earlier one of %1").arg(inputName)
            : QStringLiteral("%1 that repeat earlier ones of %2")
                  .arg(Entries(count.inInput), inputName);
    const QString inFile = QStringLiteral("%1 already in %2").arg(Entries(count.inFile), dataFile);
    QString what;
    if (count.inFile > 0 && count.inInput > 0)
        what = QStringLiteral("%1 and %2 are").arg(inFile, repeated);
    else if (count.inFile > 0)
        what = inFile + (count.inFile == 1 ? QStringLiteral(" is") : QStringLiteral(" are"));
    else
        what = repeated + (count.inInput == 1 ? QStringLiteral(" is") : QStringLiteral(" are"));
    return QStringLiteral("%1 not imported again (same names and birthday; --keep-duplicates "
                          "imports them)")
        .arg(what);
}

} // namespace natport

#pragma once

#include <QByteArrayView>
#include <QString>

#include <vector>

namespace natport {

// How many imported entries were left out as duplicates.
struct DuplicateCount
{
    int inFile = 0;  // the same as an entry already in the data file
    int inInput = 0; // the same as an entry earlier in the same input
    int total() const { return inFile + inInput; }
};

// Tells imported records that are already there from new ones. Records are
// compared as the data file stores them (their encoded bytes): two are the
// same when their first and last names without leading and trailing blanks,
// day, month and year are. A pair of 64-bit hashes stands for each record
// kept: 16 bytes in a table at most three quarters full, whatever its texts.
class DuplicateGuard
{
public:
    // The most records it keeps: at 16 bytes and a table at least three
    // eighths full, about 32 MiB, so that an import's memory stays bounded
    // whatever its input.
    static constexpr qsizetype MostKept = 500000;

    explicit DuplicateGuard(qsizetype mostKept = MostKept) : m_mostKept(mostKept) {}

    // A record of the data file, RecordLength bytes.
    void addExisting(QByteArrayView record);
    // Whether a new record (RecordLength bytes) is neither in the data file
    // nor among those admitted before; a repeat is counted and not admitted.
    bool admit(QByteArrayView record);
    const DuplicateCount& count() const { return m_count; }
    // Whether it keeps more records than it may: the import must stop.
    bool full() const { return m_used > m_mostKept; }

private:
    struct Key
    {
        quint64 first = 0;
        quint64 second = 0; // never 0 for a key in use; bit 1: from the data file
        bool fromFile() const { return second & 2; }
        bool sameAs(const Key& k) const
        {
            return first == k.first && (second | 2) == (k.second | 2);
        }
    };
    static Key KeyOf(QByteArrayView record);
    // The slot that holds `key`, or the empty one where it would go.
    Key& slot(const Key& key);
    void grow();

    std::vector<Key> m_slots;
    qsizetype m_used = 0;
    qsizetype m_mostKept;
    DuplicateCount m_count;
};

// The one line that tells the user about the duplicates left out.
QString DuplicatesNote(const DuplicateCount& count, const QString& dataFile,
                       const QString& inputName);

} // namespace natport

#pragma once

#include <QtGlobal>

#include <vector>

namespace natport {

// Which keys of a sequence occur more than once, found in three passes in
// memory that grows with the repeats, not with the sequence:
//   1. see() every key's hash: a bit for each keeps the few that may repeat;
//   2. count() every key's hash again;
//   3. repeats() is then true exactly for the hashes that came twice or more.
// Keys whose hashes are equal are for the caller to tell apart.
class RepeatFilter
{
public:
    // `expected`: about how many keys there are; the filter's bits grow with
    // it up to 2 to the power `maxBitsLog2`.
    explicit RepeatFilter(qint64 expected, int maxBitsLog2 = 24);

    void see(quint64 hash);
    void count(quint64 hash);
    bool repeats(quint64 hash) const;

private:
    // Where `hash` stands among the candidates, or -1.
    qsizetype candidate(quint64 hash) const;

    // The bits; once the first pass is over, those of the candidates alone.
    mutable std::vector<quint64> m_seen;
    mutable quint64 m_mask = 0;
    mutable std::vector<quint64> m_candidates; // sorted once the first pass is over
    mutable bool m_sorted = false;             // and the bits the candidates'
    std::vector<quint32> m_counts;             // of the candidates, in their order
};

} // namespace natport

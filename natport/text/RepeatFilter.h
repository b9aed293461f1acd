#pragma once

#include <QSet>
#include <QtGlobal>

#include <vector>

namespace natport {

// Which keys of a sequence occur more than once, found in two passes in
// memory that grows with the repeats, not with the sequence. The first pass
// shows the filter every key's hash; in the second, mayRepeat() is true for
// every key that occurs twice or more, and for a few that occur once, which
// the caller tells apart by the keys themselves.
class RepeatFilter
{
public:
    // `expected`: about how many keys the first pass shows; the filter's bits
    // grow with it up to 2 to the power `maxBitsLog2`.
    explicit RepeatFilter(qint64 expected, int maxBitsLog2 = 24);

    void see(quint64 hash);
    bool mayRepeat(quint64 hash) const { return m_repeated.contains(hash); }

private:
    std::vector<quint64> m_seen;
    quint64 m_mask = 0;
    QSet<quint64> m_repeated;
};

} // namespace natport

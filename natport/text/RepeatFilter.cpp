#include "RepeatFilter.h"

namespace natport {
namespace {

// Spreads the bits of a hash whose low bits may be poor.
quint64 Mixed(quint64 h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
}

} // namespace

RepeatFilter::RepeatFilter(qint64 expected, int maxBitsLog2)
{
    // About 16 bits a key: then few keys that occur once share a bit.
    int log2 = 12;
    while (log2 < maxBitsLog2 && (quint64(1) << log2) < quint64(qMax<qint64>(expected, 0)) * 16)
        ++log2;
    m_mask = (quint64(1) << log2) - 1;
    m_seen.assign(size_t((m_mask >> 6) + 1), 0);
}

void RepeatFilter::see(quint64 hash)
{
    const quint64 bit = Mixed(hash) & m_mask;
    quint64& word = m_seen[size_t(bit >> 6)];
    const quint64 flag = quint64(1) << (bit & 63);
    if (word & flag)
        m_repeated.insert(hash);
    else
        word |= flag;
}

} // namespace natport

#include "text/RepeatFilter.h"

#include <algorithm>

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
    // For 1000 keys 16000 bits are wanted, so log2 rises from 12 to 14 (16384 bits).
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
    if (word & flag) {
        m_candidates.push_back(hash);
    } else {
        word |= flag;
    }
}

qsizetype RepeatFilter::candidate(quint64 hash) const
{
    if (!m_sorted) {
        std::sort(m_candidates.begin(), m_candidates.end());
        m_candidates.erase(std::unique(m_candidates.begin(), m_candidates.end()),
                           m_candidates.end());
        m_candidates.shrink_to_fit();
        m_sorted = true;
        // From now on the bits are the candidates' alone: some 16 bits for
        // each, few enough to stay in the processor's cache.
        int log2 = 12;
        while (log2 < 40 && (quint64(1) << log2) < quint64(m_candidates.size()) * 16)
            ++log2;
        m_mask = (quint64(1) << log2) - 1;
        m_seen.assign(size_t((m_mask >> 6) + 1), 0);
        m_seen.shrink_to_fit();
        for (const quint64 c : m_candidates) {
            const quint64 bit = Mixed(c) & m_mask;
            m_seen[size_t(bit >> 6)] |= quint64(1) << (bit & 63);
        }
    }
    // Most keys are no candidate, and their bit says so.
    const quint64 bit = Mixed(hash) & m_mask;
    if ((m_seen[size_t(bit >> 6)] & (quint64(1) << (bit & 63))) == 0)
        return -1;
    const auto it = std::lower_bound(m_candidates.begin(), m_candidates.end(), hash);
    return it != m_candidates.end() && *it == hash ? it - m_candidates.begin() : -1;
}

void RepeatFilter::count(quint64 hash)
{
    const qsizetype at = candidate(hash);
    if (at < 0)
        return;
    if (m_counts.empty())
        m_counts.assign(m_candidates.size(), 0);
    // Stops at 2, which is all that repeats() asks for.
    if (m_counts[size_t(at)] < 2)
        ++m_counts[size_t(at)];
}

bool RepeatFilter::repeats(quint64 hash) const
{
    const qsizetype at = candidate(hash);
    return at >= 0 && !m_counts.empty() && m_counts[size_t(at)] >= 2;
}

} // namespace natport

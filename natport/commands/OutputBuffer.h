#pragma once

#include <QByteArray>

#include <functional>

namespace natport {

// Output gathered into blocks: the sink gets a block at a time, however much
// is written in small pieces. After the sink has failed once, the rest is
// dropped.
class OutputBuffer
{
public:
    using Sink = std::function<bool(const QByteArray&)>;
    static constexpr qsizetype BlockBytes = 64 * 1024;

    explicit OutputBuffer(Sink sink) : m_sink(std::move(sink)) { m_data.reserve(BlockBytes); }

    void add(const QByteArray& data)
    {
        m_data += data;
        if (m_data.size() >= BlockBytes)
            flush();
    }
    // Gives the sink what is gathered; false once the sink has failed.
    bool flush()
    {
        if (!m_failed && !m_data.isEmpty() && !m_sink(m_data))
            m_failed = true;
        m_data.clear();
        return !m_failed;
    }
    bool failed() const { return m_failed; }

private:
    Sink m_sink;
    QByteArray m_data;
    bool m_failed = false;
};

} // namespace natport

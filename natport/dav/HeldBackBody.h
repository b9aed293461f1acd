#pragma once

#include <QByteArray>
#include <QIODevice>

namespace natport {

// A request body whose last byte is held back until release(): the server
// cannot answer before then. The client uses the pause to bound how much of
// the answer the network thread may read ahead, which it can only do once
// that thread has begun the request.
class HeldBackBody final : public QIODevice
{
public:
    explicit HeldBackBody(const QByteArray& body, QObject* parent = nullptr)
        : QIODevice(parent), m_body(body), m_released(body.size() > 0 ? body.size() - 1 : 0)
    {
        open(QIODevice::ReadOnly);
    }

    void release()
    {
        if (m_released == m_body.size())
            return;
        m_released = m_body.size();
        Q_EMIT readyRead();
    }
    bool released() const { return m_released == m_body.size(); }

    qint64 size() const override { return m_body.size(); }
    qint64 bytesAvailable() const override
    {
        return m_released - pos() + QIODevice::bytesAvailable();
    }
    bool atEnd() const override { return released() && pos() >= m_body.size(); }

protected:
    qint64 readData(char* data, qint64 most) override
    {
        const qint64 n = qMin(most, m_released - pos());
        if (n <= 0)
            return 0;
        memcpy(data, m_body.constData() + pos(), size_t(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_body;
    qint64 m_released;
};

} // namespace natport

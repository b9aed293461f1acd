#pragma once

#include "FileCalls.h"

// The system's file calls in a program that stops (is killed, or loses its
// power) right before its K-th changing call: a write, resize, sync, rename,
// removal or creation of a file. From that call on no changing call takes
// effect; every one fails, as if the program were gone. Calls that only look
// or read go on, so the stopped operation can be watched giving up.
class StoppingFileCalls final : public FileCalls
{
public:
    // 0: never stops; the calls are only counted.
    explicit StoppingFileCalls(int stopBefore = 0) : m_stopBefore(stopBefore) {}

    int changingCalls() const { return m_changing; }
    bool stopped() const { return m_stopBefore > 0 && m_changing >= m_stopBefore; }

    FileErrorCode open(const QString& name, Access access, Handle& handle) override;
    FileErrorCode size(Handle handle, qint64& size) override;
    FileErrorCode readAt(Handle handle, qint64 offset, char* data, qint64 length,
                         qint64& got) override;
    FileErrorCode writeAt(Handle handle, qint64 offset, const char* data, qint64 length) override;
    FileErrorCode resize(Handle handle, qint64 size) override;
    FileErrorCode sync(Handle handle) override;
    FileErrorCode close(Handle handle) override;
    FileErrorCode isOrdinaryFile(const QString& name, bool& exists) override;
    FileErrorCode remove(const QString& name) override;
    FileErrorCode replace(const QString& from, const QString& to) override;
    FileErrorCode hold(const QString& name, Handle& holdHandle) override;
    void release(Handle holdHandle) override;
    FileErrorCode inspect(const QString& name, Entry& entry) override;
    FileErrorCode resolveLink(const QString& name, QString& target) override;
    FileErrorCode createNew(const QString& name, const QString& model, Handle& handle) override;
    FileErrorCode sameFile(const QString& first, const QString& second, bool& same) override;

private:
    // Whether the changing call about to be made still takes effect.
    bool goesAhead();

    int m_stopBefore;
    int m_changing = 0;
    FileCalls& m_real = SystemFileCalls();
};

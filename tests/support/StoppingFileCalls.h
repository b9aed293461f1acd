#pragma once

#include "ForwardingFileCalls.h"

// The system's file calls in a program that stops (is killed, or loses its
// power) right before its K-th changing call: a write, resize, sync, rename,
// removal or creation of a file. From that call on no changing call takes
// effect; every one fails, as if the program were gone. Calls that only look
// or read go on, so the stopped operation can be watched giving up. Opening
// an existing file changes nothing; creating one would, and the operations
// watched here create their files with createNew().
class StoppingFileCalls final : public ForwardingFileCalls
{
public:
    // 0: never stops; the calls are only counted.
    explicit StoppingFileCalls(int stopBefore = 0) : m_stopBefore(stopBefore) {}

    int changingCalls() const { return m_changing; }
    bool stopped() const { return m_stopBefore > 0 && m_changing >= m_stopBefore; }

    FileErrorCode writeAt(Handle handle, qint64 offset, const char* data, qint64 length) override;
    FileErrorCode resize(Handle handle, qint64 size) override;
    FileErrorCode sync(Handle handle) override;
    FileErrorCode remove(const QString& name) override;
    FileErrorCode replace(const QString& from, const QString& to) override;
    FileErrorCode exchange(const QString& first, const QString& second) override;
    FileErrorCode placeNew(const QString& from, const QString& to) override;
    FileErrorCode createNew(const QString& name, const QString& model, Handle& handle) override;

private:
    // Whether the changing call about to be made still takes effect.
    bool goesAhead();

    int m_stopBefore;
    int m_changing = 0;
};

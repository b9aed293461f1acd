/*
 * Hands file operations to another FileCalls, with names, handles, out parameters and error codes
 * passed through unchanged. Each method calls m_next directly and not another method of this
 * class, so overriding one does not alter what the others do. Doubles can be stacked by giving one
 * as the `next` of another, and a call then travels down the chain until one of them answers it.
 */
#pragma once

#include "FileCalls.h"

// File calls that pass every call on to other file calls (the system's unless
// told otherwise). A test double derives from it and overrides only the calls
// it changes; a new call of FileCalls is forwarded here once for all of them.
class ForwardingFileCalls : public FileCalls
{
public:
    // Keeps only a reference and takes no ownership, so `next` has to outlive this object and must
    // not be a temporary.
    explicit ForwardingFileCalls(FileCalls& next = SystemFileCalls()) : m_next(next) {}

    FileErrorCode open(const QString& name, Access access, Handle& handle) override
    {
        return m_next.open(name, access, handle);
    }
    FileErrorCode size(Handle handle, qint64& size) override { return m_next.size(handle, size); }
    // `got` is filled in by m_next alone; an override that returns without forwarding has to set
    // it itself if its caller reads it.
    FileErrorCode readAt(Handle handle, qint64 offset, char* data, qint64 length,
                         qint64& got) override
    {
        return m_next.readAt(handle, offset, data, length, got);
    }
    FileErrorCode writeAt(Handle handle, qint64 offset, const char* data, qint64 length) override
    {
        return m_next.writeAt(handle, offset, data, length);
    }
    FileErrorCode resize(Handle handle, qint64 size) override
    {
        return m_next.resize(handle, size);
    }
    FileErrorCode sync(Handle handle) override { return m_next.sync(handle); }
    FileErrorCode close(Handle handle) override { return m_next.close(handle); }
    FileErrorCode isOrdinaryFile(const QString& name, bool& exists) override
    {
        return m_next.isOrdinaryFile(name, exists);
    }
    FileErrorCode remove(const QString& name) override { return m_next.remove(name); }
    FileErrorCode replace(const QString& from, const QString& to) override
    {
        return m_next.replace(from, to);
    }
    FileErrorCode exchange(const QString& first, const QString& second) override
    {
        return m_next.exchange(first, second);
    }
    FileErrorCode placeNew(const QString& from, const QString& to) override
    {
        return m_next.placeNew(from, to);
    }
    FileErrorCode syncFolder(const QString& name) override { return m_next.syncFolder(name); }
    FileErrorCode inspect(const QString& name, Entry& entry) override
    {
        return m_next.inspect(name, entry);
    }
    FileErrorCode resolveLink(const QString& name, QString& target) override
    {
        return m_next.resolveLink(name, target);
    }
    FileErrorCode createNew(const QString& name, const QString& model, Handle& handle) override
    {
        return m_next.createNew(name, model, handle);
    }
    FileErrorCode sameFile(const QString& first, const QString& second, bool& same) override
    {
        return m_next.sameFile(first, second, same);
    }
    FileErrorCode identify(const QString& name, FileId& id) override
    {
        return m_next.identify(name, id);
    }
    FileErrorCode identifyOpen(Handle handle, FileId& id) override
    {
        return m_next.identifyOpen(handle, id);
    }
    FileErrorCode hold(const QString& name, Handle& holdHandle) override
    {
        return m_next.hold(name, holdHandle);
    }
    FileErrorCode renewHold(Handle holdHandle) override { return m_next.renewHold(holdHandle); }
    // Has no result, so a double can watch a hold being given up but cannot report a failure from
    // here.
    void release(Handle holdHandle) override { m_next.release(holdHandle); }

protected:
    // The way for an override to reach the operation it replaces: StoppingFileCalls calls
    // next().writeAt() once it has decided to let a write through. Calling its own writeAt() there
    // would recurse without end.
    FileCalls& next() { return m_next; }

private:
    FileCalls& m_next;
};

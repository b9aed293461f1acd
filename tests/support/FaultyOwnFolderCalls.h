/*
 * Stands in for the system's own-folder calls so a test can make one operation go wrong while the
 * others still work on real files. Before handing a call on, a method asks fault() for the code
 * stored by fail(); if there is one, it is returned and the system is not reached. Faults stay in
 * the map across calls, and clear() drops those of every operation at once.
 */
#pragma once

#include "OwnFolderCalls.h"

#include <map>

// The system's own-folder calls, any of which a test can make fail with a
// chosen code.
class FaultyOwnFolderCalls final : public OwnFolderCalls
{
public:
    // The operations that can be made to fail. closeFolder() and syncFolder() have no value here,
    // so they reach the system whatever faults are set.
    enum class Op { OpenFolder, Inspect, Read, Create, Write, Sync, Close, Remove, Replace };

    // Every call of `op` fails with `code` until clear().
    void fail(Op op, FileErrorCode code) { m_faults[op] = code; }
    void clear() { m_faults.clear(); }

    FileErrorCode openFolder(const QString& path, Handle& folder, Refusal& refusal) override
    {
        // Reset before the fault is looked up, so an injected failure does not come back with a
        // refusal left over from an earlier call.
        refusal = Refusal::None;
        return fault(Op::OpenFolder) ? fault(Op::OpenFolder)
                                     : m_system.openFolder(path, folder, refusal);
    }
    void closeFolder(Handle folder) override { m_system.closeFolder(folder); }
    FileErrorCode inspect(Handle folder, const QString& name, Entry& entry) override
    {
        return fault(Op::Inspect) ? fault(Op::Inspect) : m_system.inspect(folder, name, entry);
    }
    FileErrorCode read(Handle folder, const QString& name, qint64 bound, QByteArray& text,
                       Entry& entry) override
    {
        return fault(Op::Read) ? fault(Op::Read) : m_system.read(folder, name, bound, text, entry);
    }
    FileErrorCode create(Handle folder, const QString& name, Handle& file) override
    {
        return fault(Op::Create) ? fault(Op::Create) : m_system.create(folder, name, file);
    }
    FileErrorCode write(Handle file, const QByteArray& bytes) override
    {
        return fault(Op::Write) ? fault(Op::Write) : m_system.write(file, bytes);
    }
    FileErrorCode sync(Handle file) override
    {
        return fault(Op::Sync) ? fault(Op::Sync) : m_system.sync(file);
    }
    FileErrorCode close(Handle file) override
    {
        // The real close runs even when a fault is set, or the file would stay open behind the
        // simulated failure; only the result is replaced.
        const FileErrorCode closed = m_system.close(file);
        return fault(Op::Close) ? fault(Op::Close) : closed;
    }
    FileErrorCode remove(Handle folder, const QString& name) override
    {
        return fault(Op::Remove) ? fault(Op::Remove) : m_system.remove(folder, name);
    }
    FileErrorCode replace(Handle folder, const QString& from, const QString& to) override
    {
        return fault(Op::Replace) ? fault(Op::Replace) : m_system.replace(folder, from, to);
    }
    FileErrorCode syncFolder(Handle folder) override { return m_system.syncFolder(folder); }

private:
    FileErrorCode fault(Op op) const
    {
        const auto it = m_faults.find(op);
        // None has to test as false: the callers read it as "no fault" and go on to the system.
        return it == m_faults.end() ? FileError::None : it->second;
    }

    OwnFolderCalls& m_system = SystemOwnFolderCalls();
    std::map<Op, FileErrorCode> m_faults;
};

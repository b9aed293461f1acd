#include "StoppingFileCalls.h"

bool StoppingFileCalls::goesAhead()
{
    ++m_changing;
    return m_stopBefore <= 0 || m_changing < m_stopBefore;
}

FileErrorCode StoppingFileCalls::open(const QString& name, Access access, Handle& handle)
{
    // Opening an existing file changes nothing; creating one would, and the
    // operations watched here create their files with createNew().
    return m_real.open(name, access, handle);
}

FileErrorCode StoppingFileCalls::size(Handle handle, qint64& size)
{
    return m_real.size(handle, size);
}

FileErrorCode StoppingFileCalls::readAt(Handle handle, qint64 offset, char* data, qint64 length,
                                        qint64& got)
{
    return m_real.readAt(handle, offset, data, length, got);
}

FileErrorCode StoppingFileCalls::writeAt(Handle handle, qint64 offset, const char* data,
                                         qint64 length)
{
    return goesAhead() ? m_real.writeAt(handle, offset, data, length) : FileError::Internal;
}

FileErrorCode StoppingFileCalls::resize(Handle handle, qint64 size)
{
    return goesAhead() ? m_real.resize(handle, size) : FileError::Internal;
}

FileErrorCode StoppingFileCalls::sync(Handle handle)
{
    return goesAhead() ? m_real.sync(handle) : FileError::Internal;
}

FileErrorCode StoppingFileCalls::close(Handle handle)
{
    // The descriptor is the test process's own: it is let go in any case.
    return m_real.close(handle);
}

FileErrorCode StoppingFileCalls::isOrdinaryFile(const QString& name, bool& exists)
{
    return m_real.isOrdinaryFile(name, exists);
}

FileErrorCode StoppingFileCalls::remove(const QString& name)
{
    return goesAhead() ? m_real.remove(name) : FileError::Internal;
}

FileErrorCode StoppingFileCalls::replace(const QString& from, const QString& to)
{
    return goesAhead() ? m_real.replace(from, to) : FileError::Internal;
}

FileErrorCode StoppingFileCalls::hold(const QString& name, Handle& holdHandle)
{
    return m_real.hold(name, holdHandle);
}

void StoppingFileCalls::release(Handle holdHandle)
{
    m_real.release(holdHandle);
}

FileErrorCode StoppingFileCalls::inspect(const QString& name, Entry& entry)
{
    return m_real.inspect(name, entry);
}

FileErrorCode StoppingFileCalls::resolveLink(const QString& name, QString& target)
{
    return m_real.resolveLink(name, target);
}

FileErrorCode StoppingFileCalls::createNew(const QString& name, const QString& model,
                                           Handle& handle)
{
    return goesAhead() ? m_real.createNew(name, model, handle) : FileError::Internal;
}

FileErrorCode StoppingFileCalls::sameFile(const QString& first, const QString& second, bool& same)
{
    return m_real.sameFile(first, second, same);
}

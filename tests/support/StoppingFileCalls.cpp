/*
 * Simulates a program cut off in the middle of its work on files: the changing calls here share
 * one counter, and from a chosen call on they fail with Internal without reaching next(). What the
 * earlier calls did stays on disk for the test to examine.
 */
#include "StoppingFileCalls.h"

bool StoppingFileCalls::goesAhead()
{
    // Refused calls count too, so the stop is lasting: with m_stopBefore at 3, calls 1 and 2 go
    // through and the third and later ones fail. At 0 or below nothing is stopped, but the count
    // still runs.
    ++m_changing;
    return m_stopBefore <= 0 || m_changing < m_stopBefore;
}

FileErrorCode StoppingFileCalls::writeAt(Handle handle, qint64 offset, const char* data,
                                         qint64 length)
{
    return goesAhead() ? next().writeAt(handle, offset, data, length) : FileError::Internal;
}

FileErrorCode StoppingFileCalls::resize(Handle handle, qint64 size)
{
    return goesAhead() ? next().resize(handle, size) : FileError::Internal;
}

FileErrorCode StoppingFileCalls::sync(Handle handle)
{
    return goesAhead() ? next().sync(handle) : FileError::Internal;
}

FileErrorCode StoppingFileCalls::remove(const QString& name)
{
    return goesAhead() ? next().remove(name) : FileError::Internal;
}

FileErrorCode StoppingFileCalls::replace(const QString& from, const QString& to)
{
    return goesAhead() ? next().replace(from, to) : FileError::Internal;
}

FileErrorCode StoppingFileCalls::exchange(const QString& first, const QString& second)
{
    return goesAhead() ? next().exchange(first, second) : FileError::Internal;
}

FileErrorCode StoppingFileCalls::placeNew(const QString& from, const QString& to)
{
    return goesAhead() ? next().placeNew(from, to) : FileError::Internal;
}

FileErrorCode StoppingFileCalls::createNew(const QString& name, const QString& model,
                                           Handle& handle)
{
    return goesAhead() ? next().createNew(name, model, handle) : FileError::Internal;
}

#pragma once

#include "FileCalls.h"

#include <QIODevice>
#include <QString>

namespace natport {

// An ordinary file read through the file calls, as a device for the readers
// that take one (import's input): so that a test's file calls reach it too.
class FileCallsReader final : public QIODevice
{
public:
    explicit FileCallsReader(FileCalls& calls) : m_calls(calls) {}
    ~FileCallsReader() override;
    FileCallsReader(const FileCallsReader&) = delete;
    FileCallsReader& operator=(const FileCallsReader&) = delete;

    // Opens `name` for reading from its start; the code of the failure, if
    // any, and errorString() says it for a message.
    FileErrorCode openFile(const QString& name);
    void close() override;
    qint64 size() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    FileCalls& m_calls;
    FileCalls::Handle m_handle = -1;
    bool m_open = false;
};

} // namespace natport

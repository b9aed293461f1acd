#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringDecoder>

#include <optional>

namespace natport {

// The bytes of an input to import, as a stream of lines: however long the
// input, only one block and the current line are held. A line ends in CR LF,
// LF or CR alone (what classic Mac programs write). A byte order mark is taken
// off; a UTF-16 input (what spreadsheets save as "Unicode text") comes out as
// UTF-8.
class ImportInput
{
public:
    static constexpr qsizetype MaxLine = qsizetype(1) << 20;
    // The most bytes read from one input.
    static constexpr qint64 MaxInput = qint64(1) << 30;

    // `device` open for reading; it is read from where it stands, at most
    // `mostBytes` of it.
    explicit ImportInput(QIODevice& device, qint64 mostBytes = MaxInput);

    // The next line, without its end. False at the end of the input and on a
    // failure to read, which failed() then tells. A line longer than MaxLine
    // bytes is cut there, and lineCut() says so: the rest of it (which may
    // have no end) is not read, nor anything after it, and the next call
    // fails. So does the call that would read past `mostBytes`.
    bool nextLine(QByteArray& line);
    // Of the line last read, from 1.
    int lineNumber() const { return m_line; }
    // "\r\n", "\n" or "\r": the end of the line last read; empty when it was
    // the last line of the input and had none.
    QByteArray lineEnd() const { return m_end; }
    bool lineCut() const { return m_cut; }

    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }
    // "UTF-8" when the input began with a UTF-8 or UTF-16 byte order mark;
    // empty without one.
    QString markedEncoding() const { return m_marked; }

private:
    bool fill(); // more bytes into m_buffer; false at the end or on a failure
    void start();
    // UTF-16 bytes decoded onto m_buffer; what may still be part of a
    // character (an odd byte, the first half of a surrogate pair) waits for
    // the next bytes unless these are the last.
    void appendUtf16(QByteArrayView bytes, bool last);

    QIODevice& m_device;
    const qint64 m_mostBytes;
    qint64 m_taken = 0;     // bytes read from the device
    bool m_stopped = false; // at a line cut short: the input ends there
    QByteArray m_buffer;
    qsizetype m_at = 0;
    bool m_started = false;
    bool m_atEnd = false;
    int m_line = 0;
    QByteArray m_end;
    bool m_cut = false;
    QString m_error;
    QString m_marked;
    std::optional<QStringDecoder::Encoding> m_utf16;
    QByteArray m_heldUtf16;
};

} // namespace natport

#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringDecoder>

#include <memory>
#include <optional>

struct UConverter;

namespace natport {

// The bytes of an input to import, as a stream of lines: however long the
// input, only one block and the current line are held. A line ends in CR LF,
// LF or CR alone (what classic Mac programs write). A byte order mark is taken
// off; a UTF-16 or UTF-32 input (what spreadsheets save as "Unicode text")
// comes out as UTF-8, as does one in a set that readAs() names.
class ImportInput
{
public:
    // The most of a line that is kept: a longer one is cut there, its rest
    // passed over (a reader then leaves out what it held).
    static constexpr qsizetype MaxLine = qsizetype(1) << 20;
    // The longest line read at all: one longer ends the input there.
    static constexpr qint64 MaxReadLine = qint64(16) << 20;
    // The most bytes read from one input.
    static constexpr qint64 MaxInput = qint64(1) << 30;

    // `device` open for reading; it is read from where it stands, at most
    // `mostBytes` of it.
    explicit ImportInput(QIODevice& device, qint64 mostBytes = MaxInput);
    ~ImportInput();

    // Before the first line: the input is in `encoding` (a KnownEncoding()
    // name). When that set does not write ASCII as ASCII (UTF-16, UTF-32,
    // UTF-7, EBCDIC), the whole input goes through its converter and comes
    // out as UTF-8, and true says so: its values are then UTF-8. A byte
    // sequence that is no character of the set comes out as the byte 0xFF,
    // which no UTF-8 text holds, so the value it is in is not stored. A byte
    // order mark still decides over `encoding`.
    bool readAs(const QString& encoding);

    // The next line, without its end. False at the end of the input and on a
    // failure to read, which failed() then tells. A line longer than MaxLine
    // bytes is cut there, and lineCut() says so; the rest of it is passed
    // over. A line longer than MaxReadLine ends the input: what is after that
    // (which may have no end) is not read, and the next call fails. So does
    // the call that would read past `mostBytes`.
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
    // Bytes through m_converter onto m_buffer as UTF-8; in a set that shifts
    // modes with ASCII bytes, each line on its own (see m_lineWise).
    void appendConverted(QByteArrayView bytes, bool last);
    void convert(QByteArrayView bytes, bool last);
    void useConverter(const char* name);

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
    QString m_readAs;
    // The bytes go through the converter in pieces of a fixed size, so that
    // where the reads of the input end changes nothing, not even at a wrong
    // sequence. ISO-2022-JP, HZ and UTF-7 write CR and LF as themselves, and
    // begin each line anew: their lines are converted one at a time.
    bool m_lineWise = false;
    QByteArray m_heldLine; // not yet converted
    struct CloseConverter
    {
        void operator()(UConverter* c) const;
    };
    std::unique_ptr<UConverter, CloseConverter> m_converter;
};

} // namespace natport

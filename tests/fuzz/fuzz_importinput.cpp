// The lines of an import's input: the same however the bytes arrive, also
// through a character set's converter, and nothing lost between them.

#include "FuzzCheck.h"
#include "FuzzTarget.h"

#include "formats/ImportInput.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Hands out its bytes a few at a time, as a pipe or a slow disk may.
class TricklingDevice final : public QIODevice
{
public:
    TricklingDevice(QByteArray bytes, quint32 seed) : m_bytes(std::move(bytes)), m_state(seed)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 size() const override { return m_bytes.size(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        m_state = m_state * 1103515245u + 12345u;
        const qint64 left = m_bytes.size() - m_at;
        const qint64 n = std::min<qint64>({maxSize, left, 1 + (m_state >> 16) % 13});
        std::memcpy(data, m_bytes.constData() + m_at, static_cast<std::size_t>(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_at = 0;
    quint32 m_state;
};

struct Lines
{
    QList<QByteArray> lines; // each with its end
    QString marked;
};

Lines Read(QIODevice& device, const QString& encoding = {})
{
    Lines out;
    natport::ImportInput input(device);
    input.readAs(encoding);
    QByteArray line;
    int number = 0;
    while (input.nextLine(line)) {
        FUZZ_CHECK(input.lineNumber() == ++number);
        FUZZ_CHECK(!input.lineCut());
        FUZZ_CHECK(!line.contains('\n') && !line.contains('\r'));
        out.lines.append(line + input.lineEnd());
    }
    FUZZ_CHECK(!input.failed());
    out.marked = input.markedEncoding();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const Lines whole = Read(buffer);
    TricklingDevice trickle(bytes, static_cast<quint32>(size));
    const Lines pieces = Read(trickle);
    FUZZ_CHECK(pieces.lines == whole.lines);
    FUZZ_CHECK(pieces.marked == whole.marked);

    // Read through a converter (a set that --encoding may name), the same.
    static const char* const sets[] = {"UTF-16LE",    "UTF-16BE", "UTF-32LE",  "UTF-7",
                                       "ISO-2022-JP", "IBM037",   "HZ-GB-2312"};
    const QString set = QString::fromLatin1(sets[size % std::size(sets)]);
    QBuffer again;
    again.setData(bytes);
    again.open(QIODevice::ReadOnly);
    TricklingDevice slowly(bytes, static_cast<quint32>(size) * 7u);
    FUZZ_CHECK(Read(again, set).lines == Read(slowly, set).lines);

    // Without a byte order mark the lines and their ends are the input.
    if (whole.marked.isEmpty())
        FUZZ_CHECK(whole.lines.join() == bytes);
    else if (bytes.startsWith("\xEF\xBB\xBF"))
        FUZZ_CHECK(whole.lines.join() == bytes.mid(3));
    return 0;
}

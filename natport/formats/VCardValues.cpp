#include "formats/VCardValues.h"

#include "formats/QuotedPrintable.h"
#include "text/InputText.h"

namespace natport {
namespace {

// Whether the name and parameters of a content line ask for quoted-printable.
bool StartsQuotedPrintable(const QString& line)
{
    qsizetype end = 0;
    bool quoted = false;
    while (end < line.size() && (quoted || line[end] != u':')) {
        if (line[end] == u'"')
            quoted = !quoted;
        ++end;
    }
    return line.left(end).contains(QStringLiteral("QUOTED-PRINTABLE"), Qt::CaseInsensitive);
}

bool IsQuotedPrintable(const VCardProperty& p)
{
    for (const QString& e : p.parameter(QStringLiteral("ENCODING"))) {
        if (e.compare(QStringLiteral("QUOTED-PRINTABLE"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return p.hasType(QStringLiteral("QUOTED-PRINTABLE"));
}

bool IsAscii(const QByteArray& bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

QString JoinedSoftLineBreaks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool quotedPrintable = false;
    bool continues = false; // the line before ended in a soft line break
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf(u'\n', at);
        const bool lastLine = end < 0;
        if (lastLine)
            end = text.size();
        QString line = text.mid(at, end - at);
        const bool cr = line.endsWith(u'\r');
        if (cr)
            line.chop(1);
        at = end + 1;

        // A soft break right before the end of the card is a fault of the
        // writer; the card still ends there.
        if (continues && line.startsWith(QStringLiteral("END:VCARD"), Qt::CaseInsensitive))
            continues = false;
        if (continues)
            out += u' ';
        else if (!line.isEmpty() && line[0] != u' ' && line[0] != u'\t')
            quotedPrintable = StartsQuotedPrintable(line);
        continues = quotedPrintable && line.endsWith(u'=');
        if (continues)
            line.chop(1);
        out += line;
        if (cr)
            out += u'\r';
        if (!lastLine)
            out += u'\n';
    }
    return out;
}

QString VCardValueText(const VCardProperty& p, const QString& fileEncoding,
                       VCardTextReading& reading)
{
    QByteArray bytes = p.value.toLatin1();
    if (IsQuotedPrintable(p))
        bytes = QuotedPrintableDecoded(bytes);
    if (IsAscii(bytes))
        return QString::fromLatin1(bytes);

    QString encoding = fileEncoding;
    const QStringList charsets = p.parameter(QStringLiteral("CHARSET"));
    if (!charsets.isEmpty()) {
        encoding = KnownEncoding(charsets.first());
        if (encoding.isEmpty()) {
            reading.unknownCharset = charsets.first();
            encoding = fileEncoding;
        }
    } else {
        reading.usedFallback = true;
    }
    if (encoding == u"UTF-8" && !IsUtf8(bytes)) {
        reading.notAsDeclared = true;
        encoding = QStringLiteral("Windows-1252");
    }
    return DecodedText(bytes, encoding);
}

} // namespace natport

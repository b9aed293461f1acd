/*
 * Undoes the transfer encoding of vCard values and leaves character sets alone.
 * StartsQuotedPrintable() and TakeSoftLineBreak() look at raw lines, since a value's lines must be
 * joined before it is decoded; the rest take a parsed property, and VCardValueBytes() picks the
 * decoder by its parameters.
 */
#include "formats/VCardValues.h"

#include "formats/QuotedPrintable.h"

namespace natport {

bool StartsQuotedPrintable(const QByteArray& line)
{
    // The first colon outside double quotes ends the parameters: in
    // NOTE;X="a:b";ENCODING=QUOTED-PRINTABLE:c the one between a and b is passed over. A line with
    // no such colon is searched whole.
    qsizetype end = 0;
    bool quoted = false;
    while (end < line.size() && (quoted || line[end] != ':')) {
        if (line[end] == '"')
            quoted = !quoted;
        ++end;
    }
    return QByteArrayView(line).first(end).toByteArray().toUpper().contains("QUOTED-PRINTABLE");
}

bool IsQuotedPrintable(const VCardProperty& p)
{
    for (const QString& e : p.parameter(QStringLiteral("ENCODING"))) {
        if (e.compare(QStringLiteral("QUOTED-PRINTABLE"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return p.hasType(QStringLiteral("QUOTED-PRINTABLE"));
}

bool TakeSoftLineBreak(QByteArray& line)
{
    qsizetype end = line.size();
    while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t'))
        --end;
    // An empty or all-blank line stops here untouched, before line[-1] could be read.
    if (end == 0 || line[end - 1] != '=')
        return false;
    line.truncate(end - 1);
    return true;
}

bool IsBase64(const VCardProperty& p)
{
    for (const QString& e : p.parameter(QStringLiteral("ENCODING"))) {
        if (e.compare(QStringLiteral("BASE64"), Qt::CaseInsensitive) == 0 ||
            e.compare(QStringLiteral("B"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return p.hasType(QStringLiteral("BASE64"));
}

bool VCardValueBytes(const VCardProperty& p, QByteArray& bytes)
{
    bytes = p.value.toLatin1();
    if (p.parameters.isEmpty())
        return true;
    if (IsQuotedPrintable(p)) {
        bytes = QuotedPrintableDecoded(bytes);
    } else if (IsBase64(p)) {
        // The strict decoder below gives up at a character outside the base64 alphabet, so the
        // blanks that folding leaves must go first.
        QByteArray compact;
        compact.reserve(bytes.size());
        for (const char c : std::as_const(bytes)) {
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                compact += c;
        }
        const auto decoded =
            QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            bytes.clear();
            return false;
        }
        bytes = *decoded;
    }
    return true;
}

} // namespace natport

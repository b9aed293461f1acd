/*
 * Finds and undoes quoted-printable in two stages: on raw lines, while they are still being
 * joined, and on the parsed property, once its value is complete.
 */
#include "formats/VCardValues.h"

#include "formats/QuotedPrintable.h"

namespace natport {

bool StartsQuotedPrintable(const QByteArray& line)
{
    qsizetype end = 0;
    bool quoted = false;
    // A colon inside quotes does not end the parameters; stopping at the first one outside keeps
    // words in the value from counting.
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
    if (end == 0 || line[end - 1] != '=')
        return false;
    line.truncate(end - 1);
    return true;
}

QByteArray VCardValueBytes(const VCardProperty& p)
{
    // Decoding works on the file's bytes; their character set is applied later.
    const QByteArray bytes = p.value.toLatin1();
    return IsQuotedPrintable(p) ? QuotedPrintableDecoded(bytes) : bytes;
}

} // namespace natport

/*
 * Decodes quoted-printable text in one pass over its bytes, testing each "=" first for a soft line
 * break, then for two hexadecimal digits.
 */
#include "formats/QuotedPrintable.h"

#include "text/TextForm.h"

namespace natport {

QByteArray QuotedPrintableDecoded(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = text[i];
        if (c != '=') {
            out += c;
            continue;
        }
        if (i + 1 < n && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (i + 2 < n && text[i + 1] == '\r' && text[i + 2] == '\n') {
            i += 2;
            continue;
        }
        // "=3D" gives 3 * 16 + 13 = 61, the byte "=", which is not looked at again.
        if (i + 2 < n) {
            const int high = HexDigitValue(text[i + 1]);
            const int low = HexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        if (i + 1 == n) // a soft break at the very end
            continue;
        // Adds just the "=": in "=G1" the "G1" then passes through the loop as ordinary bytes.
        out += c;
    }
    return out;
}

} // namespace natport

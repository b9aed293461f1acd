/*
 * Escapes a byte string so that it fits in one tab-separated field of one state line, and reads it
 * back; only '%' and control bytes change, so other fields pass through as they are.
 */
#include "dav/StateField.h"

#include "text/TextForm.h"

#include <algorithm>

namespace natport {

QByteArray StateField(QByteArrayView value)
{
    static const char kHex[] = "0123456789ABCDEF";
    if (std::none_of(value.begin(), value.end(), [](char c) {
            // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative
            // there, and so count as below 0x20.
            const auto u = static_cast<unsigned char>(c);
            return u < 0x20 || u == 0x7f || c == '%';
        }))
        return value.toByteArray();
    QByteArray field;
    field.reserve(value.size());
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '%') {
            field += '%';
            // A tab, 0x09, becomes %09: the high half first, then the low.
            field += kHex[u >> 4];
            field += kHex[u & 0xf];
        } else {
            field += c;
        }
    }
    return field;
}

bool FromStateField(QByteArrayView field, QByteArray& value)
{
    if (!field.contains('%')) {
        value = field.toByteArray();
        return true;
    }
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            out += field[i];
            continue;
        }
        if (i + 2 >= field.size())
            return false;
        const int high = HexDigitValue(field[i + 1]);
        const int low = HexDigitValue(field[i + 2]);
        if (high < 0 || low < 0)
            return false;
        out += char(high * 16 + low);
        i += 2;
    }
    // Set only on success, so a failed read leaves the caller's value alone.
    value = out;
    return true;
}

} // namespace natport

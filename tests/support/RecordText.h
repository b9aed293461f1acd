#pragma once

// Texts the suites compare: records as the bytes the data file holds, and
// test input written in UTF-8.

#include "BirthdayRecord.h"

#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

// One line of hexadecimal bytes per record, as encoded for the data file.
inline QString RecordsHex(const QList<BirthdayRecord>& records)
{
    QStringList lines;
    for (const BirthdayRecord& r : records)
        lines.append(QString::fromLatin1(r.encode().toHex()));
    return lines.join(u'\n');
}

// The text of UTF-8 bytes; a U+FEFF opening it is kept, which
// QString::fromUtf8() would drop.
inline QString Utf8Text(const char* utf8)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder(utf8);
}

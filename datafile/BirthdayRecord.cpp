/*
 * Converts an entry between its fields and the fixed 164-byte form in the data file. Encoding lays
 * converted text over blanks and writes numbers as little-endian doubles; decoding first completes
 * a short buffer and then reads the same offsets, so a change of layout has to reach both
 * directions. Fitting brings text to its stored form without making bytes, and equality rests on
 * it: entries that would be stored with the same text and numbers count as equal.
 */
#include "BirthdayRecord.h"

#include "Cp1252.h"
#include "Transliteration.h"

#include <QList>
#include <QtEndian>

#include <cstring>

namespace {

// The fields lie without gaps: two names of 30 end at 60, three doubles of 8 at 84, two phones of
// 15 at 99 and 114, and the 50 of the e-mail at 164.
constexpr int kDayOffset = 60;
constexpr int kMonthOffset = 68;
constexpr int kYearOffset = 76;
constexpr int kHomePhoneOffset = 84;
constexpr int kBusinessPhoneOffset = 99;
constexpr int kEmailOffset = 114;

void putText(char* out, const QString& text, int width)
{
    // Conversion comes before the cut because it can lengthen the text. With one byte a character,
    // cutting bytes never splits one; a shorter text such as "Ann" in a width of 30 keeps 27 of
    // the blanks set below.
    QByteArray bytes = cp1252::fromUnicode(text);
    bytes.resize(qMin<qsizetype>(bytes.size(), width));
    std::memset(out, ' ', static_cast<size_t>(width));
    std::memcpy(out, bytes.constData(), static_cast<size_t>(bytes.size()));
}

void putDouble(char* out, double value)
{
    // The value passes through an integer of the same bits, so that the byte order can be set
    // whatever the machine's own is.
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian(bits, out);
}

QString getText(const char* in, int width)
{
    return cp1252::toUnicode(QByteArrayView(in, width));
}

double getDouble(const char* in)
{
    // Reads byte-wise in effect, so the address needs no alignment; Day at offset 60 is not on an
    // 8-byte boundary of the record.
    const quint64 bits = qFromLittleEndian<quint64>(in);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

double RecordDay(const char* record)
{
    return getDouble(record + kDayOffset);
}

double RecordMonth(const char* record)
{
    return getDouble(record + kMonthOffset);
}

double RecordYear(const char* record)
{
    return getDouble(record + kYearOffset);
}

void CompleteRecordBytes(QByteArrayView bytes, char* out)
{
    if (bytes.size() >= RecordLength) {
        std::memcpy(out, bytes.data(), RecordLength);
        return;
    }
    std::memset(out, ' ', RecordLength);
    // These 24 bytes are the three doubles, and all-zero bits are 0.0, while blanks would read as
    // some other number. The given bytes then go on top: a buffer of 64 bytes supplies four bytes
    // of Day and leaves four zeros.
    std::memset(out + kDayOffset, 0, 24);
    if (!bytes.isEmpty())
        std::memcpy(out, bytes.data(), static_cast<size_t>(bytes.size()));
}

QString FitField(const QString& text, int width)
{
    // The text in the form it is stored in (composed, letters Windows-1252
    // lacks in Latin ones), counted in characters, not UTF-16 units, so that
    // every character takes the one place it takes in the file: one outside
    // the BMP is stored as one '?'.
    if (cp1252::heldAsLatin1(text)) // one UTF-16 unit a character
        return text.size() >= width ? text.left(width) : text + QString(width - text.size(), u' ');
    // One letter can become several, as "Щ" becomes "Shch", so the length is counted after this
    // step.
    const QString composed = cp1252::nearestForm(text);
    const QList<uint> ucs4 = composed.toUcs4();
    if (ucs4.size() == width)
        return composed;
    // Cut by code points, so a surrogate pair is never split.
    if (ucs4.size() > width)
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(ucs4.constData()), width);
    return composed + QString(width - ucs4.size(), u' ');
}

BirthdayRecord BirthdayRecord::fitted() const
{
    BirthdayRecord r = *this;
    r.FirstName = FitField(FirstName, FirstNameWidth);
    r.LastName = FitField(LastName, LastNameWidth);
    r.HomePhone = FitField(HomePhone, HomePhoneWidth);
    r.BusinessPhone = FitField(BusinessPhone, BusinessPhoneWidth);
    r.Email = FitField(Email, EmailWidth);
    return r;
}

QByteArray BirthdayRecord::encode() const
{
    QByteArray out(RecordLength, ' ');
    char* p = out.data();
    putText(p, FirstName, FirstNameWidth);
    putText(p + FirstNameWidth, LastName, LastNameWidth);
    putDouble(p + kDayOffset, Day);
    putDouble(p + kMonthOffset, Month);
    putDouble(p + kYearOffset, Year);
    putText(p + kHomePhoneOffset, HomePhone, HomePhoneWidth);
    putText(p + kBusinessPhoneOffset, BusinessPhone, BusinessPhoneWidth);
    putText(p + kEmailOffset, Email, EmailWidth);
    return out;
}

BirthdayRecord BirthdayRecord::decode(QByteArrayView bytes)
{
    // A short buffer (a file cut since it was counted) reads as blanks and zeros.
    char buf[RecordLength];
    CompleteRecordBytes(bytes, buf);

    BirthdayRecord r;
    // Trailing blanks are kept: a decoded text has its field's full width and differs from the
    // same text as typed until that is fitted.
    r.FirstName = getText(buf, FirstNameWidth);
    r.LastName = getText(buf + FirstNameWidth, LastNameWidth);
    r.Day = getDouble(buf + kDayOffset);
    r.Month = getDouble(buf + kMonthOffset);
    r.Year = getDouble(buf + kYearOffset);
    r.HomePhone = getText(buf + kHomePhoneOffset, HomePhoneWidth);
    r.BusinessPhone = getText(buf + kBusinessPhoneOffset, BusinessPhoneWidth);
    r.Email = getText(buf + kEmailOffset, EmailWidth);
    return r;
}

bool operator==(const BirthdayRecord& a, const BirthdayRecord& b)
{
    // The same fields are the same stored form; only differing ones need
    // fitting to tell.
    if (a.FirstName == b.FirstName && a.LastName == b.LastName && a.Day == b.Day &&
        a.Month == b.Month && a.Year == b.Year && a.HomePhone == b.HomePhone &&
        a.BusinessPhone == b.BusinessPhone && a.Email == b.Email)
        return true;
    // "Ann" and "Ann" followed by 27 blanks become the same text here. Numbers are compared by
    // value, so a NaN makes an entry unequal even to itself.
    const BirthdayRecord x = a.fitted();
    const BirthdayRecord y = b.fitted();
    return x.FirstName == y.FirstName && x.LastName == y.LastName && x.Day == y.Day &&
           x.Month == y.Month && x.Year == y.Year && x.HomePhone == y.HomePhone &&
           x.BusinessPhone == y.BusinessPhone && x.Email == y.Email;
}

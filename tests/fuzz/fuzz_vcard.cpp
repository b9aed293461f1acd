// vCard files as natport imports them, quoted-printable values included; the
// quoted-printable decoder and the folding of long lines on their own.

#include "FuzzCheck.h"
#include "FuzzTarget.h"
#include "ImportChecks.h"
#include "JoinChecks.h"

#include "formats/ImportFormats.h"
#include "formats/QuotedPrintable.h"
#include "formats/VCard.h"

namespace {

QByteArrayView Bytes(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)};
}

// Every byte written as "=XX", in capitals or small letters, with a soft line
// break now and then: decoding must give the bytes back.
void QuotedPrintableRoundTrip(QByteArrayView bytes)
{
    static constexpr char upper[] = "0123456789ABCDEF";
    static constexpr char lower[] = "0123456789abcdef";
    QByteArray encoded;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const char* digits = (b & 1) ? lower : upper;
        encoded += '=';
        encoded += digits[b >> 4];
        encoded += digits[b & 15];
        if (i % 7 == 6)
            encoded += (b & 2) ? "=\r\n" : "=\n";
    }
    FUZZ_CHECK(natport::QuotedPrintableDecoded(encoded) == bytes);
    // Decoding never makes text longer.
    FUZZ_CHECK(natport::QuotedPrintableDecoded(bytes).size() <= bytes.size());
}

// A value written as one folded content line reads back as it was.
void FoldingRoundTrip(const QString& text)
{
    const QString escaped = natport::VCardEscaped(text);
    const QByteArray line = natport::VCardLine(QStringLiteral("NOTE"), escaped);
    for (const QByteArray& physical : line.split('\n')) {
        if (!physical.isEmpty())
            FUZZ_CHECK(physical.size() <= 76 && physical.endsWith('\r'));
    }
    QList<natport::VCardCard> cards;
    QString error;
    FUZZ_CHECK(natport::ParseVCards(QString::fromUtf8("BEGIN:VCARD\r\n" + line + "END:VCARD\r\n"),
                                    cards, error));
    FUZZ_CHECK(cards.size() == 1 && cards[0].properties.size() == 1);
    FUZZ_CHECK(cards[0].properties[0].value == escaped);
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    FUZZ_CHECK(natport::VCardUnescaped(escaped) == plain);
}

void Import(const QByteArray& bytes, const QString& encoding)
{
    natport::ImportOptions options;
    options.encoding = encoding;
    natport::ImportReading reading;
    QString error;
    if (!natport::ReadImport(QStringLiteral("vcf"), bytes, options, reading, error)) {
        FUZZ_CHECK(!error.isEmpty());
        return;
    }
    CheckImported(reading);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = Bytes(data, size).toByteArray();
    Import(bytes, {});
    Import(bytes, QStringLiteral("ISO-8859-1"));
    joinchecks::CheckJoinedCards(QStringLiteral("vcf"), bytes);
    QuotedPrintableRoundTrip(bytes);
    FoldingRoundTrip(QString::fromUtf8(bytes));

    QList<natport::VCardCard> cards;
    QString error;
    if (natport::ParseVCards(QString::fromUtf8(bytes), cards, error)) {
        for (const natport::VCardCard& card : cards) {
            for (const natport::VCardProperty& p : card.properties) {
                FUZZ_CHECK(!p.name.isEmpty() && p.name == p.name.toUpper());
                natport::VCardParts(p.value);
            }
        }
    } else {
        FUZZ_CHECK(!error.isEmpty());
    }
    return 0;
}

#include "formats/VCardImport.h"

#include "FieldText.h"

#include "formats/ImportFormats.h"
#include "formats/PhoneChoice.h"
#include "formats/VCard.h"
#include "formats/VCardValues.h"
#include "text/DateProblems.h"
#include "text/InputText.h"
#include "text/TextForm.h"
#include "text/ValueText.h"

#include <QDate>
#include <QRegularExpression>

namespace natport {
namespace {

// No more of these are kept for one card: a card is one person.
constexpr qsizetype MaxKeptProperties = 1000;

// The properties an entry is made of; the rest of a card is passed over.
bool IsRead(const QString& name)
{
    return name == u"N" || name == u"FN" || name == u"BDAY" || name == u"TEL" || name == u"EMAIL" ||
           name == u"X-ABLABEL";
}

bool IsAscii(const QByteArray& bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Text from the file quoted in a message, in the file's own characters.
QString Quoted(const QString& latin1)
{
    QString text;
    ReadValueBytes(latin1.toLatin1(), QStringLiteral("UTF-8"), false, text);
    return text;
}

struct Card
{
    int number = 0; // from 1
    int line = 0;   // of its BEGIN:VCARD
    QList<VCardProperty> properties;
    QString charset; // the first CHARSET one of its properties names
    QString damage;  // why it cannot be read; empty when it can

    QString label() const { return QStringLiteral("card %1 on line %2").arg(number).arg(line); }
    const VCardProperty* first(const QString& name) const
    {
        for (const VCardProperty& p : properties) {
            if (p.name == name)
                return &p;
        }
        return nullptr;
    }
};

// Apple writes a birthday without a year with a stand-in year, and names that
// year in X-APPLE-OMIT-YEAR.
bool YearIsOmitted(const VCardProperty& bday, double year)
{
    for (const QString& omitted : bday.parameter(QStringLiteral("X-APPLE-OMIT-YEAR"))) {
        bool ok = false;
        const int y = omitted.trimmed().toInt(&ok);
        if (ok && y == year)
            return true;
    }
    return false;
}

QStringList TypesOf(const VCardProperty& p)
{
    QStringList types;
    for (const QString& t : p.parameter(QStringLiteral("TYPE"))) {
        for (const QString& one : t.split(u','))
            types.append(one.trimmed().toLower());
    }
    return types;
}

class VCardReader final : public EntryReader
{
public:
    VCardReader(ImportInput& input, const ImportOptions& options, ImportReport& report)
        : m_input(input), m_options(options), m_report(report)
    {
    }

    Step next(ImportedEntry& entry) override;

private:
    bool physical(QByteArray& line, int& number, bool& cut);
    bool logical(QByteArray& text, int& number, bool& cut);
    void append(QByteArray& text, QByteArrayView part, bool& cut) const;
    void keep(const VCardProperty& p, bool cut);
    bool entryOf(const Card& card, ImportedEntry& e);
    bool valueText(const Card& card, const VCardProperty& p, QString& text);
    PhoneKind kindOf(const Card& card, const VCardProperty& tel, QString& label);

    ImportInput& m_input;
    const ImportOptions& m_options;
    ImportReport& m_report;
    QByteArray m_peek; // a line read ahead to see that the one before has ended
    int m_peekNumber = 0;
    bool m_peekCut = false;
    bool m_havePeek = false;
    Card m_card;
    bool m_inCard = false;
    int m_cards = 0;
};

bool VCardReader::physical(QByteArray& line, int& number, bool& cut)
{
    if (m_havePeek) {
        m_havePeek = false;
        line = std::move(m_peek);
        number = m_peekNumber;
        cut = m_peekCut;
        return true;
    }
    if (!m_input.nextLine(line))
        return false;
    number = m_input.lineNumber();
    cut = m_input.lineCut();
    return true;
}

void VCardReader::append(QByteArray& text, QByteArrayView part, bool& cut) const
{
    if (text.size() + part.size() > ImportInput::MaxLine)
        cut = true;
    else
        text += part;
}

// One content line: folded lines and quoted-printable soft line breaks
// joined. False at the end of the input.
bool VCardReader::logical(QByteArray& text, int& number, bool& cut)
{
    do {
        if (!physical(text, number, cut))
            return false;
    } while (text.trimmed().isEmpty());
    const bool quotedPrintable = StartsQuotedPrintable(text);
    QByteArray next;
    int nextNumber = 0;
    bool nextCut = false;
    while (true) {
        const bool soft = quotedPrintable && TakeSoftLineBreak(text);
        if (!physical(next, nextNumber, nextCut))
            return true;
        cut = cut || nextCut;
        // A soft break right before the end of the card is a fault of the
        // writer; the card still ends there.
        if (soft && !next.trimmed().toUpper().startsWith("END:VCARD")) {
            append(text, next, cut);
            continue;
        }
        if (!soft && !next.isEmpty() && (next[0] == ' ' || next[0] == '\t')) {
            append(text, QByteArrayView(next).sliced(1), cut);
            continue;
        }
        m_peek = std::move(next);
        m_peekNumber = nextNumber;
        m_peekCut = nextCut;
        m_havePeek = true;
        return true;
    }
}

void VCardReader::keep(const VCardProperty& p, bool cut)
{
    if (m_card.charset.isEmpty()) {
        const QStringList charsets = p.parameter(QStringLiteral("CHARSET"));
        if (!charsets.isEmpty())
            m_card.charset = charsets.first();
    }
    if (!IsRead(p.name))
        return;
    if (cut) {
        m_card.damage = QStringLiteral("line %1: its %2 is longer than %3 bytes")
                            .arg(p.line)
                            .arg(p.name)
                            .arg(ImportInput::MaxLine);
        return;
    }
    if (m_card.properties.size() >= MaxKeptProperties) {
        m_card.damage = QStringLiteral("line %1: it holds more than %2 names, telephone numbers "
                                       "and e-mail addresses")
                            .arg(p.line)
                            .arg(MaxKeptProperties);
        return;
    }
    m_card.properties.append(p);
}

EntryReader::Step VCardReader::next(ImportedEntry& entry)
{
    QByteArray text;
    int number = 0;
    bool cut = false;
    while (true) {
        if (!logical(text, number, cut)) {
            if (m_input.failed())
                return fail(QStringLiteral("cannot read on after line %1: %2")
                                .arg(m_input.lineNumber())
                                .arg(m_input.error()));
            if (m_inCard) {
                m_inCard = false;
                m_report.damaged(QStringLiteral("%1 skipped as damaged: it has no END:VCARD")
                                     .arg(m_card.label()));
            }
            return Step::End;
        }
        VCardProperty p;
        QString error;
        const bool parsed = ParseVCardProperty(number, QString::fromLatin1(text), p, error);
        if (parsed && p.name == u"BEGIN" && IsVCardWord(p.value)) {
            if (m_inCard)
                m_report.damaged(QStringLiteral("%1 skipped as damaged: it has no END:VCARD "
                                                "before the card of line %2")
                                     .arg(m_card.label())
                                     .arg(number));
            m_card = Card();
            m_card.number = ++m_cards;
            m_card.line = number;
            m_inCard = true;
            continue;
        }
        if (parsed && p.name == u"END" && IsVCardWord(p.value)) {
            if (!m_inCard) {
                if (m_cards == 0)
                    return fail(
                        QStringLiteral("line %1: END:VCARD without BEGIN:VCARD").arg(number));
                m_report.damaged(
                    QStringLiteral("line %1: END:VCARD without BEGIN:VCARD is passed over")
                        .arg(number));
                continue;
            }
            m_inCard = false;
            if (!m_card.damage.isEmpty()) {
                m_report.damaged(
                    QStringLiteral("%1 skipped as damaged: %2").arg(m_card.label(), m_card.damage));
                continue;
            }
            if (entryOf(m_card, entry))
                return Step::Entry;
            continue;
        }
        if (!m_inCard) {
            if (m_cards == 0)
                return fail(QStringLiteral("line %1: text outside a card (BEGIN:VCARD ... "
                                           "END:VCARD)")
                                .arg(number));
            m_report.damaged(
                QStringLiteral("line %1: text outside a card is passed over").arg(number));
            continue;
        }
        if (!m_card.damage.isEmpty())
            continue;
        if (!parsed) {
            m_card.damage = Quoted(error);
            continue;
        }
        keep(p, cut);
    }
}

bool VCardReader::valueText(const Card& card, const VCardProperty& p, QString& text)
{
    const QByteArray bytes = VCardValueBytes(p);
    if (IsAscii(bytes)) {
        text = QString::fromLatin1(bytes);
        return true;
    }
    const bool forced = !m_options.encoding.isEmpty();
    QString encoding = m_options.encoding;
    if (!forced) {
        const QString given = p.parameter(QStringLiteral("CHARSET")).value(0);
        encoding = KnownEncoding(given.isEmpty() ? card.charset : given);
        if (encoding.isEmpty()) {
            encoding = QStringLiteral("UTF-8");
            if (!given.isEmpty() || !card.charset.isEmpty())
                m_report.note(
                    QStringLiteral("%1: the character set \"%2\" of its %3 on line %4 "
                                   "is not known; it is read as UTF-8")
                        .arg(card.label(),
                             fieldtext::OneLineText(given.isEmpty() ? card.charset : given), p.name)
                        .arg(p.line));
        }
    }
    switch (ReadValueBytes(bytes, encoding, forced, text)) {
    case ValueReading::Text: return true;
    case ValueReading::ReadAsWindows1252:
        m_report.readAsWindows1252(QStringLiteral("line %1").arg(p.line));
        return true;
    case ValueReading::Spoiled: break;
    }
    m_report.note(QStringLiteral("%1: its %2 on line %3 is not valid %4 text (\"%5\"); it is "
                                 "left out")
                      .arg(card.label(), p.name)
                      .arg(p.line)
                      .arg(encoding, fieldtext::OneLineText(VCardUnescaped(text))));
    text.clear();
    return false;
}

PhoneKind VCardReader::kindOf(const Card& card, const VCardProperty& tel, QString& label)
{
    const QStringList types = TypesOf(tel);
    const auto has = [&](const char16_t* t) { return types.contains(QString::fromUtf16(t)); };
    if (has(u"fax") || has(u"pager") || has(u"modem") || has(u"bbs")) {
        label = types.join(u',');
        return PhoneKind::NotVoice;
    }
    // An address book's own label for a group ("item1.X-ABLABEL").
    if (!tel.group.isEmpty()) {
        for (const VCardProperty& p : card.properties) {
            if (p.name != u"X-ABLABEL" || p.group.compare(tel.group, Qt::CaseInsensitive) != 0)
                continue;
            QString text;
            valueText(card, p, text);
            const PhoneKind kind = PhoneKindOfLabel(VCardUnescaped(text));
            if (kind != PhoneKind::Plain) {
                label = VCardUnescaped(text).trimmed();
                // Apple's own labels: "_$!<HomeFAX>!$_".
                if (label.startsWith(u"_$!<") && label.endsWith(u">!$_"))
                    label = label.mid(4, label.size() - 8);
                return kind;
            }
        }
    }
    label = types.join(u',');
    if (has(u"home"))
        return PhoneKind::Home;
    if (has(u"work"))
        return PhoneKind::Work;
    if (has(u"cell") || has(u"iphone") || has(u"mobile"))
        return PhoneKind::Mobile;
    return PhoneKind::Plain;
}

bool VCardReader::entryOf(const Card& card, ImportedEntry& e)
{
    e = ImportedEntry();
    e.source = card.label();
    QString text;
    if (const VCardProperty* n = card.first(QStringLiteral("N")); n && valueText(card, *n, text)) {
        const QStringList parts = VCardParts(text);
        // As the card has them: natport's own cards keep blanks at the start.
        e.lastName = parts.value(0);
        e.firstName = parts.value(1);
        if (const QString additional = parts.value(2).trimmed(); !additional.isEmpty())
            e.firstName = (e.firstName.trimmed() + u' ' + additional).trimmed();
    }
    if (e.firstName.isEmpty() && e.lastName.isEmpty()) {
        if (const VCardProperty* fn = card.first(QStringLiteral("FN"));
            fn && valueText(card, *fn, text)) {
            NameFromFullName(e, VCardUnescaped(text));
        }
    }
    if (e.firstName.isEmpty() && e.lastName.isEmpty()) {
        m_report.skip(QStringLiteral("%1 skipped: it has no name").arg(e.source));
        return false;
    }
    NameTheSource(e);
    const QString& who = e.source;

    const VCardProperty* bday = card.first(QStringLiteral("BDAY"));
    if (!bday) {
        m_report.skip(QStringLiteral("%1 skipped: it has no birthday").arg(who));
        return false;
    }
    valueText(card, *bday, text);
    const QString bdayText = fieldtext::OneLineText(VCardUnescaped(text).trimmed());
    if (!ReadVCardDate(bdayText, e.day, e.month, e.year)) {
        m_report.skip(
            QStringLiteral("%1 skipped: its birthday \"%2\" is no date").arg(who, bdayText));
        return false;
    }
    if (YearIsOmitted(*bday, e.year))
        e.year = 0;
    if (const QString problem = ImportedDateProblem(e.day, e.month, e.year); !problem.isEmpty()) {
        m_report.skip(QStringLiteral("%1 skipped: its birthday \"%2\" cannot be stored: %3")
                          .arg(who, bdayText, problem));
        return false;
    }

    QList<OfferedPhone> phones;
    QStringList addresses;
    for (const VCardProperty& p : card.properties) {
        if (p.name == u"TEL") {
            if (!valueText(card, p, text))
                continue;
            QString number = VCardUnescaped(text);
            if (number.startsWith(QStringLiteral("tel:"), Qt::CaseInsensitive))
                number = number.mid(4);
            OfferedPhone phone;
            phone.number = number;
            phone.kind = kindOf(card, p, phone.label);
            phones.append(phone);
        } else if (p.name == u"EMAIL") {
            if (!valueText(card, p, text))
                continue;
            const QString address = VCardUnescaped(text);
            if (!UnpaddedField(address).isEmpty())
                addresses.append(address);
        }
    }
    ChoosePhones(phones, e, m_report);
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        if (i == 0)
            e.email = addresses[i];
        else
            m_report.note(QStringLiteral("%1: the e-mail address %2 is not imported: the entry "
                                         "has one e-mail field")
                              .arg(who, fieldtext::OneLineText(addresses[i])));
    }
    return true;
}

} // namespace

bool ReadVCardDate(const QString& given, double& day, double& month, double& year)
{
    static const QRegularExpression withYear(
        QStringLiteral("^(\\d{4})-?(\\d{2})-?(\\d{2})(T.*)?$"));
    static const QRegularExpression withoutYear(QStringLiteral("^--(\\d{2})-?(\\d{2})(T.*)?$"));
    const QString value = given.trimmed();
    int y = 0;
    int m = 0;
    int d = 0;
    if (const QRegularExpressionMatch match = withYear.match(value); match.hasMatch()) {
        y = match.captured(1).toInt();
        m = match.captured(2).toInt();
        d = match.captured(3).toInt();
        if (!QDate(y, m, d).isValid())
            return false;
    } else if (const QRegularExpressionMatch bare = withoutYear.match(value); bare.hasMatch()) {
        m = bare.captured(1).toInt();
        d = bare.captured(2).toInt();
        if (!QDate(2000, m, d).isValid())
            return false;
    } else {
        return false;
    }
    day = d;
    month = m;
    year = y;
    return true;
}

std::unique_ptr<EntryReader> MakeVCardReader(ImportInput& input, const ImportOptions& options,
                                             ImportReport& report)
{
    return std::make_unique<VCardReader>(input, options, report);
}

} // namespace natport

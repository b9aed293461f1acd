/*
 * Reads vCards line by line and turns each usable one into an ImportedEntry. physical() delivers
 * single lines, logical() joins the folded ones, and next() parses them and tracks where cards
 * begin and end, while keep() gathers the wanted properties in m_card. At END:VCARD entryOf()
 * makes the entry, or reports why there is none. Text stays in Latin-1 form, one character per
 * byte, until valueText() decodes it, because the character set may differ from property to
 * property.
 */
#include "formats/VCardImport.h"

#include "FieldText.h"

#include "formats/ImportFormats.h"
#include "formats/NameReadings.h"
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
    // The names compare exactly because ParseVCardProperty() gives them in capitals and without
    // their group.
    return name == u"N" || name == u"FN" || name == u"BDAY" || name == u"TEL" || name == u"EMAIL" ||
           name == u"X-ABLABEL" || name == u"X-PHONETIC-FIRST-NAME" ||
           name == u"X-PHONETIC-LAST-NAME";
}

// The properties that make an entry whatever else a card holds.
bool IsNameOrBirthday(const QString& name)
{
    return name == u"N" || name == u"FN" || name == u"BDAY";
}

// Where a line holds BEGIN:VCARD after other text (the END:VCARD of a file
// that had no line break at its end, and the next file after it): there, or
// -1. The value of an AGENT, an embedded card, is not parted.
qsizetype JoinedBegin(const QByteArray& line)
{
    // By its colon: a line holds few of them.
    qsizetype at = -1;
    // The search starts at 6 so that a match has at least one character before BEGIN. A line that
    // itself starts with BEGIN:VCARD has its colon at 5 and is left whole. In
    // "END:VCARDBEGIN:VCARD" the colon at 14 gives 9.
    for (qsizetype colon = line.indexOf(':', 6); colon >= 0 && at < 0;
         colon = line.indexOf(':', colon + 1)) {
        const QByteArrayView view(line);
        if (view.sliced(colon - 5, 5).compare("BEGIN", Qt::CaseInsensitive) == 0 &&
            view.sliced(colon + 1)
                    .first(qMin<qsizetype>(5, view.size() - colon - 1))
                    .compare("VCARD", Qt::CaseInsensitive) == 0)
            at = colon - 5;
    }
    if (at < 1)
        return -1;
    const QByteArray before = line.left(at);
    // A line that starts with a blank may continue a folded value, and parting it would tear that
    // value. Blanks alone before BEGIN are mere indentation.
    if (before.trimmed().isEmpty() || before.startsWith(' ') || before.startsWith('\t'))
        return -1;
    qsizetype nameEnd = 0;
    while (nameEnd < before.size() && before[nameEnd] != ';' && before[nameEnd] != ':')
        ++nameEnd;
    // Parameters and group are taken off first, so "item1.AGENT;TYPE=X:BEGIN:VCARD" is recognised
    // as an AGENT too.
    QByteArray name = before.left(nameEnd).trimmed().toUpper();
    if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0)
        name = name.mid(dot + 1);
    return name == "AGENT" ? -1 : at;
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
    // The characters stand for the bytes of the input, so toLatin1() gives those bytes back
    // unchanged, to be read as UTF-8.
    QString text;
    ReadValueBytes(latin1.toLatin1(), QStringLiteral("UTF-8"), false, text);
    return text;
}

// The card now being gathered. next() replaces it at each BEGIN:VCARD outside an AGENT, so nothing
// such as a character set carries over from one card to the next.
struct Card
{
    int number = 0; // from 1
    int line = 0;   // of its BEGIN:VCARD
    QList<VCardProperty> properties;
    QString charset; // the first CHARSET one of its properties names
    QString damage;  // why it cannot be read; empty when it can

    QString label() const { return QStringLiteral("card %1 on line %2").arg(number).arg(line); }
    // When a property is repeated the first one counts. The pointer leads into `properties` and
    // does not outlast a change to that list.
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
    // With X-APPLE-OMIT-YEAR=1604 and a birthday of 1604-12-20 the years agree, and the caller
    // stores the day without a year. A parameter that is no number is passed over.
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
        // Split once more because a quoted parameter may hold several types in one value, as in
        // TYPE="home,voice".
        for (const QString& one : t.split(u','))
            types.append(one.trimmed().toLower());
    }
    return types;
}

// Holds its place in the input between calls of next(): a line read ahead, the rest of a parted
// line and the count of cards all outlast the entry returned.
class VCardReader final : public EntryReader
{
public:
    VCardReader(ImportInput& input, const ImportOptions& options, ImportReport& report)
        : m_input(input), m_options(options), m_report(report)
    {
    }

    Step next(ImportedEntry& entry) override;

private:
    // `cut` travels with a line from here to keep() and means that part of its text is missing
    // because it was too long.
    bool physical(QByteArray& line, int& number, bool& cut);
    bool logical(QByteArray& text, int& number, bool& cut);
    void append(QByteArray& text, QByteArrayView part, bool& cut) const;
    void keep(const VCardProperty& p, bool cut);
    bool entryOf(const Card& card, ImportedEntry& e);
    bool valueText(const Card& card, const VCardProperty& p, QString& text);
    PhoneKind kindOf(const Card& card, const VCardProperty& tel, QString& label);
    void readingsOf(const Card& card, ImportedEntry& e);

    ImportInput& m_input;
    const ImportOptions& m_options;
    ImportReport& m_report;
    QByteArray m_peek; // a line read ahead to see that the one before has ended
    int m_peekNumber = 0;
    bool m_peekCut = false;
    bool m_havePeek = false;
    QByteArray m_rest; // what follows a BEGIN:VCARD found inside a line
    int m_restNumber = 0;
    bool m_restCut = false;
    bool m_haveRest = false;
    Card m_card;
    bool m_inCard = false;
    // Counts damaged and skipped cards as well, so the numbers in messages match the order in the
    // input. While it is 0, text outside a card ends the import instead of being passed over.
    int m_cards = 0;
    bool m_agentFollows = false; // an empty AGENT: the card embedded in it follows
    int m_agentDepth = 0;        // inside that many embedded cards, passed over
    bool m_keptFull = false;     // the card has as many properties as are kept
};

// The sources are tried in input order: the line read ahead comes before the rest of a parted
// line, and that before fresh input. Taking them in another order would mix the lines of two
// cards.
bool VCardReader::physical(QByteArray& line, int& number, bool& cut)
{
    // A line read ahead has been through JoinedBegin() already, so it is returned as it is.
    if (m_havePeek) {
        m_havePeek = false;
        line = std::move(m_peek);
        number = m_peekNumber;
        cut = m_peekCut;
        return true;
    }
    if (m_haveRest) {
        m_haveRest = false;
        line = std::move(m_rest);
        number = m_restNumber;
        cut = m_restCut;
    } else {
        if (!m_input.nextLine(line))
            return false;
        number = m_input.lineNumber();
        cut = m_input.lineCut();
    }
    // A card begins where BEGIN:VCARD stands, whatever is before it.
    if (const qsizetype at = JoinedBegin(line); at > 0) {
        m_rest = line.mid(at);
        m_restNumber = number;
        m_restCut = cut;
        m_haveRest = true;
        line.truncate(at);
        // The front part ends inside the line, so it is complete; text lost at the line's end
        // concerns the rest only.
        cut = false;
    }
    return true;
}

// Bounds the memory one joined line can take. A part that does not fit is dropped whole and `cut`
// is set, after which the text can no longer be used as a value, though its property name at the
// front is still good for a message.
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
    // Decided on the first physical line, before anything is joined to it.
    const bool quotedPrintable = StartsQuotedPrintable(text);
    // A card's bounds take no continuation: what follows them is a line of
    // its own, so that a card never runs on into the next.
    const QByteArrayView self = QByteArrayView(text).trimmed();
    const bool bound = self.compare("BEGIN:VCARD", Qt::CaseInsensitive) == 0 ||
                       self.compare("END:VCARD", Qt::CaseInsensitive) == 0;
    QByteArray next;
    int nextNumber = 0;
    bool nextCut = false;
    while (true) {
        // Asked anew on each round, since the line joined last may end in a soft break of its own.
        const bool soft = quotedPrintable && TakeSoftLineBreak(text);
        // The line gathered so far is still handed out at the end of the input; the next call then
        // finds no line and returns false.
        if (!physical(next, nextNumber, nextCut))
            return true;
        // A soft break right before the end of the card is a fault of the
        // writer; the card still ends there.
        const QByteArray start = next.trimmed().left(11).toUpper();
        if (soft && !start.startsWith("END:VCARD") && !start.startsWith("BEGIN:VCARD")) {
            cut = cut || nextCut;
            append(text, next, cut);
            continue;
        }
        // Only the first blank belongs to the fold: "NOTE:ab" followed by a line of two blanks and
        // "c" gives "NOTE:ab c".
        if (!soft && !bound && !next.isEmpty() && (next[0] == ' ' || next[0] == '\t')) {
            cut = cut || nextCut;
            append(text, QByteArrayView(next).sliced(1), cut);
            continue;
        }
        // This line starts the next property. It is kept for the following call, because the end
        // of a property shows only in the line after it.
        m_peek = std::move(next);
        m_peekNumber = nextNumber;
        m_peekCut = nextCut;
        m_havePeek = true;
        return true;
    }
}

void VCardReader::keep(const VCardProperty& p, bool cut)
{
    // Done before the checks below, so the CHARSET of a property that is then dropped still serves
    // as the default for those naming none.
    if (m_card.charset.isEmpty()) {
        const QStringList charsets = p.parameter(QStringLiteral("CHARSET"));
        if (!charsets.isEmpty())
            m_card.charset = charsets.first();
    }
    if (cut) {
        // Most often a photo: the rest of the card is read on.
        m_report.note(QStringLiteral("%1: its %2 on line %3 is longer than %4 bytes; it is left "
                                     "out")
                          .arg(m_card.label(), p.name)
                          .arg(p.line)
                          .arg(ImportInput::MaxLine));
        return;
    }
    if (!IsRead(p.name))
        return;
    if (m_card.properties.size() >= MaxKeptProperties) {
        // The names and the birthday are still taken, once each.
        if (IsNameOrBirthday(p.name) && !m_card.first(p.name)) {
            m_card.properties.append(p);
            return;
        }
        // Noted once per card, not for each further property.
        if (!m_keptFull)
            m_report.note(QStringLiteral("%1: it holds more than %2 names, telephone numbers and "
                                         "e-mail addresses; those from line %3 on are left out")
                              .arg(m_card.label())
                              .arg(MaxKeptProperties)
                              .arg(p.line));
        m_keptFull = true;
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
            // Asked before the open card is looked at: after a read error, a missing END:VCARD
            // says nothing about the card.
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
        // Latin-1 maps each byte to one character and back without loss, so the value can be
        // decoded later, once its character set is known.
        const bool parsed = ParseVCardProperty(number, QString::fromLatin1(text), p, error);
        // Compared in place: a photo's value is not copied for it.
        const bool begins = parsed && p.name == u"BEGIN" && IsVCardWord(p.value);
        const bool ends = parsed && p.name == u"END" && IsVCardWord(p.value);
        // The card of an AGENT is one property of the card it is in.
        if (m_agentDepth > 0) {
            if (begins)
                ++m_agentDepth;
            else if (ends)
                --m_agentDepth;
            continue;
        }
        if (begins && m_inCard && m_agentFollows) {
            m_agentFollows = false;
            m_agentDepth = 1;
            continue;
        }
        // An empty AGENT counts only for the line right after it; a later BEGIN:VCARD starts a new
        // card.
        m_agentFollows = false;
        if (begins) {
            // A card left open is given up and the new one read as usual, so one missing END:VCARD
            // costs one card.
            if (m_inCard)
                m_report.damaged(QStringLiteral("%1 skipped as damaged: it has no END:VCARD "
                                                "before the card of line %2")
                                     .arg(m_card.label())
                                     .arg(number));
            m_card = Card();
            m_card.number = ++m_cards;
            m_card.line = number;
            m_inCard = true;
            m_keptFull = false;
            continue;
        }
        if (ends) {
            if (!m_inCard) {
                // An END before any card suggests that the input is no vCard file at all, so
                // reading stops. After a first card it is reported and reading goes on.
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
            // entryOf() has reported why the card gives no entry, and the loop goes on to the next
            // card.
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
        // After the first fault the lines are still parsed, so that the card's end is found, but
        // no longer kept. The fault is reported once, at END:VCARD.
        if (!m_card.damage.isEmpty())
            continue;
        if (!parsed) {
            m_card.damage = Quoted(error);
            continue;
        }
        // An embedded card may begin on the AGENT line itself or on the line below an empty AGENT.
        // Any other value is ignored. An AGENT that was cut goes to keep(), which notes it as too
        // long.
        if (p.name == u"AGENT" && !cut) {
            const QString value = p.value.trimmed().toUpper();
            if (value.isEmpty())
                m_agentFollows = true;
            else if (value == u"BEGIN:VCARD")
                m_agentDepth = 1;
            continue;
        }
        keep(p, cut);
    }
}

// Decodes a value from its bytes, its escapes left in place for the caller to undo. The encoding
// set in the options comes first, then the property's own CHARSET, then the card's first one, then
// UTF-8. False means that the value was left out and reported; `text` is then empty, which some
// callers rely on instead of the result.
bool VCardReader::valueText(const Card& card, const VCardProperty& p, QString& text)
{
    text.clear();
    QByteArray bytes;
    if (!VCardValueBytes(p, bytes)) {
        m_report.spoiled(QStringLiteral("%1: its %2 on line %3 is not base64 as its ENCODING "
                                        "says; it is left out")
                             .arg(card.label(), p.name)
                             .arg(p.line));
        return false;
    }
    // ASCII is ASCII in most sets; those that shift modes with ASCII bytes
    // (ISO-2022-JP, UTF-7 in a CHARSET) are read through their converter.
    const QString setName = !m_options.encoding.isEmpty() ? m_options.encoding
                            : p.parameters.isEmpty()
                                ? card.charset
                                : p.parameter(QStringLiteral("CHARSET")).value(0, card.charset);
    // With no set named, or an unknown one, plain ASCII is taken as it stands, so an odd CHARSET
    // on an ASCII name causes no message.
    if (IsAscii(bytes) && (setName.isEmpty() || KnownEncoding(setName).isEmpty() ||
                           IsAsciiCompatible(KnownEncoding(setName)))) {
        text = QString::fromLatin1(bytes);
        return true;
    }
    const bool forced = !m_options.encoding.isEmpty();
    QString encoding = m_options.encoding;
    bool named = forced;
    if (!forced) {
        const QString given = p.parameter(QStringLiteral("CHARSET")).value(0);
        const QString name = given.isEmpty() ? card.charset : given;
        encoding = QStringLiteral("UTF-8");
        if (!name.isEmpty()) {
            encoding = KnownEncoding(name);
            // UTF-8 does not count as named even when CHARSET gives it. This decides below whether
            // text that cannot be read is reported as spoiled or only noted.
            named = encoding != u"UTF-8";
            if (encoding.isEmpty()) {
                const QString quoted = fieldtext::OneLineText(name);
                // Bytes that form valid UTF-8 are accepted despite the unknown name; others cannot
                // be interpreted without guessing and are left out.
                if (IsUtf8(bytes)) {
                    text = Utf8Text(bytes);
                    m_report.note(QStringLiteral("%1: its %2 on line %3 is in the character set "
                                                 "\"%4\", which natport does not know; it is "
                                                 "read as UTF-8, which it is")
                                      .arg(card.label(), p.name)
                                      .arg(p.line)
                                      .arg(quoted));
                    return true;
                }
                m_report.spoiled(QStringLiteral("%1: its %2 on line %3 is in the character set "
                                                "\"%4\", which natport does not know; it is left "
                                                "out (--encoding names the set to read it in)")
                                     .arg(card.label(), p.name)
                                     .arg(p.line)
                                     .arg(quoted));
                return false;
            }
        }
    }
    switch (ReadValueBytes(bytes, encoding, forced, text)) {
    case ValueReading::Text: return true;
    case ValueReading::ReadAsWindows1252:
        m_report.readAsWindows1252(QStringLiteral("line %1").arg(p.line));
        return true;
    case ValueReading::Spoiled: break;
    }
    // The message quotes what ReadValueBytes() put in `text`, so `text` is cleared only
    // afterwards.
    const QString line = QStringLiteral("%1: its %2 on line %3 is not valid %4 text (\"%5\"); it "
                                        "is left out")
                             .arg(card.label(), p.name)
                             .arg(p.line)
                             .arg(encoding, fieldtext::OneLineText(VCardUnescaped(text)));
    if (named)
        m_report.spoiled(line);
    else
        m_report.note(line);
    text.clear();
    return false;
}

PhoneKind VCardReader::kindOf(const Card& card, const VCardProperty& tel, QString& label)
{
    const QStringList types = TypesOf(tel);
    const auto has = [&](const char16_t* t) { return types.contains(QString::fromUtf16(t)); };
    // Comes before home and work: "TEL;TYPE=HOME,FAX" is NotVoice with the label "home,fax", not a
    // home telephone.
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
            // A label that PhoneKindOfLabel() takes as Plain decides nothing; the search goes on,
            // and in the end the TYPE values count.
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
    // The order settles numbers with several types: one with both CELL and HOME is Home.
    if (has(u"home"))
        return PhoneKind::Home;
    if (has(u"work"))
        return PhoneKind::Work;
    if (has(u"cell") || has(u"iphone") || has(u"mobile"))
        return PhoneKind::Mobile;
    return PhoneKind::Plain;
}

// How the names are read: X-PHONETIC-FIRST-NAME and X-PHONETIC-LAST-NAME,
// else the SORT-AS of N (its family name's, then its given name's).
void VCardReader::readingsOf(const Card& card, ImportedEntry& e)
{
    QString first;
    QString last;
    if (const VCardProperty* n = card.first(QStringLiteral("N")); n && !n->parameters.isEmpty()) {
        // Joined and split again so that SORT-AS="Berg,Anna" and a list of two values read alike:
        // "Berg" for the family name, "Anna" for the given one. A missing second part gives an
        // empty reading.
        const QStringList sortAs = n->parameter(QStringLiteral("SORT-AS")).join(u',').split(u',');
        last = Quoted(sortAs.value(0));
        first = Quoted(sortAs.value(1));
    }
    QString text;
    // Each reading is replaced on its own, so a card may take one from X-PHONETIC and the other
    // from SORT-AS. A blank one replaces nothing.
    if (const VCardProperty* p = card.first(QStringLiteral("X-PHONETIC-FIRST-NAME"));
        p && valueText(card, *p, text) && !VCardUnescaped(text).trimmed().isEmpty())
        first = VCardUnescaped(text);
    if (const VCardProperty* p = card.first(QStringLiteral("X-PHONETIC-LAST-NAME"));
        p && valueText(card, *p, text) && !VCardUnescaped(text).trimmed().isEmpty())
        last = VCardUnescaped(text);
    PreferReadings(e, first, last, m_report);
}

// Fills the entry in the order name, birthday, telephones, e-mail. A card without a usable name or
// birthday is reported as skipped and gives false before its telephones are looked at, so no
// messages arise about numbers of an entry that is not made.
bool VCardReader::entryOf(const Card& card, ImportedEntry& e)
{
    // Clears what an earlier, skipped card may have left in the same entry.
    e = ImportedEntry();
    e.source = card.label();
    QString text;
    if (const VCardProperty* n = card.first(QStringLiteral("N")); n && valueText(card, *n, text)) {
        const QStringList parts = VCardNameParts(text);
        // As the card has them: natport's own cards keep blanks at the start.
        e.lastName = parts.value(0);
        e.firstName = parts.value(1);
        // The entry has no field for additional names, so "Berg;Anna;Maria" gives the first name
        // "Anna Maria". Only in this case is the first name trimmed.
        if (const QString additional = parts.value(2).trimmed(); !additional.isEmpty())
            e.firstName = (e.firstName.trimmed() + u' ' + additional).trimmed();
    }
    // FN is only the fallback, since N already says which part is the family name.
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
    readingsOf(card, e);

    const VCardProperty* bday = card.first(QStringLiteral("BDAY"));
    if (!bday) {
        m_report.skip(QStringLiteral("%1 skipped: it has no birthday").arg(who));
        return false;
    }
    // The result can be ignored: a value left out gives an empty text, which ReadVCardDate()
    // refuses, and the card is skipped.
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

    // All numbers are gathered before ChoosePhones() runs, so that it can weigh them against each
    // other whatever their order in the card.
    QList<OfferedPhone> phones;
    QStringList addresses;
    for (const VCardProperty& p : card.properties) {
        if (p.name == u"TEL") {
            if (!valueText(card, p, text))
                continue;
            QString number = VCardUnescaped(text);
            // The value may be a URI: "tel:+1234" is stored as "+1234".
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
            // An address of padding alone is dropped here; otherwise it could take the entry's one
            // e-mail field from a real address after it.
            if (!UnpaddedField(address).isEmpty())
                addresses.append(address);
        }
    }
    ChoosePhones(phones, e, m_report);
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        if (i == 0)
            e.email = addresses[i];
        else
            m_report.leftOutEmail(
                QStringLiteral("%1: the e-mail address %2 is not imported: the entry "
                               "has one e-mail field")
                    .arg(who, fieldtext::OneLineText(addresses[i])));
    }
    return true;
}

} // namespace

// Accepts a date with or without its hyphens and ignores a time after T: "1970-12-20", "19701220"
// and "19701220T000000" all give 20, 12 and 1970. The outputs are set only on success. A date
// without a year gives the year 0.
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
        // 2000 was a leap year, so "--02-29" passes while "--02-30" is refused.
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

// The reader keeps references to all three arguments, so they must outlive it.
std::unique_ptr<EntryReader> MakeVCardReader(ImportInput& input, const ImportOptions& options,
                                             ImportReport& report)
{
    return std::make_unique<VCardReader>(input, options, report);
}

} // namespace natport

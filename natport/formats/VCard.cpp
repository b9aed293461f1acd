/*
 * Writes and reads the text form of vCards. For writing, values are escaped and whole lines are
 * folded by octets. For reading, physical lines are first unfolded, then each is split into name,
 * parameters and value, and the properties are gathered into cards between BEGIN and END. Property
 * values stay escaped in the parsed cards; the functions at the end split and unescape them on
 * request.
 */
#include "formats/VCard.h"

namespace natport {

QString VCardEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' || c == u',' || c == u';') {
            out += u'\\';
            out += c;
        } else if (c == u'\r' || c == u'\n') {
            // A CR LF pair is one line break, so it must give one "\n" and not two.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += QStringLiteral("\\n");
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray VCardLine(const QString& nameAndParameters, const QString& value)
{
    QByteArray out;
    // Converted before folding, because the length limit counts octets and not characters. The
    // value is taken as it is, so it must be escaped already.
    AppendVCardLine(out, (nameAndParameters + u':' + value).toUtf8());
    return out;
}

// Folds by cutting the line into pieces of at most 75 octets, leading blank included. An ASCII
// line of 160 octets is cut into 75, 74 and 11, and the last two pieces get a blank in front. An
// empty line still gives a CR LF.
void AppendVCardLine(QByteArray& out, QByteArrayView line)
{
    constexpr qsizetype limit = 75;
    qsizetype at = 0;
    bool firstLine = true;
    while (true) {
        // A continuation line gives one of its octets to the leading blank.
        const qsizetype room = firstLine ? limit : limit - 1;
        if (line.size() - at <= room) {
            if (!firstLine)
                out += ' ';
            out += line.sliced(at);
            out += "\r\n";
            return;
        }
        // More than `room` octets are left here, so `line[end]` is inside the line. It is the
        // first octet of the next piece, and if it continues a character, the cut moves left to
        // where that character starts.
        qsizetype end = at + room;
        // Never split a UTF-8 sequence: back up to the start of a character.
        while (end > at && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
            --end;
        if (!firstLine)
            out += ' ';
        out += line.sliced(at, end - at);
        out += "\r\n";
        at = end;
        firstLine = false;
    }
}

// A parameter may be given several times, as in "TEL;TYPE=HOME;TYPE=VOICE", so the values of all
// of them are joined in order. Keys are stored in upper case and compared exactly, so `wanted`
// must be in upper case too.
QStringList VCardProperty::parameter(const QString& wanted) const
{
    QStringList values;
    for (const auto& [key, list] : parameters) {
        if (key == wanted)
            values += list;
    }
    return values;
}

bool VCardProperty::hasType(const QString& type) const
{
    for (const QString& t : parameter(QStringLiteral("TYPE"))) {
        if (t.compare(type, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The pointer leads into `properties` and holds only as long as the card lives and that list is
// not changed. Parsed names are in upper case, and the comparison is exact.
const VCardProperty* VCardCard::first(const QString& name) const
{
    for (const VCardProperty& p : properties) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

QList<const VCardProperty*> VCardCard::all(const QString& name) const
{
    QList<const VCardProperty*> found;
    for (const VCardProperty& p : properties) {
        if (p.name == name)
            found.append(&p);
    }
    return found;
}

namespace {

struct LogicalLine
{
    int line;
    QString text;
};

// Joins continuation lines to the line before and drops empty ones. Each result keeps the number
// of its first physical line, so that errors point to the right place in the input.
QList<LogicalLine> Unfolded(const QString& text)
{
    QList<LogicalLine> lines;
    int number = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf(u'\n', at);
        if (end < 0)
            end = text.size();
        QString physical = text.mid(at, end - at);
        if (physical.endsWith(u'\r'))
            physical.chop(1);
        at = end + 1;
        ++number;
        // Only the first blank is the fold mark; further ones belong to the text. With no line
        // before it, a line that starts with a blank stands for itself.
        if (!physical.isEmpty() && (physical[0] == u' ' || physical[0] == u'\t') &&
            !lines.isEmpty()) {
            lines.last().text += physical.mid(1);
            continue;
        }
        if (physical.trimmed().isEmpty())
            continue;
        lines.append({number, physical});
    }
    return lines;
}

} // namespace

// Reads one unfolded line from left to right, with `i` moving past name, parameters and colon.
// Group and parameters are added to what `p` holds, so the caller passes a new one for each line.
bool ParseVCardProperty(int line, const QString& s, VCardProperty& p, QString& error)
{
    p.line = line;
    qsizetype i = 0;
    const auto nameEnd = [&](qsizetype from) {
        while (from < s.size() && s[from] != u';' && s[from] != u':')
            ++from;
        return from;
    };
    qsizetype end = nameEnd(0);
    QString name = s.left(end).trimmed();
    // The group is what precedes the last dot: "item1.TEL" has the group "item1" and the name
    // "TEL".
    if (const qsizetype dot = name.lastIndexOf(u'.'); dot >= 0) {
        p.group = name.left(dot);
        name = name.mid(dot + 1);
    }
    p.name = name.toUpper();
    i = end;
    while (i < s.size() && s[i] == u';') {
        ++i;
        QString pname;
        while (i < s.size() && s[i] != u'=' && s[i] != u';' && s[i] != u':')
            pname += s[i++];
        QStringList values;
        if (i < s.size() && s[i] == u'=') {
            ++i;
            QString value;
            bool quoted = false;
            while (i < s.size()) {
                const QChar c = s[i];
                // Quotes are dropped, but between them a comma, semicolon or colon is part of the
                // value and ends nothing.
                if (c == u'"') {
                    quoted = !quoted;
                } else if (!quoted && c == u',') {
                    values.append(value);
                    value.clear();
                } else if (!quoted && (c == u';' || c == u':')) {
                    break;
                } else {
                    value += c;
                }
                ++i;
            }
            values.append(value);
            p.parameters.append({pname.trimmed().toUpper(), values});
        } else {
            // A parameter without "=" is the short form of a type: "TEL;HOME:123" reads like
            // "TEL;TYPE=HOME:123".
            p.parameters.append({QStringLiteral("TYPE"), {pname.trimmed()}});
        }
    }
    if (i >= s.size() || s[i] != u':') {
        error = QStringLiteral("line %1: \"%2\" is no vCard property (no colon)")
                    .arg(line)
                    .arg(s.left(40));
        return false;
    }
    if (p.name.isEmpty()) {
        error = QStringLiteral("line %1: a property without a name").arg(line);
        return false;
    }
    // Only the first colon outside quotes separates, so "NOTE:at 10:30" keeps "at 10:30".
    p.value = s.mid(i + 1);
    return true;
}

// Stops at the first error, with `error` set; `cards` then holds the cards completed before it. A
// card is added only at its END line. Text without any property lines succeeds with no cards.
bool ParseVCards(const QString& text, QList<VCardCard>& cards, QString& error)
{
    cards.clear();
    bool inCard = false;
    VCardCard card;
    for (const LogicalLine& line : Unfolded(text)) {
        VCardProperty p;
        if (!ParseVCardProperty(line.line, line.text, p, error))
            return false;
        // BEGIN and END with another word are no card limits: inside a card they are kept as
        // ordinary properties, outside one they are an error.
        if (p.name == u"BEGIN" && IsVCardWord(p.value)) {
            if (inCard) {
                error = QStringLiteral("line %1: a card begins inside the card of line %2")
                            .arg(line.line)
                            .arg(card.line);
                return false;
            }
            inCard = true;
            // The same variable serves for each card, so it is emptied here, or the properties of
            // the card before would be carried over.
            card = VCardCard();
            card.line = line.line;
        } else if (p.name == u"END" && IsVCardWord(p.value)) {
            if (!inCard) {
                error = QStringLiteral("line %1: END:VCARD without BEGIN:VCARD").arg(line.line);
                return false;
            }
            inCard = false;
            cards.append(card);
        } else if (!inCard) {
            error = QStringLiteral("line %1: text outside a card (BEGIN:VCARD ... END:VCARD)")
                        .arg(line.line);
            return false;
        } else {
            card.properties.append(p);
        }
    }
    if (inCard) {
        error =
            QStringLiteral("line %1: the card that begins here has no END:VCARD").arg(card.line);
        return false;
    }
    return true;
}

bool IsVCardWord(const QString& value)
{
    return QStringView(value).trimmed().compare(u"VCARD", Qt::CaseInsensitive) == 0;
}

QString VCardUnescaped(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // The character after a backslash is consumed with it, so an escaped backslash followed by
        // "n" gives a backslash and an "n", not a line break. A lone backslash at the end stays.
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            out += (next == u'n' || next == u'N') ? QChar(u'\n') : next;
        } else {
            out += value[i];
        }
    }
    return out;
}

QStringList VCardParts(const QString& value)
{
    QStringList parts;
    QString part;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            // The escape is copied whole, so an escaped semicolon does not separate, and it is
            // undone only once the part is complete: "Lee\;Co;Ann" gives "Lee;Co" and "Ann".
            part += value[i];
            part += value[++i];
        } else if (value[i] == u';') {
            parts.append(VCardUnescaped(part));
            part.clear();
        } else {
            part += value[i];
        }
    }
    // The last part has no semicolon after it. An empty value therefore gives one empty part, not
    // an empty list.
    parts.append(VCardUnescaped(part));
    return parts;
}

// Like VCardParts(), but the comma-separated values within a part are joined by blanks:
// "Lee;Ann,Mary" gives "Lee" and "Ann Mary".
QStringList VCardNameParts(const QString& value)
{
    if (!value.contains(u','))
        return VCardParts(value);
    QStringList parts;
    QStringList values; // of the part read, each still escaped
    QString current;
    const auto endPart = [&] {
        values.append(current);
        current.clear();
        if (values.size() == 1) {
            // Without commas, as VCardParts() gives it: blanks kept.
            parts.append(VCardUnescaped(values.first()));
        } else {
            QStringList kept;
            for (const QString& v : std::as_const(values)) {
                // Empty values are left out, so "Ann,,Mary" does not get two blanks in the middle.
                if (const QString text = VCardUnescaped(v).trimmed(); !text.isEmpty())
                    kept.append(text);
            }
            parts.append(kept.join(u' '));
        }
        values.clear();
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            current += value[i];
            current += value[++i];
        } else if (value[i] == u',') {
            // Stored still escaped, since endPart() unescapes each value; doing it here as well
            // would undo the escapes twice.
            values.append(current);
            current.clear();
        } else if (value[i] == u';') {
            endPart();
        } else {
            current += value[i];
        }
    }
    endPart();
    return parts;
}

} // namespace natport

/*
 * Filters a server's XML answer byte by byte before the XML reader gets it, dropping comments,
 * shortening long text and ending the answer at what goes beyond fixed bounds. take() runs a state
 * machine: text goes through textByte(), and a "<" starts gathering bytes in m_markup until
 * classifyMarkup() knows the kind of markup. What must be remembered between bytes is in members,
 * so a chunk may end anywhere, even inside a tag or a character. One object serves one answer, its
 * chunks given in order, as nothing resets it after an error or the document's end.
 */
#include "dav/XmlIntake.h"

namespace natport {
namespace {

constexpr qint64 kTagLimit = 64 * 1024;
constexpr int kDepthLimit = 64;
constexpr int kEntityLimit = 32;
// The namespace is written out here and must stay equal to kXmlCutNamespace.
constexpr QByteArrayView kCut = "<cut xmlns=\"urn:korvane:natport:cut\"/>";
constexpr QByteArrayView kCDataStart = "<![CDATA[";

// True for the second and later bytes of a UTF-8 character, which have the form 10xxxxxx; a cut
// before one of them would split the character.
bool ContinuesCharacter(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

bool XmlIntake::fail(const QString& error)
{
    m_error = error;
    return false;
}

void XmlIntake::textByte(char c, QByteArray& out)
{
    if (m_cutting)
        return;
    ++m_run;
    // The cut waits for the end of a character or an entity reference. With a limit of 10 and a
    // two-byte character in bytes 10 and 11, byte 11 still passes and the cut comes at byte 12.
    if (m_run > m_textLimit && !m_inEntity && !ContinuesCharacter(c)) {
        out += kCut;
        m_cutting = true;
        return;
    }
    out += c;
    if (c == '&') {
        m_inEntity = true;
        m_entityLength = 0;
    } else if (c == ';') {
        m_inEntity = false;
    }
}

bool XmlIntake::classifyMarkup(QByteArray& out)
{
    const QByteArray& m = m_markup;
    // Returning true with m_state still at MarkupStart asks for another byte.
    if (m.size() < 2)
        return true;
    if (m_ended && m[1] != '!' && m[1] != '?')
        return fail(QStringLiteral("an element after the end of the document"));
    if (m[1] != '!') {
        m_state = m[1] == '?' ? State::Instruction : State::Tag;
        m_endTag = m[1] == '/';
        m_quote = 0;
        m_last = m[1];
        m_tagLength = m.size();
        if (!m_ended)
            out += m;
        return true;
    }
    if (m.size() < 3)
        return true;
    if (m[2] == '-') {
        if (m.size() < 4)
            return true;
        if (m[3] != '-')
            return fail(QStringLiteral("a markup declaration that is no comment"));
        m_state = State::Comment;
        // Starting from zero keeps the dashes of the opening from counting towards the end:
        // "<!-->" leaves the comment open.
        m_last = m_beforeLast = 0;
        return true;
    }
    if (m[2] == '[') {
        if (m_ended)
            return fail(QStringLiteral("text after the end of the document"));
        // What has come so far must be a beginning of "<![CDATA[", so the first byte that differs
        // fails.
        if (!kCDataStart.startsWith(QByteArrayView(m)))
            return fail(QStringLiteral("a markup declaration that is no CDATA section"));
        if (m.size() < kCDataStart.size())
            return true;
        m_state = State::CData;
        m_last = m_beforeLast = 0;
        if (!m_cutting)
            out += m;
        return true;
    }
    return fail(QStringLiteral("a document type declaration"));
}

bool XmlIntake::take(QByteArrayView chunk, QByteArray& out)
{
    // An error is final: later chunks are refused and add nothing to out.
    if (!m_error.isEmpty())
        return false;
    out.reserve(out.size() + chunk.size() + kCut.size());
    for (const char c : chunk) {
        // XML allows no control character but tab and line ends anywhere;
        // the reader itself tells a NUL differently as the pieces fall.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return fail(QStringLiteral("a control character (%1), which XML does not allow")
                            .arg(QStringLiteral("0x%1").arg(int(c), 2, 16, QChar(u'0'))));
        switch (m_state) {
        case State::Text:
            if (c == '<') {
                m_state = State::MarkupStart;
                m_markup = "<";
                m_inEntity = false;
                break;
            }
            if (m_ended) {
                if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                    return fail(QStringLiteral("text after the end of the document"));
                break;
            }
            // An open reference holds off the cut in textByte(), so it needs a bound of its own,
            // or a lone "&" would let a run grow past the text limit.
            if (m_inEntity && ++m_entityLength > kEntityLimit)
                return fail(QStringLiteral("an entity reference without end"));
            textByte(c, out);
            break;
        case State::MarkupStart:
            m_markup += c;
            if (!classifyMarkup(out))
                return false;
            break;
        case State::Tag:
            out += c;
            if (++m_tagLength > kTagLimit)
                return fail(QStringLiteral("a tag longer than 64 KiB"));
            // A ">" inside a quoted attribute value does not end the tag.
            if (m_quote) {
                if (c == m_quote)
                    m_quote = 0;
            } else if (c == '"' || c == '\'') {
                m_quote = c;
            } else if (c == '>') {
                if (m_endTag)
                    m_ended |= --m_depth == 0;
                else if (m_last == '/')
                    m_ended |= m_depth == 0;
                else if (++m_depth > kDepthLimit)
                    return fail(QStringLiteral("elements nested more than 64 deep"));
                m_state = State::Text;
                // Only the end of a tag starts a new run. Text before and after a comment or an
                // instruction, and the content of CDATA sections between them, counts as one run,
                // and a cut lasts over all of it.
                m_run = 0;
                m_cutting = false;
            }
            m_last = c;
            break;
        case State::Instruction:
            if (!m_ended)
                out += c;
            if (++m_tagLength > kTagLimit)
                return fail(QStringLiteral("a processing instruction longer than 64 KiB"));
            if (m_last == '?' && c == '>')
                m_state = State::Text;
            m_last = c;
            break;
        case State::Comment:
            if (m_beforeLast == '-' && m_last == '-' && c == '>')
                m_state = State::Text;
            m_beforeLast = m_last;
            m_last = c;
            break;
        case State::CData:
            if (m_beforeLast == ']' && m_last == ']' && c == '>') {
                if (!m_cutting)
                    out += c;
                m_state = State::Text;
                break;
            }
            // Kept up even while cutting, so that the section's real end is still found.
            m_beforeLast = m_last;
            m_last = c;
            if (m_cutting)
                break;
            if (++m_run > m_textLimit && !ContinuesCharacter(c)) {
                // The section is closed in the output first, since inside it kCut would be plain
                // text.
                out += "]]>";
                out += kCut;
                m_cutting = true; // the rest of the section is passed over
                break;
            }
            out += c;
            break;
        }
    }
    return true;
}

} // namespace natport

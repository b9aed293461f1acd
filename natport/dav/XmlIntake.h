#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace natport {

// The bytes of a server's XML answer on their way to the XML reader, held to
// bounds the reader itself does not keep: it gathers a whole run of
// character data before it reports any of it, and keeps every open element.
// A run longer than the text limit is cut at a character's end; in the rest
// of its place the reader meets one empty element <cut/> in the namespace
// kXmlCutNamespace. Comments are left out. A tag longer than 64 KiB,
// elements nested more than 64 deep, a control character other than tab and
// line ends, and document type declarations (whose entities could grow
// without bound) end the answer. After the end tag of
// the document's element nothing is passed on: blanks, comments and
// processing instructions may follow it, anything else ends the answer, so
// that the answer reads the same in whatever pieces it comes.
class XmlIntake
{
public:
    explicit XmlIntake(qint64 textLimit) : m_textLimit(textLimit) {}

    // Appends to `out` what the reader is to get of `chunk`. False, with
    // error(), once the answer is beyond the bounds.
    bool take(QByteArrayView chunk, QByteArray& out);
    QString error() const { return m_error; }
    // Whether the document's element has ended.
    bool ended() const { return m_ended; }

private:
    enum class State { Text, MarkupStart, Tag, Comment, Instruction, CData };

    bool fail(const QString& error);
    void textByte(char c, QByteArray& out);
    bool classifyMarkup(QByteArray& out);

    qint64 m_textLimit;
    State m_state = State::Text;
    QByteArray m_markup; // "<", "<!", ... while its kind is not yet known
    qint64 m_run = 0;    // bytes of character data since the last tag
    bool m_cutting = false;
    bool m_inEntity = false;
    int m_entityLength = 0;
    bool m_endTag = false;
    char m_quote = 0;
    char m_last = 0;
    char m_beforeLast = 0;
    qint64 m_tagLength = 0;
    int m_depth = 0;
    bool m_ended = false;
    QString m_error;
};

inline constexpr QStringView kXmlCutNamespace = u"urn:korvane:natport:cut";

} // namespace natport

#include "text/Transliteration.h"

#include "Cp1252.h"

#include <QList>

#include <array>

namespace natport {
namespace {

bool Storable(const QString& text)
{
    for (const char32_t cp : text.toUcs4()) {
        if (cp != U'?' && cp1252::fromUnicode(QString::fromUcs4(&cp, 1)) == "?")
            return false;
    }
    return !text.isEmpty();
}

// Letters whose near form is no decomposition.
constexpr std::array<std::pair<char16_t, const char16_t*>, 22> kNear = {{
    {u'\u0141', u"L"}, {u'\u0142', u"l"}, {u'\u0110', u"D"},  {u'\u0111', u"d"}, {u'\u0126', u"H"},
    {u'\u0127', u"h"}, {u'\u0131', u"i"}, {u'\u013F', u"L"},  {u'\u0140', u"l"}, {u'\u0166', u"T"},
    {u'\u0167', u"t"}, {u'\u0138', u"k"}, {u'\u0149', u"'n"}, {u'\u017F', u"s"}, {u'\u0180', u"b"},
    {u'\u0197', u"I"}, {u'\u0268', u"i"}, {u'\u2010', u"-"},  {u'\u2011', u"-"}, {u'\u2012', u"-"},
    {u'\u2212', u"-"}, {u'\u2032', u"'"},
}};

QString Near(char32_t cp)
{
    // A byte order mark inside the text (files joined end to end) is no
    // character of the name.
    if (cp == U'\uFEFF')
        return {};
    const QString one = QString::fromUcs4(&cp, 1);
    if (Storable(one))
        return one;
    for (const auto& [from, to] : kNear) {
        if (cp == from)
            return QString::fromUtf16(to);
    }
    // An accent left over after composing, on a letter that has no form with
    // it: the letter alone is the nearest.
    if (one[0].category() == QChar::Mark_NonSpacing)
        return {};
    // Take off accents from the last one on, as long as the letter is not
    // storable: "ǘ" becomes "ü" before it becomes "u".
    const QString decomposed = one.normalized(QString::NormalizationForm_D);
    for (qsizetype keep = decomposed.size() - 1; keep >= 1; --keep) {
        bool marksOnly = true;
        for (qsizetype i = keep; i < decomposed.size(); ++i)
            marksOnly = marksOnly && decomposed[i].category() == QChar::Mark_NonSpacing;
        if (!marksOnly)
            break;
        const QString candidate = decomposed.left(keep).normalized(QString::NormalizationForm_C);
        if (Storable(candidate))
            return candidate;
    }
    const QString compatible = one.normalized(QString::NormalizationForm_KC);
    if (compatible != one && Storable(compatible))
        return compatible;
    return one;
}

} // namespace

QString NearestWindows1252(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Letters and accents apart, as some systems write names, first become
    // the one character they stand for.
    for (const char32_t cp : text.normalized(QString::NormalizationForm_C).toUcs4())
        out += Near(cp);
    return out;
}

} // namespace natport

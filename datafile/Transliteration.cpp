#include "Transliteration.h"

#include <QList>

#include <unicode/utrans.h>

#include <array>
#include <memory>

namespace cp1252 {
namespace {

// Unicode code points of the letters and signs at bytes 0x80..0x9F.
constexpr std::array<char16_t, 27> kHigh = {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x017D, 0x2018,
                                            0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC,
                                            0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};

bool HoldsAll(const QString& text)
{
    for (const char32_t cp : text.toUcs4()) {
        if (!holds(cp))
            return false;
    }
    return true;
}

// One ICU transliterator by its rules, opened once for each thread that asks.
class Transform
{
public:
    explicit Transform(const char16_t* id)
    {
        UErrorCode status = U_ZERO_ERROR;
        m_handle = utrans_openU(reinterpret_cast<const UChar*>(id), -1, UTRANS_FORWARD, nullptr, 0,
                                nullptr, &status);
        if (U_FAILURE(status))
            m_handle = nullptr;
    }
    ~Transform()
    {
        if (m_handle)
            utrans_close(m_handle);
    }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    // The text transformed; unchanged when ICU cannot.
    QString operator()(const QString& text) const
    {
        if (!m_handle || text.isEmpty())
            return text;
        // Transliteration may lengthen a text several times over ("Щ" is "Shch").
        QString buffer = text;
        for (int room = int(text.size()) * 8 + 16; room <= (1 << 20); room *= 4) {
            buffer = text;
            buffer.resize(room);
            int32_t length = int32_t(text.size());
            int32_t limit = length;
            UErrorCode status = U_ZERO_ERROR;
            utrans_transUChars(m_handle, reinterpret_cast<UChar*>(buffer.data()), &length,
                               int32_t(buffer.size()), 0, &limit, &status);
            if (status == U_BUFFER_OVERFLOW_ERROR)
                continue;
            if (U_FAILURE(status))
                return text;
            buffer.truncate(length);
            return buffer;
        }
        return text;
    }

private:
    UTransliterator* m_handle = nullptr;
};

struct Transforms
{
    Transform latinPlain{u"Latin-ASCII"};
    Transform cyrillic{u"Russian-Latin/BGN; Any-Latin; Latin-ASCII"};
    Transform cased{u"Any-Latin; Latin-ASCII"};
    Transform caseless{u"Any-Latin; Title; Latin-ASCII"};
};

const Transforms& TheTransforms()
{
    thread_local const std::unique_ptr<Transforms> transforms = std::make_unique<Transforms>();
    return *transforms;
}

// The nearest form of one Latin letter or sign that Windows-1252 lacks.
QString NearLatin(char32_t cp)
{
    // A byte order mark inside the text (files joined end to end) is no
    // character of the name.
    if (cp == U'\uFEFF')
        return {};
    const QString one = QString::fromUcs4(&cp, 1);
    // An accent left over after composing, on a letter that has no form with
    // it: the letter alone is the nearest.
    if (one[0].category() == QChar::Mark_NonSpacing)
        return {};
    // Take off accents from the last one on, as long as the letter is not
    // held: "ǘ" becomes "ü" before it becomes "u".
    const QString decomposed = one.normalized(QString::NormalizationForm_D);
    for (qsizetype keep = decomposed.size() - 1; keep >= 1; --keep) {
        bool marksOnly = true;
        for (qsizetype i = keep; i < decomposed.size(); ++i)
            marksOnly = marksOnly && decomposed[i].category() == QChar::Mark_NonSpacing;
        if (!marksOnly)
            break;
        const QString candidate = decomposed.left(keep).normalized(QString::NormalizationForm_C);
        if (HoldsAll(candidate))
            return candidate;
    }
    const QString plain = TheTransforms().latinPlain(one);
    if (plain != one && HoldsAll(plain))
        return plain;
    const QString compatible = one.normalized(QString::NormalizationForm_KC);
    if (compatible != one && HoldsAll(compatible))
        return compatible;
    return one;
}

bool IsLatinOrCommon(char32_t cp)
{
    const QChar::Script script = QChar::script(cp);
    return script == QChar::Script_Latin || script == QChar::Script_Common ||
           script == QChar::Script_Inherited;
}

// A run of characters of another script than Latin, in Latin letters.
QString NearRun(const QList<uint>& run)
{
    const QString text =
        QString::fromUcs4(reinterpret_cast<const char32_t*>(run.constData()), run.size());
    bool cyrillic = false;
    bool cased = false;
    for (const char32_t cp : run) {
        cyrillic = cyrillic || QChar::script(cp) == QChar::Script_Cyrillic;
        cased = cased || QChar::isUpper(cp) || QChar::isLower(cp);
    }
    const Transforms& t = TheTransforms();
    const QString latin = cyrillic ? t.cyrillic(text) : cased ? t.cased(text) : t.caseless(text);
    // What ICU left as it was goes letter by letter.
    QString out;
    for (const char32_t cp : latin.toUcs4())
        out += holds(cp) ? QString::fromUcs4(&cp, 1) : NearLatin(cp);
    return out;
}

} // namespace

bool holds(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return true;
    // The five bytes Windows-1252 leaves undefined read as these controls.
    if (cp == 0x81 || cp == 0x8D || cp == 0x8F || cp == 0x90 || cp == 0x9D)
        return true;
    for (const char16_t high : kHigh) {
        if (high == cp)
            return true;
    }
    return false;
}

bool heldAsLatin1(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x100 || (u >= 0x80 && u < 0xA0))
            return false;
    }
    return true;
}

QString nearestForm(const QString& given)
{
    // Most names are plain Latin-1 letters: composed already, and all held.
    if (heldAsLatin1(given))
        return given;
    const QString text = given.normalized(QString::NormalizationForm_C);
    if (HoldsAll(text))
        return text;
    const QList<uint> points = text.toUcs4();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < points.size();) {
        const char32_t cp = points[i];
        if (holds(cp)) {
            out += QString::fromUcs4(&cp, 1);
            ++i;
        } else if (IsLatinOrCommon(cp)) {
            out += NearLatin(cp);
            ++i;
        } else {
            // The whole run of one other script, and the marks on it: ICU
            // reads a word in its context.
            QList<uint> run;
            const QChar::Script script = QChar::script(cp);
            while (i < points.size() && !holds(points[i]) &&
                   (QChar::script(points[i]) == script ||
                    QChar::script(points[i]) == QChar::Script_Inherited))
                run.append(points[i++]);
            out += NearRun(run);
        }
    }
    return out;
}

} // namespace cp1252

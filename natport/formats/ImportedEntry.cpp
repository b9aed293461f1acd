/*
 * Turns an ImportedEntry into a BirthdayRecord that the data file can hold. FitImported() sends
 * each text through StorableText(), which settles its characters, and measures it only then, since
 * settling can change its length. What is still too long is treated by its kind: names are cut,
 * telephone numbers are compacted or left out, e-mail addresses are left out. The notes begin with
 * entry.source, so NameTheSource() has to run before FitImported() if they are to carry the name.
 */
#include "formats/ImportedEntry.h"

#include "FieldText.h"

#include "Cp1252.h"
#include "Transliteration.h"
#include "formats/ImportReport.h"
#include "text/MessageText.h"
#include "text/SignClusters.h"
#include "text/TextForm.h"

#include <QRegularExpression>

namespace natport {
namespace {

// The text as the data file will hold it, before any width is applied.
QString StorableText(const ImportedEntry& entry, const QString& what, const QString& given,
                     ImportReport& report)
{
    QString text = given;
    bool controls = false;
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control) {
            c = u' ';
            controls = true;
        }
    }
    // Blanks at the start stay as the input has them; those at the end are
    // the field's padding anyway. Readers of other tools' files trim.
    text = UnpaddedField(text);
    if (controls)
        report.note(QStringLiteral("%1: line breaks or control characters in the %2 made blanks")
                        .arg(entry.source, what));

    // Composed first: "e" followed by U+0301 becomes "é", which Windows-1252 has. The comparison
    // below is with `composed`, not with `text`, so that this alone gives no note.
    const QString composed = text.normalized(QString::NormalizationForm_C);
    const UnheldSigns signs = SettleUnheldSigns(composed);
    // Going to Windows-1252 and back shows what the file would return; a character it lacks comes
    // out changed, which the comparison then finds.
    const QString stored = cp1252::toUnicode(cp1252::fromUnicode(signs.text));
    if (stored != composed) {
        // All four values go in with one arg() call, so that a "%4" within a name is not taken for
        // a place to fill.
        QString line =
            QStringLiteral("%1: the %2 \"%3\" holds characters the data file cannot "
                           "store; it is stored as \"%4\"")
                .arg(entry.source, what, QuotedValue(text), QuotedValue(UnpaddedField(stored)));
        if (signs.leftOut > 0 || signs.replaced > 0)
            line += QStringLiteral(" (a sign with no form there, such as an emoji or a flag, is "
                                   "one \"?\", or left out where it stands alone at the start "
                                   "or end)");
        report.note(line);
    }
    // A sign left out at the end can bare the blanks that stood before it, so they are taken off
    // once more.
    return UnpaddedField(stored);
}

QString FitName(const ImportedEntry& entry, const QString& what, const QString& given, int width,
                ImportReport& report)
{
    QString text = StorableText(entry, what, given, report);
    if (CharacterCount(text) > width) {
        // The cut may fall just behind a blank, which then goes too: "Ann Lee" cut to 4 characters
        // is "Ann".
        const QString cut = UnpaddedField(FitField(text, width));
        report.note(QStringLiteral("%1: the %2 \"%3\" is cut to its first %4 characters: \"%5\"")
                        .arg(entry.source, what, QuotedValue(text), QString::number(width), cut));
        text = cut;
    }
    return text;
}

// A number without the format characters (Unicode category Cf: the bidi
// marks that phones with a right-to-left interface put around it, zero-width
// blanks), which are no part of what is dialled and would each be a "?". The
// one the data file holds, the soft hyphen, stays: it comes back as it went.
QString WithoutFormatCharacters(const QString& number)
{
    QString out;
    // Taken by code point: a format character above U+FFFF is two QChars, and each of these alone
    // has the category of a surrogate, not Cf.
    for (const char32_t cp : number.toUcs4()) {
        if (QChar::category(cp) != QChar::Other_Format || cp1252::holds(cp))
            out += QString::fromUcs4(&cp, 1);
    }
    return out;
}

QString FitPhone(const ImportedEntry& entry, const QString& what, const QString& given, int width,
                 ImportReport& report)
{
    // The format characters go before StorableText(), which would otherwise report them as
    // characters that cannot be stored.
    const QString text = StorableText(entry, what, WithoutFormatCharacters(given), report);
    if (CharacterCount(text) <= width)
        return text;
    // A number that fits keeps its blanks and dashes; only a longer one is compacted. It is not
    // cut, as its first digits alone would be a different number.
    const QString compact = CompactPhoneNumber(text);
    if (CharacterCount(compact) <= width) {
        report.note(QStringLiteral("%1: the %2 \"%3\" is stored as \"%4\" to fit its field")
                        .arg(entry.source, what, QuotedValue(text), compact));
        return compact;
    }
    report.leftOut(QStringLiteral("%1: the %2 \"%3\" is left out: it is longer than its field "
                                  "(%4 characters) even without blanks and dashes")
                       .arg(entry.source, what, QuotedValue(text), QString::number(width)));
    return {};
}

QString FitEmail(const ImportedEntry& entry, const QString& given, ImportReport& report)
{
    const QString what = QStringLiteral("e-mail address");
    const QString text = StorableText(entry, what, given, report);
    if (CharacterCount(text) <= BirthdayRecord::EmailWidth)
        return text;
    report.leftOutEmail(QStringLiteral("%1: the %2 \"%3\" is left out: it is longer than its "
                                       "field (%4 characters)")
                            .arg(entry.source, what, QuotedValue(text),
                                 QString::number(BirthdayRecord::EmailWidth)));
    return {};
}

} // namespace

void NameFromFullName(ImportedEntry& entry, const QString& fullName)
{
    const QString full = fullName.simplified();
    // "Ann Mary Lee" gives "Ann Mary" and "Lee". A single word has no blank, so lastIndexOf() is
    // -1 and the word becomes the first name, with the last name empty.
    const qsizetype blank = full.lastIndexOf(u' ');
    entry.firstName = blank < 0 ? full : full.left(blank);
    entry.lastName = blank < 0 ? QString() : full.mid(blank + 1);
}

void NameTheSource(ImportedEntry& entry)
{
    // A second call would add the name again, so this is for one call per entry, once its names
    // are set.
    entry.source = QStringLiteral("%1 (%2)").arg(
        entry.source, QuotedValue((entry.firstName + u' ' + entry.lastName).simplified()));
}

QString CompactPhoneNumber(const QString& number)
{
    QString text = number.trimmed();
    // "+44 (0)20 ...": the trunk prefix in brackets is dialled only from
    // within the country, never after its code.
    if (text.startsWith(u'+') || text.startsWith(QStringLiteral("00"))) {
        // This has to come before the loop, which drops the brackets but keeps the 0: "+44 (0)20"
        // would become "+44020". Without a country code the 0 is needed, and "(0)30 123" becomes
        // "030123".
        static const QRegularExpression trunk(QStringLiteral("\\(\\s*0\\s*\\)"));
        text.remove(trunk);
    }
    QString out;
    for (const QChar c : text) {
        if (c.isSpace() || c == u'-' || c == u'.' || c == u'(' || c == u')' || c == u'[' ||
            c == u']')
            continue;
        out += c;
    }
    return out;
}

BirthdayRecord FitImported(const ImportedEntry& entry, ImportReport& report)
{
    BirthdayRecord r;
    r.FirstName = FitName(entry, QStringLiteral("first name"), entry.firstName,
                          BirthdayRecord::FirstNameWidth, report);
    r.LastName = FitName(entry, QStringLiteral("last name"), entry.lastName,
                         BirthdayRecord::LastNameWidth, report);
    r.Day = entry.day;
    r.Month = entry.month;
    r.Year = entry.year;
    r.HomePhone = FitPhone(entry, QStringLiteral("home phone"), entry.homePhone,
                           BirthdayRecord::HomePhoneWidth, report);
    r.BusinessPhone = FitPhone(entry, QStringLiteral("business phone"), entry.businessPhone,
                               BirthdayRecord::BusinessPhoneWidth, report);
    r.Email = FitEmail(entry, entry.email, report);
    return r.fitted();
}

} // namespace natport

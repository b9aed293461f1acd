#include "formats/ImportedEntry.h"

#include "Cp1252.h"
#include "text/TextForm.h"
#include "text/Transliteration.h"

namespace natport {
namespace {

QString FitText(const ImportedEntry& entry, const QString& what, const QString& given, int width,
                QStringList& notes)
{
    QString text = given;
    bool controls = false;
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control) {
            c = u' ';
            controls = true;
        }
    }
    text = text.trimmed();
    if (controls)
        notes.append(QStringLiteral("%1: line breaks or control characters in the %2 made blanks")
                         .arg(entry.source, what));

    const QString composed = text.normalized(QString::NormalizationForm_C);
    const QString nearest = NearestWindows1252(composed);
    const QString stored = cp1252::toUnicode(cp1252::fromUnicode(nearest));
    if (stored != nearest)
        notes.append(QStringLiteral("%1: the %2 \"%3\" holds characters the data file cannot "
                                    "store; they are stored as \"?\"")
                         .arg(entry.source, what, text));
    else if (nearest != composed)
        notes.append(QStringLiteral("%1: the %2 \"%3\" holds characters the data file cannot "
                                    "store; it is stored as \"%4\"")
                         .arg(entry.source, what, text, nearest));
    text = nearest;

    if (CharacterCount(text) > width) {
        const QString cut = TrimmedField(FitField(text, width));
        notes.append(QStringLiteral("%1: the %2 \"%3\" is cut to its first %4 characters: \"%5\"")
                         .arg(entry.source, what, text)
                         .arg(width)
                         .arg(cut));
        text = cut;
    }
    return text;
}

} // namespace

BirthdayRecord FitImported(const ImportedEntry& entry, QStringList& notes)
{
    BirthdayRecord r;
    r.FirstName = FitText(entry, QStringLiteral("first name"), entry.firstName,
                          BirthdayRecord::FirstNameWidth, notes);
    r.LastName = FitText(entry, QStringLiteral("last name"), entry.lastName,
                         BirthdayRecord::LastNameWidth, notes);
    r.Day = entry.day;
    r.Month = entry.month;
    r.Year = entry.year;
    r.HomePhone = FitText(entry, QStringLiteral("home phone"), entry.homePhone,
                          BirthdayRecord::HomePhoneWidth, notes);
    r.BusinessPhone = FitText(entry, QStringLiteral("business phone"), entry.businessPhone,
                              BirthdayRecord::BusinessPhoneWidth, notes);
    r.Email = FitText(entry, QStringLiteral("e-mail address"), entry.email,
                      BirthdayRecord::EmailWidth, notes);
    return r.fitted();
}

} // namespace natport

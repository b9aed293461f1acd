#include "formats/CsvColumnsHint.h"

#include "text/BirthdayText.h"
#include "text/DateProblems.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <initializer_list>

namespace natport {
namespace {

enum class Field { None, First, Last, Day, Month, Year, Birthday, Home, Business, Email };

// The fields in the order the option names them, by the names it takes.
constexpr std::pair<Field, const char16_t*> kOrder[] = {
    {Field::First, u"FirstName"}, {Field::Last, u"LastName"},
    {Field::Day, u"Day"},         {Field::Month, u"Month"},
    {Field::Year, u"Year"},       {Field::Birthday, u"Birthday"},
    {Field::Home, u"HomePhone"},  {Field::Business, u"BusinessPhone"},
    {Field::Email, u"Email"},
};

QString OptionName(Field field)
{
    for (const auto& [f, name] : kOrder) {
        if (f == field)
            return QString::fromUtf16(name);
    }
    return {};
}

// A column's name as words: small letters without accents, parted at blanks
// and signs and where a small letter meets a capital ("HomePhone" is "home",
// "phone"); `key` is the words joined.
struct Name
{
    QStringList words;
    QString key;
};

Name NameOf(const QString& text)
{
    QString plain;
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        // The letters that keep their stroke when decomposed.
        if (c == u'ł' || c == u'Ł')
            plain += u'l';
        else if (c == u'ø' || c == u'Ø')
            plain += u'o';
        else if (c == u'æ' || c == u'Æ')
            plain += QStringLiteral("ae");
        else if (c == u'ß')
            plain += QStringLiteral("ss");
        else if (c.category() != QChar::Mark_NonSpacing)
            plain += c;
    }
    Name name;
    QString word;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const QChar c = plain[i];
        const bool part = c.isLetterOrNumber();
        if (!part || (c.isUpper() && i > 0 && plain[i - 1].isLower())) {
            if (!word.isEmpty())
                name.words.append(word);
            word.clear();
        }
        if (part)
            word += c.toLower();
    }
    if (!word.isEmpty())
        name.words.append(word);
    name.key = name.words.join(QString());
    return name;
}

using Words = std::initializer_list<const char16_t*>;

bool KeyIs(const Name& n, Words keys)
{
    for (const char16_t* k : keys) {
        if (n.key == QStringView(k))
            return true;
    }
    return false;
}

bool KeyHas(const Name& n, Words parts)
{
    for (const char16_t* p : parts) {
        if (n.key.contains(QStringView(p)))
            return true;
    }
    return false;
}

bool HasWord(const Name& n, Words words)
{
    for (const char16_t* w : words) {
        if (n.words.contains(QString::fromUtf16(w)))
            return true;
    }
    return false;
}

bool HasStem(const Name& n, Words stems)
{
    for (const QString& word : n.words) {
        for (const char16_t* s : stems) {
            if (word.startsWith(QStringView(s)))
                return true;
        }
    }
    return false;
}

// What a column's name says.
enum class Phone { None, Home, Work, Mobile, Plain };

struct Said
{
    Field field = Field::None;
    Phone phone = Phone::None;
    Phone placeOnly = Phone::None; // "Home", "Work": a number only if the values are
    bool secondary = false;        // "E-mail 2", "Other e-mail", "Home Phone 2"
    bool otherThing = false;       // says something that is none of the fields
};

bool IsSecondary(const Name& n)
{
    return HasWord(n, {u"2", u"3", u"4", u"5", u"secondary", u"alternate", u"other", u"weitere",
                       u"weiteres", u"zweite", u"autre", u"altro", u"altra", u"otro", u"second",
                       u"secundario", u"secondaria"}) ||
           (!n.words.isEmpty() && n.words.last().size() == 1 && n.words.last()[0].isDigit() &&
            n.words.last() != u"1");
}

bool SaysHome(const Name& n)
{
    return HasWord(n, {u"home", u"private", u"personal", u"casa", u"hem", u"thuis", u"prive",
                       u"domicile", u"particulier", u"particular"}) ||
           KeyHas(n, {u"privat", u"domicil", u"abitazion", u"hjem", u"domow"});
}

bool SaysWork(const Name& n)
{
    return HasWord(n, {u"business", u"work", u"office", u"bureau", u"travail", u"trabajo",
                       u"oficina", u"ufficio", u"lavoro", u"werk", u"kantoor", u"arbete", u"jobb",
                       u"arbeid", u"praca", u"professionnel"}) ||
           KeyHas(n, {u"geschaft", u"dienstlich", u"buro", u"sluzb"});
}

Said SaidByName(const Name& n, bool germanFirstName)
{
    Said s;
    s.secondary = IsSecondary(n);
    // What is no field of an entry, whatever else the name holds.
    if (KeyHas(n, {u"fax", u"pager", u"telecopie", u"piepser", u"cercapersone", u"buscaperson",
                   u"semafoon", u"personsok", u"mailing"}) ||
        HasWord(n, {u"type", u"typ", u"label", u"tipo", u"etiqueta", u"kind"})) {
        s.otherThing = true;
        return s;
    }
    const bool otherName =
        HasStem(n, {u"display",  u"nick",       u"phonetic",    u"yomi",       u"reading",
                    u"furigana", u"kana",       u"spitzname",   u"soprannome", u"apodo",
                    u"surnom",   u"anzeige",    u"visualizzat", u"maiden",     u"prefix",
                    u"suffix",   u"title",      u"titel",       u"titre",      u"titolo",
                    u"anrede",   u"salutation", u"company",     u"organi",     u"firma",
                    u"societe",  u"azienda",    u"empresa",     u"account",    u"owner",
                    u"user",     u"login",      u"screen",      u"messenger",  u"initial"}) ||
        KeyHas(n, {u"fileas", u"ablegenunter", u"geburtsname"});
    if (KeyHas(n, {u"middle", u"additionalname", u"weiterevorname", u"zweitervorname",
                   u"deuxiemeprenom", u"autresprenoms", u"secondonome", u"segundonombre",
                   u"tussenvoegsel", u"mellannamn", u"mellomnavn", u"drugieimie"})) {
        s.otherThing = true;
        return s;
    }

    if (!otherName &&
        (KeyHas(n, {u"mail", u"courriel", u"correo", u"messagerie", u"epost", u"poczta"}) ||
         KeyHas(n, {u"postaelettronica"}))) {
        s.field = Field::Email;
        return s;
    }

    const bool phoneWord = HasStem(n, {u"phone", u"telephon", u"telefon", u"telefoon"}) ||
                           HasWord(n, {u"tel", u"fon", u"tlf", u"tfn"});
    const bool mobileWord = HasStem(n, {u"mobil", u"cell", u"handy", u"movil", u"celular",
                                        u"portable", u"gsm", u"komork", u"mobiel"});
    // "Company Main Phone", "Messenger Phone": the number of someone else.
    if (!otherName && (phoneWord || mobileWord)) {
        s.field = Field::Home; // settled when the columns are weighed
        s.phone = mobileWord    ? Phone::Mobile
                  : SaysHome(n) ? Phone::Home
                  : SaysWork(n) ? Phone::Work
                                : Phone::Plain;
        return s;
    }

    const bool birth = KeyHas(n, {u"birth", u"bday", u"geburt", u"naissance", u"nacimiento",
                                  u"geboorte", u"nascita", u"compleann", u"cumplea", u"fodelse",
                                  u"fodsel", u"urodz", u"nascimento", u"verjaardag"}) ||
                       KeyIs(n, {u"dob", u"anniversaire"});
    if (birth) {
        // A place, a name or a wedding of birth is no birthday.
        if (otherName ||
            HasStem(n, {u"place",      u"ort",   u"plaats",  u"lieu",    u"luogo",   u"lugar",
                        u"city",       u"stadt", u"country", u"land",    u"pays",    u"paese",
                        u"name",       u"nom",   u"naam",    u"mariage", u"wedding", u"hochzeit",
                        u"matrimonio", u"boda",  u"bruiloft"}) ||
            KeyHas(n, {u"geburtsort", u"geburtsname", u"geburtsland"})) {
            s.otherThing = true;
            return s;
        }
        if (HasWord(n, {u"year", u"jahr", u"annee", u"ano", u"anno", u"jaar", u"ar", u"rok"}) ||
            n.key.endsWith(u"jahr") || n.key.endsWith(u"year"))
            s.field = Field::Year;
        else if (HasWord(n, {u"month", u"monat", u"mois", u"mes", u"mese", u"maand", u"manad",
                             u"maned", u"miesiac"}) ||
                 n.key.endsWith(u"monat") || n.key.endsWith(u"month"))
            s.field = Field::Month;
        else if (HasWord(n, {u"day", u"jour", u"giorno", u"dia", u"dag", u"dzien"}))
            s.field = Field::Day;
        else
            s.field = Field::Birthday;
        return s;
    }
    if (KeyIs(n, {u"day", u"tag", u"jour", u"dia", u"giorno", u"dag", u"dzien"})) {
        s.field = Field::Day;
        return s;
    }
    if (KeyIs(n, {u"month", u"monat", u"mois", u"mes", u"mese", u"maand", u"manad", u"maned",
                  u"miesiac"})) {
        s.field = Field::Month;
        return s;
    }
    if (KeyIs(n, {u"year", u"jahr", u"annee", u"ano", u"anno", u"jaar", u"ar", u"rok"})) {
        s.field = Field::Year;
        return s;
    }

    if (otherName) {
        s.otherThing = true;
        return s;
    }
    const bool nameWord = HasWord(n, {u"name", u"names"});
    if (KeyIs(n, {u"firstname", u"givenname", u"forename", u"first", u"given", u"vorname",
                  u"rufname", u"prenom", u"nombre", u"voornaam", u"nome", u"fornamn", u"fornavn",
                  u"imie", u"primeironome"}) ||
        (nameWord && HasWord(n, {u"first", u"given", u"fore"}))) {
        s.field = Field::First;
        return s;
    }
    if (KeyIs(n,
              {u"lastname", u"familyname", u"surname", u"last", u"family", u"nachname",
               u"familienname", u"nom", u"nomdefamille", u"apellido", u"apellidos", u"achternaam",
               u"cognome", u"efternamn", u"etternavn", u"nazwisko", u"sobrenome"}) ||
        (nameWord && HasWord(n, {u"last", u"family", u"sur"})) || HasWord(n, {u"surname"})) {
        s.field = Field::Last;
        return s;
    }
    if (germanFirstName && n.key == u"name") {
        s.field = Field::Last;
        return s;
    }
    if (n.words.size() <= 2 && SaysHome(n) && !KeyHas(n, {u"address", u"adres", u"page"}))
        s.placeOnly = Phone::Home;
    else if (n.words.size() <= 2 && SaysWork(n) && !KeyHas(n, {u"address", u"adres", u"page"}))
        s.placeOnly = Phone::Work;
    return s;
}

// What a column's values are, from the sample: how many are not empty, and
// how many of them are of each kind.
struct Values
{
    int count = 0;
    int dates = 0;     // a date of birth natport reads (or one with a two-digit year)
    int birthdays = 0; // one that can be stored
    int emails = 0;
    int numbers = 0; // a telephone number, loosely: three digits, no "@", few letters
    int dialled = 0; // plainly a telephone number: digits, "+", blanks and marks only
    int days = 0;
    int months = 0;
    int years = 0;

    bool all(int n) const { return count > 0 && n == count; }
    // Most of the values say otherwise.
    bool against(int n) const { return count > 0 && n * 2 < count; }
};

bool WholeBetween(const QString& text, int low, int high)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n >= low && n <= high;
}

Values ValuesOf(const QList<QStringList>& rows, qsizetype column)
{
    static const QRegularExpression email(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    static const QRegularExpression dialled(QStringLiteral("^\\+?[0-9 ()./\\x{a0}-]+$"));
    Values v;
    for (const QStringList& row : rows) {
        const QString text = row.value(column).trimmed();
        if (text.isEmpty())
            continue;
        double day = 0;
        double month = 0;
        double year = 0;
        const BirthdayTextForm form = ReadBirthdayText(text, DateOrder::DayFirst, day, month, year);
        if (form == BirthdayTextForm::Empty)
            continue;
        ++v.count;
        const bool date = form == BirthdayTextForm::Date || form == BirthdayTextForm::Slashed;
        if (date || form == BirthdayTextForm::TwoDigitYear)
            ++v.dates;
        if (date && (ImportedDateProblem(day, month, year).isEmpty() ||
                     (form == BirthdayTextForm::Slashed &&
                      ImportedDateProblem(month, day, year).isEmpty())))
            ++v.birthdays;
        if (email.match(text).hasMatch())
            ++v.emails;
        int digits = 0;
        int letters = 0;
        for (const QChar c : text) {
            digits += c.isDigit() ? 1 : 0;
            letters += c.isLetter() ? 1 : 0;
        }
        if (digits >= 3 && letters <= 5 && !text.contains(u'@'))
            ++v.numbers;
        const bool marked = text.startsWith(u'+') || text.startsWith(u'0') ||
                            text.startsWith(u'(') || text.contains(u' ') || text.contains(u'-') ||
                            text.contains(u'/') || text.contains(u'.');
        if (!date && digits >= 6 && marked && dialled.match(text).hasMatch())
            ++v.dialled;
        v.days += WholeBetween(text, 1, 31) ? 1 : 0;
        v.months += WholeBetween(text, 1, 12) ? 1 : 0;
        double grouped = 0;
        QString why;
        v.years += ReadBirthdayNumbers(QStringLiteral("1"), QStringLiteral("1"), text, day, month,
                                       grouped, why) &&
                           grouped != 0
                       ? 1
                       : 0;
    }
    return v;
}

// Whether the values of a column say otherwise than what its name says.
bool Against(Field field, const Values& v)
{
    switch (field) {
    case Field::Birthday: return v.against(v.dates);
    case Field::Day: return v.against(v.days);
    case Field::Month: return v.against(v.months);
    case Field::Year: return v.against(v.years);
    case Field::Home:
    case Field::Business: return v.against(v.numbers);
    case Field::Email: return v.against(v.emails);
    default: return false;
    }
}

// Names whose values may look like dates or numbers but are none of an
// entry's: when a record was made, codes, postal codes, accounts.
bool SaysNoValueField(const Name& n)
{
    return HasWord(n, {u"id",        u"zip",     u"plz",    u"cap",     u"code",
                       u"no",        u"nr",      u"number", u"created", u"modified",
                       u"changed",   u"updated", u"since",  u"seit",    u"anniversary",
                       u"jahrestag", u"last",    u"next",   u"start",   u"end"}) ||
           KeyHas(n, {u"postal", u"postcode", u"postleitzahl", u"nummer", u"customer", u"kunde",
                      u"konto", u"iban", u"vat", u"steuer", u"erstellt", u"geandert", u"modifi",
                      u"creat", u"anniversary", u"hochzeit", u"mariage", u"wedding"});
}

// Whether a column's name can stand in the option as printed: in double
// quotes on a shell's line, where $, ` and \ would be taken for the shell's.
bool Writable(const QString& column)
{
    static const QString unquotable = QStringLiteral(",\"\n\r$`\\");
    return !column.isEmpty() && std::none_of(column.cbegin(), column.cend(),
                                             [](QChar c) { return unquotable.contains(c); });
}

// A column's name as --columns finds it: case, blanks, hyphens and
// underscores left out.
QString OptionKey(const QString& name)
{
    QString key;
    for (const QChar c : name) {
        if (c != u' ' && c != u'-' && c != u'_')
            key += c.toLower();
    }
    return key;
}

struct Choice
{
    qsizetype column = -1;
    bool byName = false;
    QString guess; // why it is a guess; empty when the name says it
};

} // namespace

CsvColumnsHint ColumnsHintFor(const QStringList& given, const QList<QStringList>& rows)
{
    QStringList header;
    for (const QString& column : given)
        header.append(column.trimmed());
    QList<Name> names;
    bool germanFirstName = false;
    for (const QString& column : header) {
        names.append(NameOf(column));
        germanFirstName = germanFirstName || names.last().key == u"vorname";
    }
    QList<Said> said;
    QList<Values> values;
    for (qsizetype i = 0; i < header.size(); ++i) {
        said.append(SaidByName(names[i], germanFirstName));
        values.append(ValuesOf(rows, i));
    }

    QList<std::pair<Field, Choice>> chosen;
    QSet<qsizetype> taken;
    auto has = [&](Field f) {
        for (const auto& [field, c] : chosen) {
            if (field == f)
                return true;
        }
        return false;
    };
    // A name that an earlier column has too cannot be named in the option.
    QList<bool> nameable;
    QHash<QString, qsizetype> keys; // each name's first column
    QHash<QString, int> sharing;    // and how many columns have it
    for (qsizetype i = 0; i < header.size(); ++i) {
        const QString key = OptionKey(header[i]);
        nameable.append(Writable(header[i]) && !keys.contains(key));
        keys.insert(key, keys.value(key, i));
        ++sharing[key];
    }
    auto free = [&](qsizetype i) { return nameable[i] && !taken.contains(i); };
    auto take = [&](Field f, qsizetype i, bool byName, const QString& guess) {
        chosen.append({f, Choice{i, byName, guess}});
        taken.insert(i);
    };
    // The first column whose name says the field (for HomePhone: the kind
    // of number), a first one before a second, unless its values say
    // otherwise.
    auto byName = [&](Field f, Phone phone, const QString& guess) {
        for (const bool second : {false, true}) {
            for (qsizetype i = 0; i < header.size() && !has(f); ++i) {
                const bool named = phone == Phone::None
                                       ? said[i].field == f && said[i].phone == Phone::None
                                       : said[i].phone == phone;
                if (free(i) && named && said[i].secondary == second &&
                    !Against(phone == Phone::None ? f : Field::Home, values[i]))
                    take(f, i, true, guess);
            }
        }
    };
    // The one column whose values alone say the field.
    auto byValues = [&](Field f, int Values::*kind, Phone place, const QString& guess) {
        if (has(f))
            return;
        qsizetype found = -1;
        for (qsizetype i = 0; i < header.size(); ++i) {
            if (!free(i) || said[i].field != Field::None || said[i].otherThing ||
                said[i].placeOnly != place || SaysNoValueField(names[i]) ||
                !values[i].all(values[i].*kind))
                continue;
            if (found >= 0 && f == Field::Birthday)
                return; // two columns of dates: which one is not known
            if (found < 0)
                found = i;
        }
        if (found >= 0)
            take(f, found, place != Phone::None, guess);
    };

    // Columns of natport's own name for a field, more than one: the option
    // can name only the first, and the others are read as that field unless
    // the option names the field. So the first is that field.
    for (const auto& [field, name] : kOrder) {
        const QString key = QString::fromUtf16(name).toLower();
        const qsizetype at = keys.value(key, -1);
        if (at >= 0 && sharing.value(key) > 1 && free(at) && !has(field))
            take(field, at, true, {});
    }

    byName(Field::First, Phone::None, {});
    byName(Field::Last, Phone::None, {});
    for (auto& [field, c] : chosen) {
        if (field == Field::Last && names[c.column].key == u"name")
            c.guess = QStringLiteral("the last name beside \"Vorname\", as German lists have it");
    }
    byName(Field::Day, Phone::None, {});
    byName(Field::Month, Phone::None, {});
    byName(Field::Year, Phone::None, {});
    byName(Field::Birthday, Phone::None, {});
    if (!has(Field::Day) || !has(Field::Month))
        byValues(Field::Birthday, &Values::birthdays, Phone::None,
                 QStringLiteral("its values are dates"));

    byName(Field::Home, Phone::Home, {});
    byValues(Field::Home, &Values::dialled, Phone::Home,
             QStringLiteral("its name says home and its values are telephone numbers"));
    byName(Field::Home, Phone::Mobile,
           QStringLiteral("a mobile number, which the home field takes when there is no home "
                          "number"));
    byName(Field::Home, Phone::Plain, QStringLiteral("a number its name gives no place for"));
    byValues(Field::Home, &Values::dialled, Phone::None,
             QStringLiteral("its values are telephone numbers"));
    byName(Field::Business, Phone::Work, {});
    byValues(Field::Business, &Values::dialled, Phone::Work,
             QStringLiteral("its name says work and its values are telephone numbers"));

    byName(Field::Email, Phone::None, {});
    byValues(Field::Email, &Values::emails, Phone::None,
             QStringLiteral("its values are e-mail addresses"));

    // With --columns, a column of natport's own name that the option does
    // not name is read as its field unless the option names another column
    // for it: the option says so.
    for (const auto& [field, name] : kOrder) {
        const qsizetype at = keys.value(QString::fromUtf16(name).toLower(), -1);
        if (at >= 0 && free(at) && !has(field))
            take(field, at, true, {});
    }

    CsvColumnsHint hint;
    bool anyByName = false;
    for (const auto& [field, c] : chosen)
        anyByName = anyByName || c.byName;

    QStringList pairs;
    if (!anyByName) {
        // Nothing in the names: every column, for the user to say.
        // Of a very wide header, the first columns: the rest are named as
        // unread.
        constexpr int kTemplateColumns = 40;
        hint.isTemplate = true;
        int open = 0;
        for (qsizetype i = 0; i < header.size(); ++i) {
            Field field = Field::None;
            for (const auto& [f, c] : chosen) {
                if (c.column == i)
                    field = f;
            }
            if (field != Field::None)
                pairs.append(OptionName(field) + u'=' + header[i]);
            else if (Writable(header[i]) && open < kTemplateColumns) {
                pairs.append(QStringLiteral("FIELD=") + header[i]);
                ++open;
            } else if (!header[i].isEmpty())
                hint.unread.append(header[i]);
        }
    } else {
        for (const auto& [field, name] : kOrder) {
            for (const auto& [f, c] : chosen) {
                if (f == field)
                    pairs.append(OptionName(f) + u'=' + header[c.column]);
            }
        }
        // What an entry needs and no column gave: for the user to fill in.
        if (!has(Field::First) && !has(Field::Last))
            pairs.prepend(QStringLiteral("FirstName=COLUMN"));
        if (!has(Field::Birthday)) {
            if (has(Field::Day) && !has(Field::Month))
                pairs.append(QStringLiteral("Month=COLUMN"));
            else if (has(Field::Month) && !has(Field::Day))
                pairs.append(QStringLiteral("Day=COLUMN"));
            else if (!has(Field::Day))
                pairs.append(QStringLiteral("Birthday=COLUMN"));
        }
        for (qsizetype i = 0; i < header.size(); ++i) {
            if (!taken.contains(i) && !header[i].isEmpty())
                hint.unread.append(header[i]);
        }
    }
    if (pairs.isEmpty())
        return hint;
    for (const auto& [field, name] : kOrder) {
        for (const auto& [f, c] : chosen) {
            if (f == field && !c.guess.isEmpty())
                hint.guesses.append(
                    QStringLiteral("%1=%2 (%3)").arg(OptionName(f), header[c.column], c.guess));
        }
    }
    hint.option = QStringLiteral("--columns \"%1\"").arg(pairs.join(u','));
    return hint;
}

} // namespace natport

/*
 * Works out what each column of a CSV file holds from its header row. Key() first brings header
 * names to a common form, and the tables and tests compare in that form. FindCsvLayout() then
 * follows the map that ParseCsvColumnMap() made of the --columns option or, when the map is empty,
 * takes the first entry of kLayouts whose test accepts the header and reads each name with that
 * entry's column function. Both ways end in the same checks for doubled fields and for a name and
 * a birthday. The tables are constant, so nothing carries over from one call to the next.
 */
#include "formats/CsvLayouts.h"

#include "formats/CsvEntries.h"

#include <QRegularExpression>

#include <array>
#include <span>

namespace natport {
namespace {

// A header name with case, blanks, hyphens and underscores left out:
// "First name" and "first_name" are both "firstname".
QString Key(const QString& name)
{
    // Other punctuation stays in the key, so the tables have to spell it out: "Tel. privat"
    // becomes "tel.privat" and "E-Mail 2: Adresse" becomes "email2:adresse".
    QString key;
    for (const QChar c : name) {
        if (c != u' ' && c != u'-' && c != u'_')
            key += c.toLower();
    }
    return key;
}

// Reads natport's own header names, and also the FIELD part of a --columns pair, so a name added
// here becomes valid in both places. A key that is not in the list gives a default column, whose
// field is CsvField::None.
CsvColumn NatportColumn(const QString& key)
{
    static const std::array<std::pair<const char16_t*, CsvField>, 10> names = {{
        {u"number", CsvField::Number},
        {u"firstname", CsvField::First},
        {u"lastname", CsvField::Last},
        {u"day", CsvField::Day},
        {u"month", CsvField::Month},
        {u"year", CsvField::Year},
        {u"birthday", CsvField::Birthday},
        {u"homephone", CsvField::Home},
        {u"businessphone", CsvField::Business},
        {u"email", CsvField::Email},
    }};
    for (const auto& [name, field] : names) {
        if (key == QStringView(name))
            return {field, 0};
    }
    return {};
}

// One header name of a layout and what its column holds.
struct Named
{
    const char16_t* key; // as Key() gives it
    CsvField field;
    // Stays 0 throughout the tables below; only GoogleColumn() gives columns a number that ties
    // them together.
    int group = 0;
};

// The first match wins, so a key listed twice in one table would take its earlier entry. An
// unknown key is no error here: it gives a default column with the field None.
CsvColumn Lookup(std::span<const Named> names, const QString& key)
{
    for (const Named& n : names) {
        if (key == QStringView(n.key))
            return {n.field, n.group};
    }
    return {};
}

// Takes both the newer names ("Given Name") and the older ones ("First Name"). It is written as
// code and not as a table because the phone and e-mail columns carry a running number.
CsvColumn GoogleColumn(const QString& key)
{
    if (key == u"givenname" || key == u"firstname")
        return {CsvField::First, 0};
    if (key == u"additionalname" || key == u"middlename")
        return {CsvField::Middle, 0};
    if (key == u"familyname" || key == u"lastname")
        return {CsvField::Last, 0};
    if (key == u"birthday")
        return {CsvField::Birthday, 0};
    if (key == u"name")
        return {CsvField::FullName, 0};
    // The readings of Japanese names: today's columns and the older "Yomi" ones.
    if (key == u"phoneticfirstname" || key == u"givennameyomi")
        return {CsvField::FirstReading, 0};
    if (key == u"phoneticlastname" || key == u"familynameyomi")
        return {CsvField::LastReading, 0};
    // Matched against the key and not the header as written: "Phone 1 - Value" arrives here as
    // "phone1value". The anchors keep longer names that merely contain such a piece from matching.
    static const QRegularExpression numbered(
        QStringLiteral("^(phone|email)([0-9]+)(type|label|value)$"));
    if (const QRegularExpressionMatch m = numbered.match(key); m.hasMatch()) {
        // The number joins the columns of one phone or address: "Phone 2 - Label" gives PhoneType
        // and "Phone 2 - Value" gives PhoneValue, both with group 2. For e-mail only the value is
        // kept; its type or label becomes None.
        const int group = m.captured(2).toInt();
        if (m.captured(1) == u"email")
            return {m.captured(3) == u"value" ? CsvField::EmailValue : CsvField::None, group};
        return {m.captured(3) == u"value" ? CsvField::PhoneValue : CsvField::PhoneType, group};
    }
    return {};
}

// Thunderbird's address book, in English and in German.
constexpr auto kThunderbird = std::to_array<Named>({
    {u"firstname", CsvField::First},
    {u"lastname", CsvField::Last},
    {u"displayname", CsvField::FullName},
    {u"primaryemail", CsvField::Email},
    {u"secondaryemail", CsvField::EmailValue},
    {u"workphone", CsvField::Business},
    {u"homephone", CsvField::Home},
    {u"faxnumber", CsvField::NotVoice},
    {u"pagernumber", CsvField::NotVoice},
    {u"mobilenumber", CsvField::Mobile},
    {u"birthyear", CsvField::Year},
    {u"birthmonth", CsvField::Month},
    {u"birthday", CsvField::Day},
    {u"vorname", CsvField::First},
    {u"nachname", CsvField::Last},
    {u"anzeigename", CsvField::FullName},
    {u"primäreemailadresse", CsvField::Email},
    {u"sekundäreemailadresse", CsvField::EmailValue},
    {u"tel.dienstlich", CsvField::Business},
    {u"tel.privat", CsvField::Home},
    {u"faxnummer", CsvField::NotVoice},
    {u"pagernummer", CsvField::NotVoice},
    {u"mobiltel.nr.", CsvField::Mobile},
    {u"geburtsjahr", CsvField::Year},
    {u"geburtsmonat", CsvField::Month},
    {u"geburtstag", CsvField::Day},
});

// "birthday" is a whole date here, while in kThunderbird it is only the day of the month, so the
// right table has to be chosen before the key means anything. Several keys may share a phone
// field, as "homephone" and "homephone2" do.
constexpr auto kOutlook = std::to_array<Named>({
    {u"firstname", CsvField::First},
    {u"middlename", CsvField::Middle},
    {u"lastname", CsvField::Last},
    {u"birthday", CsvField::Birthday},
    {u"homephone", CsvField::Home},
    {u"homephone2", CsvField::Home},
    {u"businessphone", CsvField::Business},
    {u"businessphone2", CsvField::Business},
    {u"mobilephone", CsvField::Mobile},
    {u"primaryphone", CsvField::OtherPhone},
    {u"otherphone", CsvField::OtherPhone},
    {u"carphone", CsvField::OtherPhone},
    {u"companymainphone", CsvField::OtherPhone},
    {u"businessfax", CsvField::NotVoice},
    {u"homefax", CsvField::NotVoice},
    {u"otherfax", CsvField::NotVoice},
    {u"pager", CsvField::NotVoice},
    {u"emailaddress", CsvField::Email},
    {u"email2address", CsvField::EmailValue},
    {u"email3address", CsvField::EmailValue},
});

// Outlook in German, and the columns of German spreadsheets of one's own.
constexpr auto kGerman = std::to_array<Named>({
    {u"vorname", CsvField::First},
    {u"weiterevornamen", CsvField::Middle},
    {u"nachname", CsvField::Last},
    {u"familienname", CsvField::Last},
    {u"name", CsvField::Last}, // beside "Vorname", as German lists have it
    {u"geburtstag", CsvField::Birthday},
    {u"geburtsdatum", CsvField::Birthday},
    {u"tag", CsvField::Day},
    {u"monat", CsvField::Month},
    {u"jahr", CsvField::Year},
    {u"geburtsjahr", CsvField::Year},
    {u"telefonprivat", CsvField::Home},
    {u"telefonprivat2", CsvField::Home},
    {u"telefon(privat)", CsvField::Home},
    {u"telefongeschäftlich", CsvField::Business},
    {u"telefongeschäftlich2", CsvField::Business},
    {u"telefon(geschäftlich)", CsvField::Business},
    {u"telefondienstlich", CsvField::Business},
    {u"telefon(dienstlich)", CsvField::Business},
    {u"mobiltelefon", CsvField::Mobile},
    {u"mobiltelefon2", CsvField::Mobile},
    {u"mobil", CsvField::Mobile},
    {u"handy", CsvField::Mobile},
    {u"telefon", CsvField::Home}, // the line at home, beside "Handy"
    {u"festnetz", CsvField::Home},
    {u"weiterestelefon", CsvField::OtherPhone},
    {u"haupttelefon", CsvField::OtherPhone},
    {u"autotelefon", CsvField::OtherPhone},
    {u"telefonfirma", CsvField::OtherPhone},
    {u"faxgeschäftlich", CsvField::NotVoice},
    {u"faxprivat", CsvField::NotVoice},
    {u"weiteresfax", CsvField::NotVoice},
    {u"fax", CsvField::NotVoice},
    {u"pager", CsvField::NotVoice},
    {u"emailadresse", CsvField::Email},
    {u"email", CsvField::Email},
    {u"email2:adresse", CsvField::EmailValue},
    {u"email3:adresse", CsvField::EmailValue},
});

// Accents are part of the key, since Key() only lowers the case: "Prénom" is found, "Prenom" is
// not.
constexpr auto kFrench = std::to_array<Named>({
    {u"prénom", CsvField::First},
    {u"deuxièmeprénom", CsvField::Middle},
    {u"nom", CsvField::Last},
    {u"anniversaire", CsvField::Birthday},
    {u"téléphone(domicile)", CsvField::Home},
    {u"téléphone2(domicile)", CsvField::Home},
    {u"téléphone(bureau)", CsvField::Business},
    {u"téléphone2(bureau)", CsvField::Business},
    {u"tél.mobile", CsvField::Mobile},
    {u"téléphoneprincipal", CsvField::OtherPhone},
    {u"téléphone(autre)", CsvField::OtherPhone},
    {u"téléphone(voiture)", CsvField::OtherPhone},
    {u"téléphonesociété", CsvField::OtherPhone},
    {u"télécopie(bureau)", CsvField::NotVoice},
    {u"télécopie(domicile)", CsvField::NotVoice},
    {u"télécopie(autre)", CsvField::NotVoice},
    {u"récepteurderadiomessagerie", CsvField::NotVoice},
    {u"adressedemessagerie", CsvField::Email},
    {u"adressedemessagerie2", CsvField::EmailValue},
    {u"adressedemessagerie3", CsvField::EmailValue},
});

CsvColumn ThunderbirdColumn(const QString& key)
{
    return Lookup(kThunderbird, key);
}

CsvColumn OutlookColumn(const QString& key)
{
    return Lookup(kOutlook, key);
}

CsvColumn GermanColumn(const QString& key)
{
    return Lookup(kGerman, key);
}

CsvColumn FrenchColumn(const QString& key)
{
    return Lookup(kFrench, key);
}

// The key must be written as Key() gives it; "first name" with its blank could never be found.
bool Has(const QStringList& keys, const char16_t* key)
{
    return keys.contains(QString::fromUtf16(key));
}

// The four columns asked for here are the ones UnknownHeaderError() should report as lacking; the
// year, phones and e-mail may be absent.
bool IsNatport(const QStringList& keys)
{
    return Has(keys, u"firstname") && Has(keys, u"lastname") && Has(keys, u"day") &&
           Has(keys, u"month");
}

bool IsGoogle(const QStringList& keys)
{
    if (!Has(keys, u"birthday"))
        return false;
    if (Has(keys, u"givenname") && Has(keys, u"familyname"))
        return true;
    // With the older names, first name, last name and birthday alone would fit an Outlook header
    // too, so a numbered value column has to be there as well to tell the two apart.
    return Has(keys, u"firstname") && Has(keys, u"lastname") &&
           (Has(keys, u"email1value") || Has(keys, u"phone1value"));
}

// Its day of birth is "Birth Day" ("Geburtstag" in German), beside the year
// and the month: no whole date.
bool IsThunderbird(const QStringList& keys)
{
    return (Has(keys, u"birthyear") && Has(keys, u"birthmonth") && Has(keys, u"birthday")) ||
           (Has(keys, u"geburtsjahr") && Has(keys, u"geburtsmonat") && Has(keys, u"geburtstag"));
}

// A loose test: an English Thunderbird header with both names, or an older Google one, passes it
// as well. It gives the right answer only because those layouts are tried earlier.
bool IsOutlook(const QStringList& keys)
{
    return Has(keys, u"firstname") && Has(keys, u"lastname") && Has(keys, u"birthday");
}

// "Weitere Vornamen" is what sets this apart from a plain German spreadsheet, whose test would
// accept the same header. Both read their columns from kGerman.
bool IsGermanOutlook(const QStringList& keys)
{
    return Has(keys, u"vorname") && Has(keys, u"weiterevornamen") && Has(keys, u"nachname") &&
           Has(keys, u"geburtstag");
}

// One of the two names is enough, and the date may be whole or in parts. "Name" alone does not
// count: "Vorname;Name;Tag;Monat" is accepted, "Name;Geburtstag" is not.
bool IsGermanSheet(const QStringList& keys)
{
    const bool name = Has(keys, u"vorname") || Has(keys, u"nachname");
    const bool date = Has(keys, u"geburtstag") || Has(keys, u"geburtsdatum") ||
                      (Has(keys, u"tag") && Has(keys, u"monat"));
    return name && date;
}

bool IsFrenchOutlook(const QStringList& keys)
{
    return Has(keys, u"prénom") && Has(keys, u"nom") && Has(keys, u"anniversaire");
}

// The rows of kLayouts fill these members by position, so their order matters; a new member
// belongs at the end with a default, as "own" has it. FindCsvLayout() copies the settings into the
// CsvLayout it returns.
struct LayoutEntry
{
    const char16_t* name;
    bool (*recognises)(const QStringList& keys);
    CsvColumn (*column)(const QString& key);
    bool noteUnread;
    bool localeDates;
    std::optional<DateOrder> dateOrder;
    // natport's own: what "natport export --format csv" writes comes back
    // whole, and a header that is none of the layouts is told which of its
    // columns it lacks; other tools' cells are trimmed.
    bool own = false;
};

// The layouts natport knows, tried in this order.
const std::array<LayoutEntry, 7> kLayouts = {{
    {u"natport", IsNatport, NatportColumn, true, false, {}, true},
    {u"Google Contacts", IsGoogle, GoogleColumn, false, false, {}},
    {u"Thunderbird", IsThunderbird, ThunderbirdColumn, false, false, {}},
    {u"Outlook", IsOutlook, OutlookColumn, false, true, {}},
    {u"Outlook (German)", IsGermanOutlook, GermanColumn, false, false, DateOrder::DayFirst},
    {u"Outlook (French)", IsFrenchOutlook, FrenchColumn, false, false, DateOrder::DayFirst},
    {u"a spreadsheet with German column names", IsGermanSheet, GermanColumn, true, false,
     DateOrder::DayFirst},
}};

// Why a header row is none of the layouts: the columns of natport's own that
// it lacks, and the names of the others, "A, B or C".
QString UnknownHeaderError(const QStringList& keys)
{
    // Relies on entries 1 to 4 of CsvColumns() being the columns that IsNatport() tests; otherwise
    // the list could come out empty or name the wrong ones.
    QStringList missing;
    for (const QString& name : CsvColumns().mid(1, 4)) {
        if (!keys.contains(Key(name)))
            missing.append(name);
    }
    QStringList others;
    for (const LayoutEntry& l : kLayouts) {
        if (!l.own)
            others.append(QString::fromUtf16(l.name));
    }
    // Taken off so that it can stand after "or". takeLast() needs a list that is not empty, so
    // kLayouts must keep at least one layout that is not natport's own.
    const QString last = others.takeLast();
    return QStringLiteral("the header row has no column %1, and is no header of %2 or %3 either")
        .arg(missing.join(QStringLiteral(", ")), others.join(QStringLiteral(", ")), last);
}

bool Holds(const CsvLayout& layout, CsvField field)
{
    for (const CsvColumn& c : layout.columns) {
        if (c.field == field)
            return true;
    }
    return false;
}

} // namespace

// Fills the map from text such as "FirstName=Vorname,Day=Tag". On false the map may already hold
// the pairs before the bad one, so it is to be used only on true.
bool ParseCsvColumnMap(const QString& text, CsvColumnMap& map, QString& error)
{
    map.clear();
    // Empty parts are skipped, so a trailing comma does no harm. A header name that itself
    // contains a comma cannot be given.
    for (const QString& pair : text.split(u',', Qt::SkipEmptyParts)) {
        // The first equals sign parts the pair, so the header name may contain further ones. With
        // none, or with nothing before it, the column stays None and the pair is refused below.
        const qsizetype eq = pair.indexOf(u'=');
        const CsvColumn column = eq > 0 ? NatportColumn(Key(pair.left(eq))) : CsvColumn();
        // NatportColumn() knows "Number" as a header, but it cannot be mapped, so it is refused
        // like an unknown field.
        if (column.field == CsvField::None || column.field == CsvField::Number ||
            pair.mid(eq + 1).trimmed().isEmpty()) {
            error = QStringLiteral("--columns takes FIELD=Header pairs parted by commas, FIELD "
                                   "one of FirstName, LastName, Day, Month, Year, Birthday, "
                                   "HomePhone, BusinessPhone, Email; not \"%1\"")
                        .arg(pair);
            return false;
        }
        // Compares the fields and not the text, so "Day=A,day=B" is caught as well.
        for (const auto& [field, header] : map) {
            if (field == column.field) {
                error = QStringLiteral("--columns names %1 twice").arg(pair.left(eq).trimmed());
                return false;
            }
        }
        map.append({column.field, pair.mid(eq + 1).trimmed()});
    }
    // Reached for text of nothing but commas. FindCsvLayout() takes an empty map to mean that the
    // option was not given, so success must never leave one.
    if (map.isEmpty()) {
        error = QStringLiteral("--columns needs at least one FIELD=Header pair");
        return false;
    }
    return true;
}

// Builds layout.columns with one entry for each header name, in the same order, so that an index
// fits both. On false the layout may be half filled and only the error counts.
bool FindCsvLayout(const QStringList& header, const CsvColumnMap& map, CsvLayout& layout,
                   QString& error)
{
    QStringList keys;
    for (const QString& name : header)
        keys.append(Key(name));
    layout = CsvLayout();

    if (!map.isEmpty()) {
        layout.name = QStringLiteral("--columns");
        layout.noteUnread = true;
        layout.localeDates = true;
        // Columns not named in the option are still read by natport's own names. A field that the
        // map assigns is first taken from its usual column: with "Day=Tag" and the header
        // "Day;Tag", "Day" becomes None and "Tag" the day. Otherwise both would hold the day and
        // fail the check for doubled fields.
        for (const QString& key : keys) {
            CsvColumn c = NatportColumn(key);
            for (const auto& [field, name] : map) {
                if (c.field == field)
                    c = {};
            }
            layout.columns.append(c);
        }
        for (const auto& [field, name] : map) {
            // Compared by key, so "first name" in the option finds "First_Name" in the file; of
            // several equal names the first is taken.
            const qsizetype at = keys.indexOf(Key(name));
            if (at < 0) {
                error = QStringLiteral("--columns names the column \"%1\", which the header row "
                                       "does not have")
                            .arg(name);
                return false;
            }
            layout.columns[at] = {field, 0};
        }
    } else {
        const LayoutEntry* found = nullptr;
        // The first match ends the search, so the order of kLayouts decides between tests that
        // overlap. A German Thunderbird header with "Vorname" would also pass as a spreadsheet,
        // where "Geburtstag" would be read as a whole date.
        for (const LayoutEntry& l : kLayouts) {
            if (l.recognises(keys)) {
                found = &l;
                break;
            }
        }
        if (!found) {
            error = UnknownHeaderError(keys);
            return false;
        }
        layout.name = QString::fromUtf16(found->name);
        layout.noteUnread = found->noteUnread;
        layout.exactCells = found->own;
        layout.localeDates = found->localeDates;
        layout.dateOrder = found->dateOrder;
        for (const QString& key : keys)
            layout.columns.append(found->column(key));
    }

    // The remaining fields may stand in one column only. In a German sheet "Nachname" and "Name"
    // both give the last name, so a header with both is refused, naming the two columns, rather
    // than one being picked silently.
    for (qsizetype i = 0; i < layout.columns.size(); ++i) {
        const CsvColumn& c = layout.columns[i];
        // Some fields have more than one column: "Home Phone 2", "E-mail 2".
        if (c.field == CsvField::None || c.field == CsvField::Number ||
            c.field == CsvField::PhoneType || c.field == CsvField::PhoneValue ||
            c.field == CsvField::EmailValue || c.field == CsvField::Home ||
            c.field == CsvField::Business || c.field == CsvField::Mobile ||
            c.field == CsvField::OtherPhone || c.field == CsvField::NotVoice)
            continue;
        for (qsizetype j = 0; j < i; ++j) {
            if (layout.columns[j].field == c.field) {
                error = QStringLiteral("the columns \"%1\" and \"%2\" hold the same field")
                            .arg(header[j], header[i]);
                return false;
            }
        }
    }
    // The tests in kLayouts already ensure a name and a date, so it is a --columns map that can
    // fail here, such as one giving Day but no Month. The year is not required. When both are
    // lacking, the name is reported.
    const bool name = Holds(layout, CsvField::First) || Holds(layout, CsvField::Last) ||
                      Holds(layout, CsvField::FullName);
    const bool date = Holds(layout, CsvField::Birthday) ||
                      (Holds(layout, CsvField::Day) && Holds(layout, CsvField::Month));
    if (!name || !date) {
        error = QStringLiteral("the columns give no %1")
                    .arg(!name ? QStringLiteral("name (FirstName or LastName)")
                               : QStringLiteral("birthday (Birthday, or Day and Month)"));
        return false;
    }
    return true;
}

} // namespace natport

#include "formats/CsvLayouts.h"

#include "formats/CsvEntries.h"

#include <QRegularExpression>

#include <array>

namespace natport {
namespace {

// A header name with case, blanks, hyphens and underscores left out:
// "First name" and "first_name" are both "firstname".
QString Key(const QString& name)
{
    QString key;
    for (const QChar c : name) {
        if (c != u' ' && c != u'-' && c != u'_')
            key += c.toLower();
    }
    return key;
}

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
    static const QRegularExpression numbered(
        QStringLiteral("^(phone|email)([0-9]+)(type|label|value)$"));
    if (const QRegularExpressionMatch m = numbered.match(key); m.hasMatch()) {
        const int group = m.captured(2).toInt();
        if (m.captured(1) == u"email")
            return {m.captured(3) == u"value" ? CsvField::EmailValue : CsvField::None, group};
        return {m.captured(3) == u"value" ? CsvField::PhoneValue : CsvField::PhoneType, group};
    }
    return {};
}

CsvColumn OutlookColumn(const QString& key)
{
    if (key == u"firstname")
        return {CsvField::First, 0};
    if (key == u"middlename")
        return {CsvField::Middle, 0};
    if (key == u"lastname")
        return {CsvField::Last, 0};
    if (key == u"birthday")
        return {CsvField::Birthday, 0};
    if (key == u"homephone")
        return {CsvField::Home, 0};
    if (key == u"businessphone")
        return {CsvField::Business, 0};
    if (key == u"mobilephone")
        return {CsvField::OtherPhone, 0};
    if (key == u"emailaddress")
        return {CsvField::Email, 0};
    return {};
}

bool Has(const QStringList& keys, const char16_t* key)
{
    return keys.contains(QString::fromUtf16(key));
}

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
    return Has(keys, u"firstname") && Has(keys, u"lastname") &&
           (Has(keys, u"email1value") || Has(keys, u"phone1value"));
}

bool IsOutlook(const QStringList& keys)
{
    return Has(keys, u"firstname") && Has(keys, u"lastname") && Has(keys, u"birthday");
}

struct LayoutEntry
{
    const char16_t* name;
    bool (*recognises)(const QStringList& keys);
    CsvColumn (*column)(const QString& key);
    bool noteUnread;
    bool localeDates;
};

// The layouts natport knows, tried in this order.
constexpr std::array<LayoutEntry, 3> kLayouts = {{
    {u"natport", IsNatport, NatportColumn, true, false},
    {u"Google Contacts", IsGoogle, GoogleColumn, false, false},
    {u"Outlook", IsOutlook, OutlookColumn, false, true},
}};

bool Holds(const CsvLayout& layout, CsvField field)
{
    for (const CsvColumn& c : layout.columns) {
        if (c.field == field)
            return true;
    }
    return false;
}

} // namespace

bool ParseCsvColumnMap(const QString& text, CsvColumnMap& map, QString& error)
{
    map.clear();
    for (const QString& pair : text.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(u'=');
        const CsvColumn column = eq > 0 ? NatportColumn(Key(pair.left(eq))) : CsvColumn();
        if (column.field == CsvField::None || column.field == CsvField::Number ||
            pair.mid(eq + 1).trimmed().isEmpty()) {
            error = QStringLiteral("--columns takes FIELD=Header pairs parted by commas, FIELD "
                                   "one of FirstName, LastName, Day, Month, Year, Birthday, "
                                   "HomePhone, BusinessPhone, Email; not \"%1\"")
                        .arg(pair);
            return false;
        }
        for (const auto& [field, header] : map) {
            if (field == column.field) {
                error = QStringLiteral("--columns names %1 twice").arg(pair.left(eq).trimmed());
                return false;
            }
        }
        map.append({column.field, pair.mid(eq + 1).trimmed()});
    }
    if (map.isEmpty()) {
        error = QStringLiteral("--columns needs at least one FIELD=Header pair");
        return false;
    }
    return true;
}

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
        for (const QString& key : keys) {
            CsvColumn c = NatportColumn(key);
            for (const auto& [field, name] : map) {
                if (c.field == field)
                    c = {};
            }
            layout.columns.append(c);
        }
        for (const auto& [field, name] : map) {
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
        for (const LayoutEntry& l : kLayouts) {
            if (l.recognises(keys)) {
                found = &l;
                break;
            }
        }
        if (!found) {
            QStringList missing;
            for (const QString& name : CsvColumns().mid(1, 4)) {
                if (!keys.contains(Key(name)))
                    missing.append(name);
            }
            error = QStringLiteral("the header row has no column %1, and is no Google Contacts "
                                   "or Outlook header either")
                        .arg(missing.join(QStringLiteral(", ")));
            return false;
        }
        layout.name = QString::fromUtf16(found->name);
        layout.noteUnread = found->noteUnread;
        layout.localeDates = found->localeDates;
        for (const QString& key : keys)
            layout.columns.append(found->column(key));
    }

    for (qsizetype i = 0; i < layout.columns.size(); ++i) {
        const CsvColumn& c = layout.columns[i];
        if (c.field == CsvField::None || c.field == CsvField::Number ||
            c.field == CsvField::PhoneType || c.field == CsvField::PhoneValue ||
            c.field == CsvField::EmailValue)
            continue;
        for (qsizetype j = 0; j < i; ++j) {
            if (layout.columns[j].field == c.field) {
                error = QStringLiteral("the columns \"%1\" and \"%2\" hold the same field")
                            .arg(header[j], header[i]);
                return false;
            }
        }
    }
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

/*
 * Sorts telephone labels into kinds and fills an entry's two telephone fields from a list of
 * offered numbers. PhoneKindOfLabel finds the kind by searching the label for words. ChoosePhones
 * reads kinds that are already set, picks one index per field, then walks the list a second time
 * and reports the numbers it did not pick. Between numbers of one kind, the order of the list
 * decides.
 */
#include "formats/PhoneChoice.h"

#include "FieldText.h"

#include "formats/ImportReport.h"
#include "formats/ImportedEntry.h"
#include "text/MessageText.h"
#include "text/TextForm.h"

namespace natport {

PhoneKind PhoneKindOfLabel(const QString& given)
{
    // Lower case comes first, since the words below are in lower case: "_$!<HomeFAX>!$_" has 15
    // characters, and mid(4, 7) leaves "homefax".
    QString label = given.trimmed().toLower();
    // Apple's own labels: "_$!<HomeFAX>!$_".
    if (label.startsWith(u"_$!<") && label.endsWith(u">!$_"))
        label = label.mid(4, label.size() - 8);
    const auto has = [&](const char16_t* word) { return label.contains(QStringView(word)); };
    // The order of these tests matters: "Home Fax" holds "home" too, and would become a Home
    // number if this test came later.
    if (has(u"fax") || has(u"pager") || has(u"modem") || has(u"bbs"))
        return PhoneKind::NotVoice;
    // Tested before home and work, so "work mobile" is Mobile and can fill the home field but not
    // the business one.
    if (has(u"cell") || has(u"mobil") || has(u"iphone") || has(u"handy"))
        return PhoneKind::Mobile;
    if (has(u"home") || has(u"private") || has(u"privat"))
        return PhoneKind::Home;
    if (has(u"work") || has(u"business") || has(u"office") || has(u"company") || has(u"gesch"))
        return PhoneKind::Work;
    return PhoneKind::Plain;
}

void ChoosePhones(const QList<OfferedPhone>& phones, ImportedEntry& entry, ImportReport& report)
{
    // Gives an index, not the number, so that the loop below can tell two equal numbers apart and
    // report the second.
    const auto first = [&](PhoneKind kind) -> qsizetype {
        for (qsizetype i = 0; i < phones.size(); ++i) {
            // Blanks alone are no number; a no-break space is text like any other.
            if (phones[i].kind == kind && !UnpaddedField(phones[i].number).isEmpty())
                return i;
        }
        return -1;
    };
    qsizetype home = first(PhoneKind::Home);
    if (home < 0)
        home = first(PhoneKind::Mobile);
    if (home < 0)
        home = first(PhoneKind::Plain);
    const qsizetype work = first(PhoneKind::Work);
    if (home >= 0)
        entry.homePhone = phones[home].number;
    if (work >= 0)
        entry.businessPhone = phones[work].number;
    for (qsizetype i = 0; i < phones.size(); ++i) {
        const OfferedPhone& p = phones[i];
        if (i == home || i == work || UnpaddedField(p.number).isEmpty())
            continue;
        const QString what =
            p.label.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(QuotedValue(p.label));
        // A Mobile or Plain number left over means the home field is filled, since the search
        // above falls back to both kinds.
        const QString why =
            p.kind == PhoneKind::NotVoice
                ? QStringLiteral("a fax or pager number goes in neither telephone field")
                : QStringLiteral("the %1 field is taken")
                      .arg(p.kind == PhoneKind::Work ? QStringLiteral("business")
                                                     : QStringLiteral("home"));
        report.leftOut(QStringLiteral("%1: the telephone number %2%3 is left out: %4")
                           .arg(entry.source, QuotedValue(p.number.trimmed()), what, why));
    }
}

} // namespace natport

#include "dav/EntryPairing.h"

#include <QHash>

namespace natport {
namespace {

int Differences(const BirthdayRecord& a, const BirthdayRecord& b)
{
    return int(a.FirstName != b.FirstName) + int(a.LastName != b.LastName) +
           int(a.Day != b.Day || a.Month != b.Month) + int(a.Year != b.Year) +
           int(a.HomePhone != b.HomePhone) + int(a.BusinessPhone != b.BusinessPhone) +
           int(a.Email != b.Email);
}

} // namespace

QList<qsizetype> PairEntries(const QList<LocalEntry>& entries, const QList<StateItem>& items)
{
    QList<qsizetype> itemOf(entries.size(), -1);
    QList<bool> taken(items.size(), false);
    auto pass = [&](const auto& fits) {
        for (qsizetype e = 0; e < entries.size(); ++e) {
            if (itemOf[e] >= 0)
                continue;
            for (qsizetype i = 0; i < items.size(); ++i) {
                if (!taken[i] && fits(entries[e], items[i])) {
                    itemOf[e] = i;
                    taken[i] = true;
                    break;
                }
            }
        }
    };
    pass([](const LocalEntry& e, const StateItem& i) {
        return e.position == i.position && e.record == i.record;
    });
    pass([](const LocalEntry& e, const StateItem& i) { return e.record == i.record; });
    pass(
        [](const LocalEntry& e, const StateItem& i) { return !i.uid.isEmpty() && e.uid == i.uid; });
    pass([](const LocalEntry& e, const StateItem& i) {
        return i.kind != StateItem::Kind::Twin && e.position == i.position &&
               Differences(e.record, i.record) <= 2;
    });
    // Anywhere: only where the one vanished item that fits is plain.
    for (qsizetype e = 0; e < entries.size(); ++e) {
        if (itemOf[e] >= 0)
            continue;
        qsizetype found = -1;
        int candidates = 0;
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (!taken[i] && items[i].kind != StateItem::Kind::Twin &&
                Differences(entries[e].record, items[i].record) <= 1) {
                found = i;
                ++candidates;
            }
        }
        if (candidates == 1) {
            itemOf[e] = found;
            taken[found] = true;
        }
    }
    return itemOf;
}

} // namespace natport

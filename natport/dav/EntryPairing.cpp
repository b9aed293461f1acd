/*
 * Matches data file entries with state items, going from the surest evidence to the weakest.
 * PairEntries() runs three hashed passes for exact matches, then two scans for corrected records
 * over what is left. All of them share `itemOf` and `taken`, so a pair once made is never undone
 * and the order of the passes decides the result.
 */
#include "dav/EntryPairing.h"

#include <QHash>

namespace natport {
namespace {

// Gives 0 to 7. Day and month are one group: 3 May corrected to 4 June counts 1, and with a
// changed e-mail as well 2.
int Differences(const BirthdayRecord& a, const BirthdayRecord& b)
{
    return int(a.FirstName != b.FirstName) + int(a.LastName != b.LastName) +
           int(a.Day != b.Day || a.Month != b.Month) + int(a.Year != b.Year) +
           int(a.HomePhone != b.HomePhone) + int(a.BusinessPhone != b.BusinessPhone) +
           int(a.Email != b.Email);
}

// A field without the blanks that fill it out to its width.
QStringView Filled(const QString& field)
{
    QStringView v(field);
    while (!v.isEmpty() && v.back() == u' ')
        v.chop(1);
    return v;
}

// Equal records as the data file gives them back hash alike, with or without
// the blanks that fill their fields out.
size_t RecordHash(const BirthdayRecord& r, qint32 position)
{
    // Whatever `sameRecord` overlooks must not reach the hash, or equal records land in different
    // buckets and are never compared. A constant position of 0 takes the position out of the
    // match.
    return qHashMulti(size_t(position), Filled(r.FirstName), Filled(r.LastName), r.Day, r.Month,
                      r.Year, Filled(r.HomePhone), Filled(r.BusinessPhone), Filled(r.Email));
}

} // namespace

bool MayBeCorrected(const BirthdayRecord& a, const BirthdayRecord& b)
{
    // The same limit as the scan by position in PairEntries(); the two belong together.
    return Differences(a, b) <= 2;
}

QList<qsizetype> PairEntries(const QList<LocalEntry>& entries, const QList<StateItem>& items)
{
    QList<qsizetype> itemOf(entries.size(), -1);
    QList<bool> taken(items.size(), false);
    // The exact passes through hashes: a data file of thousands of entries
    // is paired in one look each. A hash only proposes; `same` decides.
    auto hashPass = [&](const auto& entryKey, const auto& itemKey, const auto& same) {
        QHash<size_t, QList<qsizetype>> waiting;
        // Going backwards and prepending leaves each bucket in rising item order, so among equal
        // items the lowest index is taken first.
        for (qsizetype i = items.size() - 1; i >= 0; --i) {
            if (!taken[i])
                waiting[itemKey(items[i])].prepend(i);
        }
        if (waiting.isEmpty())
            return;
        for (qsizetype e = 0; e < entries.size(); ++e) {
            if (itemOf[e] >= 0)
                continue;
            const auto found = waiting.find(entryKey(entries[e]));
            if (found == waiting.end())
                continue;
            for (qsizetype k = 0; k < found->size(); ++k) {
                const qsizetype i = found->at(k);
                if (taken[i] || !same(entries[e], items[i]))
                    continue;
                itemOf[e] = i;
                taken[i] = true;
                // Serves duplicates: with two equal entries and equal items 4 and 7, the first
                // entry takes 4 and the second finds only 7.
                found->remove(k);
                break;
            }
        }
    };
    auto sameRecord = [](const BirthdayRecord& a, const BirthdayRecord& b) {
        return a == b || a.encode() == b.encode();
    };
    hashPass([](const LocalEntry& e) { return RecordHash(e.record, e.position); },
             [](const StateItem& i) { return RecordHash(i.record, i.position); },
             [&](const LocalEntry& e, const StateItem& i) {
                 return e.position == i.position && sameRecord(e.record, i.record);
             });
    hashPass(
        [](const LocalEntry& e) { return RecordHash(e.record, 0); },
        [](const StateItem& i) { return RecordHash(i.record, 0); },
        [&](const LocalEntry& e, const StateItem& i) { return sameRecord(e.record, i.record); });
    // Items without a UID share hash 0 and are then refused by the comparison, so an empty UID
    // pairs nothing.
    hashPass(
        [](const LocalEntry& e) { return qHash(e.uid); },
        [](const StateItem& i) { return i.uid.isEmpty() ? size_t(0) : qHash(i.uid); },
        [](const LocalEntry& e, const StateItem& i) { return !i.uid.isEmpty() && e.uid == i.uid; });

    // The rest: corrections, among the few left on both sides.
    QList<qsizetype> entriesLeft;
    QList<qsizetype> itemsLeft;
    for (qsizetype e = 0; e < entries.size(); ++e) {
        if (itemOf[e] < 0)
            entriesLeft.append(e);
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        // A Twin item can be paired by the exact passes only, never as a correction.
        if (!taken[i] && items[i].kind != StateItem::Kind::Twin)
            itemsLeft.append(i);
    }
    QHash<qint32, QList<qsizetype>> itemsAt;
    for (const qsizetype i : itemsLeft)
        itemsAt[items[i].position].append(i);
    for (const qsizetype e : entriesLeft) {
        for (const qsizetype i : itemsAt.value(entries[e].position)) {
            if (!taken[i] && Differences(entries[e].record, items[i].record) <= 2) {
                itemOf[e] = i;
                taken[i] = true;
                break;
            }
        }
    }
    // Anywhere: only where the one vanished item that fits is plain.
    for (const qsizetype e : entriesLeft) {
        if (itemOf[e] >= 0)
            continue;
        qsizetype found = -1;
        int candidates = 0;
        for (const qsizetype i : itemsLeft) {
            if (!taken[i] && Differences(entries[e].record, items[i].record) <= 1) {
                found = i;
                ++candidates;
            }
        }
        // With two fitting items `candidates` is 2 and the entry stays at -1 rather than getting a
        // guess. Pairs made for earlier entries already narrow the choice.
        if (candidates == 1) {
            itemOf[e] = found;
            taken[found] = true;
        }
    }
    return itemOf;
}

} // namespace natport

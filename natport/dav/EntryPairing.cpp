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
    // The exact passes through hashes: a data file of thousands of entries
    // is paired in one look each.
    auto hashPass = [&](const auto& entryKey, const auto& itemKey) {
        QHash<QByteArray, QList<qsizetype>> waiting;
        for (qsizetype i = items.size() - 1; i >= 0; --i) {
            if (!taken[i]) {
                const QByteArray key = itemKey(items[i]);
                if (!key.isEmpty())
                    waiting[key].prepend(i);
            }
        }
        for (qsizetype e = 0; e < entries.size(); ++e) {
            if (itemOf[e] >= 0)
                continue;
            const auto found = waiting.find(entryKey(entries[e]));
            while (found != waiting.end() && !found->isEmpty()) {
                const qsizetype i = found->takeFirst();
                if (taken[i])
                    continue;
                itemOf[e] = i;
                taken[i] = true;
                break;
            }
        }
    };
    hashPass([](const LocalEntry& e) { return e.record.encode() + QByteArray::number(e.position); },
             [](const StateItem& i) { return i.record.encode() + QByteArray::number(i.position); });
    hashPass([](const LocalEntry& e) { return e.record.encode(); },
             [](const StateItem& i) { return i.record.encode(); });
    hashPass([](const LocalEntry& e) { return e.uid.toUtf8(); },
             [](const StateItem& i) { return i.uid.toUtf8(); });

    // The rest: corrections, among the few left on both sides.
    QList<qsizetype> entriesLeft;
    QList<qsizetype> itemsLeft;
    for (qsizetype e = 0; e < entries.size(); ++e) {
        if (itemOf[e] < 0)
            entriesLeft.append(e);
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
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
        if (candidates == 1) {
            itemOf[e] = found;
            taken[found] = true;
        }
    }
    return itemOf;
}

} // namespace natport

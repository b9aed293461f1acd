/*
 * Hashes a run's inputs into a digest and uses it to answer a repeated run from the kept state.
 * The digest comes first; RepeatSettledRun() compares it and the collection's token with what the
 * state holds, and only on a full match replays the messages. Otherwise the run works as usual,
 * and SettleRun() afterwards stores digest and messages if nothing changed.
 */
#include "dav/SettledRun.h"

#include "console/ExitStatus.h"

#include <QCryptographicHash>

namespace natport {
namespace {

void AddText(QCryptographicHash& hash, const QString& text)
{
    // The length goes in first so that neighbouring texts cannot run together: "ab", "c" and "a",
    // "bc" hash differently.
    const qint64 size = text.size();
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(text.utf16()),
                                text.size() * qsizetype(sizeof(char16_t))));
}

void AddNumber(QCryptographicHash& hash, double value)
{
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&value), sizeof value));
}

} // namespace

QByteArray SettledDigest(const SyncRequest& request, CollectionKind kind, const QString& shown,
                         const QDate& today)
{
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    AddText(hash, QStringLiteral("settled 1"));
    AddNumber(hash, request.takeIn);
    AddNumber(hash, double(request.prefer));
    AddNumber(hash, request.prune);
    // -1 stands for no alarm, which keeps it apart from an alarm of 0 days.
    AddNumber(hash, request.alarmDays ? double(*request.alarmDays) : -1.0);
    AddNumber(hash, double(kind));
    // With the day hashed, a digest kept yesterday no longer matches today.
    AddText(hash, today.toString(Qt::ISODate));
    AddText(hash, shown);
    AddText(hash, request.dataFileName);
    AddText(hash, request.dataFilePath);
    AddNumber(hash, double(request.records.size()));
    for (const BirthdayRecord& r : request.records) {
        AddText(hash, r.FirstName);
        AddText(hash, r.LastName);
        AddNumber(hash, r.Day);
        AddNumber(hash, r.Month);
        AddNumber(hash, r.Year);
        AddText(hash, r.HomePhone);
        AddText(hash, r.BusinessPhone);
        AddText(hash, r.Email);
    }
    return hash.result().toHex();
}

bool RepeatSettledRun(const PublishState& head, const QByteArray& collectionToken,
                      const QByteArray& digest, const QString& dataFilePath, Console& console,
                      SyncResult& result)
{
    // Two empty tokens would compare equal and prove nothing, hence the check; `said` must hold a
    // message for last() below.
    if (!head.known || head.settled.isEmpty() || head.said.isEmpty() ||
        head.dataFile != dataFilePath || head.syncToken.isEmpty() ||
        head.syncToken != collectionToken || head.settled != digest)
        return false;
    // Stops before the last message, which is returned as the summary: of three, two are told
    // here.
    for (qsizetype i = 0; i + 1 < head.said.size(); ++i)
        console.message(head.said[i]);
    result.status = Success;
    result.stateChanged = false;
    result.recordsChanged = false;
    result.summary = head.said.last();
    return true;
}

void SettleRun(const PublishState& last, const QByteArray& digest, const QStringList& said,
               SyncResult& result)
{
    if (result.status != Success || result.stateChanged || result.recordsChanged ||
        result.summary.isEmpty() || result.state.syncToken.isEmpty())
        return;
    result.state.settled = digest;
    result.state.said = said;
    result.state.said.append(result.summary);
    // Settling again with the same digest and messages leaves the state marked unchanged.
    result.stateChanged = result.state.settled != last.settled || result.state.said != last.said;
}

} // namespace natport

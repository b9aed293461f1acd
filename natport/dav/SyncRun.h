#pragma once

// One run of SyncCollection: its state, and one method per step. The steps
// are spread over CollectionSync.cpp (reading and listing), SyncDecisions.cpp
// (what to do with each item and entry), SyncSending.cpp (deletions held
// back, the requests, what the server tells after them) and SyncSummary.cpp
// (the state to keep and the last line).

#include "dav/CollectionSync.h"
#include "dav/EntryPairing.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <optional>
#include <utility>

namespace natport {

// Names beyond this many in one list are counted, not each told.
inline constexpr int kNamesTold = 20;

inline QString Count(qsizetype n)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(qint64(n));
}

inline QString Plural(qsizetype n, const QString& one, const QString& many)
{
    return Count(n) + u' ' + (n == 1 ? one : many);
}

// A record as the data file gives it back once written.
inline BirthdayRecord Stored(const BirthdayRecord& r)
{
    return BirthdayRecord::decode(r.encode());
}

// One list of names told to the user, at most kNamesTold of them.
class NamedList
{
public:
    NamedList(Console& console, QString moreText) : m_console(console), m_more(std::move(moreText))
    {
    }
    void tell(const QString& line)
    {
        if (m_count++ < kNamesTold)
            m_console.message(line);
    }
    void finish()
    {
        if (m_count > kNamesTold)
            m_console.message(m_more.arg(Count(m_count - kNamesTold)));
    }
    qsizetype count() const { return m_count; }

private:
    Console& m_console;
    QString m_more;
    qsizetype m_count = 0;
};

enum class Change { Create, Update, Delete };

struct Planned
{
    Change change;
    QString name;
    QByteArray body;
    QByteArray ifMatch;   // empty: If-None-Match *
    qsizetype local = -1; // the entry, for creates and updates
    StateItem item;       // what the state keeps when it goes well
    qsizetype oldItem = -1;
};

class SyncRun
{
public:
    SyncRun(DavSession& davSession, CollectionKind collectionKind, const SyncRequest& syncRequest,
            const PublishState& lastKept, Console& userConsole, SyncResult& runResult);

    // The steps, in order; a step giving a status other than 0 ends the run.
    void readEntries();
    int listChanges();
    void pairEntries();
    int fetchBodies();
    void decideItems();
    void decideNewEntries();
    void countUntouched();
    void holdDeletions();
    // false when the data file could not take in what came: nothing is sent.
    bool writeEntries();
    void leaveUnsent();
    void send();
    void learnAfterSending();
    void writeState();
    void summarise();

private:
    // Steps' parts.
    int listMembersSince(bool delta);
    QStringList wantedBodies() const;
    QStringList unclaimedLookalikes() const;
    void pairWithoutState();
    void adopt(qsizetype e, const QString& name);
    void decideTwin(qsizetype i);
    void decideItem(qsizetype i);
    void decideWithoutEntry(qsizetype i, StateItem current, const QByteArray& theirs);
    void decideDeletedThere(qsizetype i, StateItem current, bool entryChanged);
    void decideChangedThere(qsizetype i, StateItem current, const QByteArray& theirs,
                            bool entryChanged);
    void decideUnknownResource(qsizetype e, const QString& name);
    bool keptAsTwin(qsizetype e);
    void holdOwnDeletions();
    void holdEntryDeletions();
    QList<DavRequest> requestsOfPlan() const;
    void tookReply(qsizetype index, const DavReply& reply);
    QString extraText() const;
    QList<BirthdayRecord> entriesAfterIntake() const;

    // Small acts the decisions share.
    QByteArray bodyOf(const QString& name) const;
    QString labelOf(const QString& name, qsizetype e) const;
    // Whether natport's resource for entry `e`, last written from `item`,
    // is to be written again: the entry changed, or the alarm natport gives
    // a calendar's events.
    bool entryChangedSince(qsizetype e, const StateItem& item) const
    {
        return e >= 0 && (entries[e].record != item.record ||
                          (calendar && last.known && last.alarmDays != request.alarmDays));
    }
    QByteArray bodyFor(qsizetype e, const BirthdayRecord& r, const QString& uid);
    void keep(StateItem item, qsizetype e);
    void update(qsizetype e, const StateItem& base, const QByteArray& theirs,
                const QByteArray& etag, qsizetype oldItem);
    void create(qsizetype e, const QString& name, const QString& uid, qsizetype oldItem);
    void takeIn(qsizetype e, const BirthdayRecord& r);
    void dropEntry(qsizetype e, const StateItem& item);

    DavSession& session;
    const CollectionKind kind;
    const SyncRequest& request;
    const PublishState& lastState;
    Console& console;
    SyncResult& result;

    const bool calendar;
    const QDateTime stamp;
    const QDate today;
    const QString shown;
    PublishState last; // lastState, or none when it is another data file's
    const QList<StateItem>& items;

    // Read and listed.
    QList<LocalEntry> entries;
    QStringList notes;
    QHash<QString, QByteArray> members;
    QByteArray token;
    QList<qsizetype> itemOf;
    QList<qsizetype> entryOf;
    QSet<QString> known; // names the state speaks of
    // Without a state: natport's resource that an entry without one of its
    // own surely is, by name; and the entries that may be one, unsure which.
    QHash<qsizetype, QString> adoptable;
    QHash<qsizetype, QString> uncertain;
    QHash<QString, DavResource> bodies;

    // Decided.
    QList<Planned> planned;
    PublishState next;
    // The entries as they will be: changed or deleted by what comes in.
    QList<std::optional<BirthdayRecord>> records;
    QList<BirthdayRecord> added; // taken back from the server after a local delete
    qsizetype takenUpdated = 0;
    qsizetype takenDeleted = 0;
    qsizetype unchanged = 0;
    qsizetype twins = 0;
    qsizetype goneKept = 0;
    QList<StateItem> keptItems; // carried over as they were
    // The entry position each kept item's record belongs to (index into
    // request.records), to renumber after deletions.
    QList<qsizetype> keptAt;
    NamedList changedThere;
    NamedList deletedThere;
    NamedList conflicts;
    QList<std::pair<StateItem, qsizetype>> dropped;
    QString syncTakes;
    QList<qsizetype> deletable; // items whose entry is gone and whose resource is as written
    QList<std::pair<QString, BirthdayRecord>> others; // other clients' cards
    bool othersRead = false;
    qsizetype othersUntouched = 0;
    qsizetype lookalikeCount = 0;
    bool deletesHeld = false;

    // Sent.
    QList<DavRequest> requests;
    qsizetype created = 0, updated = 0, deletedCount = 0, leftAlone = 0, failed = 0;
    qsizetype ended = 0;
    NamedList failures;
    QStringList withoutEtag;
    QList<std::pair<StateItem, qsizetype>> written; // state item and its entry's record index
};

} // namespace natport

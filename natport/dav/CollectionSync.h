#pragma once

#include "BirthdayRecord.h"
#include "console/Console.h"
#include "dav/DavItems.h"
#include "dav/DavSession.h"
#include "dav/PublishState.h"

#include <QList>
#include <QString>

#include <functional>

namespace natport {

// How the data file's write went, before anything is sent.
enum class EntriesWritten {
    Written,
    NotWritten, // the data file is as it was
    Unsynced,   // in place, but perhaps not on the disk yet
};

// Who wins where both the data file and the server changed an entry.
enum class Prefer { Neither, Local, Server };

struct SyncRequest
{
    QList<BirthdayRecord> records; // the data file's
    QString dataFileName;          // as the user named it, for messages
    QString dataFilePath;          // absolute, kept in the state
    bool takeIn = false;           // sync: the server's changes come into the entries
    Prefer prefer = Prefer::Neither;
    bool prune = false;           // deletes even more than half of natport's own resources
    std::optional<int> alarmDays; // a calendar's events remind this many days before
    // With `takeIn`: gives the data file its entries as they are once what
    // came in is taken in, before anything is sent, and only when something
    // came in. Unless Written, nothing is sent.
    std::function<EntriesWritten(const QList<BirthdayRecord>&)> writeEntries;
};

struct SyncResult
{
    int status = 0;
    PublishState state; // to keep once the data file is written
    bool stateChanged = false;
    bool recordsChanged = false;   // something came in
    bool entriesUnwritten = false; // writeEntries failed: nothing was sent
    QList<BirthdayRecord> records; // the data file's new entries then
    QString summary;               // the last line
};

// Publishes the entries to the collection, and with `takeIn` takes the
// server's changes to natport's own resources into them:
//  - a resource another client changed or deleted is never overwritten or
//    deleted, nor made again while its entry stays as it was; publish names
//    it, sync takes it in;
//  - updating its own resource, natport replaces only the properties it
//    manages (MergedBody);
//  - it deletes only resources its state says it wrote from this data file,
//    and not more than half of them, or all, without `prune`;
//  - without a state, the server's bodies are compared with the entries and
//    nothing unchanged is sent again;
//  - in an address book an entry whose person has a card already gets none.
// Tells the user what it does; the state is left to the caller, and so is
// the data file, which writeEntries writes before anything is sent.
void SyncCollection(DavSession& session, CollectionKind kind, const SyncRequest& request,
                    const PublishState& last, Console& console, SyncResult& result);

} // namespace natport

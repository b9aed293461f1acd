#pragma once

#include "commands/CommandLine.h"
#include "console/Console.h"
#include "dav/DavItems.h"
#include "dav/DavSession.h"

#include <QList>
#include <QString>

#include <optional>

#include <functional>

namespace natport {

// One run of publish or sync: the URL it starts from, and which collection
// it is to reach from there.
struct CollectionRun
{
    QString url;
    QString user;
    // --calendar or --addressbook NAME; empty: the collection at the URL.
    QString name;
    CollectionKind kind = CollectionKind::Calendar;
    bool kept = false; // the URL is the one kept from an earlier run
    // The server is known to ask for Basic credentials: they go with the
    // first request.
    bool basicFirst = false;
    // A calendar's events remind this many days before; none when empty.
    std::optional<int> alarmDays = std::nullopt;
    QString caFile = {}; // certificates trusted for the server beside the system's
};

// The collection a run reached, to be kept for the next.
struct ReachedCollection
{
    bool reached = false;
    CollectionKind kind = CollectionKind::Calendar;
    QString url;
    QString user;
    bool asksBasic = false; // the server asked for Basic credentials
};

// Opens `session` at the run's URL and reaches its collection: the URL's
// own calendar or address book where it is one and no name is given; else
// the one of that name in the user's home set, found from the URL, made
// there when there is none. Given a URL on the server but no name, it lists
// what it found, says which option to give and returns UsageError. A
// failure is told and gives its status.
int ReachCollection(const CollectionRun& run, DavSession& session, Console& console,
                    CollectionKind& kind);

// Runs `once` for each collection the invocation names (--calendar and
// --addressbook in turn, as two runs would) or, without a URL, for each one
// kept for the data file; afterwards keeps those reached. --forget removes
// what is kept instead. The first failure's status, else the last run's.
int RunForEachCollection(
    const Invocation& invocation, Console& console,
    const std::function<int(const CollectionRun& run, ReachedCollection& reached)>& once);

} // namespace natport

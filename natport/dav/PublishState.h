#pragma once

#include "BirthdayRecord.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace natport {

// What natport knows of one collection after its last publish or sync from
// one data file.
struct StateItem
{
    enum class Kind {
        Own,  // natport wrote this resource
        Gone, // natport wrote it and another client deleted it
        Twin, // another client's card for the same person: natport made none
    };
    Kind kind = Kind::Own;
    QString name;           // the resource's name in the collection
    QByteArray etag;        // the server's ETag for it, as last seen
    QByteArray fingerprint; // ContentFingerprint() of the body as last seen
    QString uid;            // the UID natport gave it (empty for a twin)
    qint32 position = 0;    // the entry's record number then
    BirthdayRecord record;  // the entry then

    friend bool operator==(const StateItem&, const StateItem&) = default;
};

struct PublishState
{
    bool known = false; // false: there was no state, or it could not be read
    QString dataFile;   // the data file's absolute name
    QByteArray syncToken;
    std::optional<int> alarmDays; // natport's alarm in the events it last wrote
    QList<StateItem> items;
    // The last listing of the collection: every member's name and ETag.
    QHash<QString, QByteArray> members;
    // Set after a run that found nothing to do on either side: what its
    // inputs came to (SettledDigest()) and the messages it gave. A run with
    // the same inputs and the collection still at syncToken gives them again
    // without working them out.
    QByteArray settled;
    QStringList said;

    // Equal states are kept as the same text.
    friend bool operator==(const PublishState&, const PublishState&) = default;
};

// The state as text and back: one line per item, fields separated by tabs,
// each written by StateField(), so any byte of an ETag or a name survives; a
// text in another form, or cut short, reads as no state.
QByteArray PublishStateText(const PublishState& state);
PublishState ReadPublishState(const QByteArray& text);
// Only the lines before the first item or member (the data file, the token,
// what a settled run left), from a whole state; no state when it is not.
PublishState ReadPublishStateHead(const QByteArray& text);

} // namespace natport

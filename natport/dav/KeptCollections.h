#pragma once

#include "FileCalls.h"
#include "FolderCalls.h"
#include "dav/DavItems.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace natport {

// One collection a data file was published to or synchronised with.
struct KeptCollection
{
    CollectionKind kind = CollectionKind::Calendar;
    QString url;
    std::optional<int> alarmDays = std::nullopt; // a calendar's: natport's alarm, days before
    QString caFile = {};                         // certificates trusted for the server
};

// What natport keeps of the last run that reached its collections, for one
// data file: where they are and who the user is there; never a password.
// Each collection is an object of its own, so that choices made for one
// collection can be kept beside it.
struct KeptSettings
{
    QString dataFile; // absolute, links resolved
    QString user;     // empty: none was needed
    // Whether the server asked for Basic credentials: the next run sends
    // them with its first request (only where a password may go at all).
    bool asksBasic = false;
    QList<KeptCollection> collections;
    bool operator==(const KeptSettings& other) const
    {
        if (dataFile != other.dataFile || user != other.user || asksBasic != other.asksBasic ||
            collections.size() != other.collections.size())
            return false;
        for (qsizetype i = 0; i < collections.size(); ++i) {
            if (collections[i].kind != other.collections[i].kind ||
                collections[i].url != other.collections[i].url ||
                collections[i].alarmDays != other.collections[i].alarmDays ||
                collections[i].caFile != other.collections[i].caFile)
                return false;
        }
        return true;
    }
};

// Where they are kept: $XDG_CONFIG_HOME/korvane-birthdays/ (or the
// system's own settings folder), a file named from a hash of the data
// file's absolute name.
QString KeptSettingsPath(const QString& dataFile);

// The text kept: JSON, {"format": 1, "dataFile": ..., "user": ...,
// "asksBasic": true or false, "collections": [{"kind": "calendar" or
// "addressbook", "url": ..., "alarm": days (a calendar with an alarm),
// "caFile": path (when one was given)}]}.
QByteArray KeptSettingsText(const KeptSettings& settings);
// False, with `error`, when `text` is not such a text, names no collection,
// or one whose URL is no http(s) URL.
bool ReadKeptSettings(const QByteArray& text, KeptSettings& settings, QString& error);

enum class KeptLoad { Nothing, Loaded, Unusable };
// The settings kept at `path` for `dataFile`. Unusable, with `error`, when
// the file is no ordinary file (a link is not followed), is larger than
// 64 KiB, cannot be read or is damaged, or names another data file.
KeptLoad LoadKeptSettings(const QString& path, const QString& dataFile, KeptSettings& settings,
                          QString& error, FileCalls& calls = SystemFileCalls());

// Replaces the file at `path` in one step with `settings`: a new file
// (readable and writable by the user alone) renamed over it, in a folder
// only the user may enter. Nothing is written through a link. False, with
// `error`, when it cannot be.
bool SaveKeptSettings(const QString& path, const KeptSettings& settings, QString& error,
                      FileCalls& calls = SystemFileCalls(),
                      FolderCalls& folders = SystemFolderCalls());

// Removes the file at `path`; `removed` tells whether there was one.
bool ForgetKeptSettings(const QString& path, bool& removed, QString& error,
                        FileCalls& calls = SystemFileCalls());

} // namespace natport

/*
 * Keeps the collections, user and related settings of one data file as a small JSON file in the
 * user's configuration folder. KeptSettingsPath() derives the file's name from the data file's
 * path, and saving, loading and forgetting then work on that path. KeptSettingsText() and
 * ReadKeptSettings() are the two halves of the format and must change together. Loading takes a
 * file whole or not at all, and saving narrows the permissions before any text is written.
 */
#include "dav/KeptCollections.h"

#include "FileReplacement.h"
#include "dav/DavUrl.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace natport {
namespace {

// In bytes; a file of exactly 65536 still loads.
constexpr qint64 kLargest = 64 * 1024;
constexpr int kFormat = 1;
constexpr int kMostAlarmDays = 366;

QString KindWord(CollectionKind kind)
{
    return kind == CollectionKind::Calendar ? QStringLiteral("calendar")
                                            : QStringLiteral("addressbook");
}

} // namespace

QString KeptSettingsPath(const QString& dataFile)
{
    // The first 32 of the 64 hex digits name the file. The hash is over the path as spelled, so
    // another spelling of the same data file leads to other settings.
    const QByteArray key =
        QCryptographicHash::hash(dataFile.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/korvane-birthdays/collections-%1.json").arg(QString::fromLatin1(key));
}

QByteArray KeptSettingsText(const KeptSettings& settings)
{
    QJsonArray collections;
    for (const KeptCollection& c : settings.collections) {
        QJsonObject o{{QStringLiteral("kind"), KindWord(c.kind)}, {QStringLiteral("url"), c.url}};
        // Zero days is a value of its own: it is written as 0, while no alarm leaves the key out.
        // ReadKeptSettings() keeps the two apart in the same way.
        if (c.alarmDays)
            o.insert(QStringLiteral("alarm"), *c.alarmDays);
        if (!c.caFile.isEmpty())
            o.insert(QStringLiteral("caFile"), c.caFile);
        collections.append(o);
    }
    const QJsonObject root{{QStringLiteral("format"), kFormat},
                           {QStringLiteral("dataFile"), settings.dataFile},
                           {QStringLiteral("user"), settings.user},
                           {QStringLiteral("asksBasic"), settings.asksBasic},
                           {QStringLiteral("collections"), collections}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool ReadKeptSettings(const QByteArray& text, KeptSettings& settings, QString& error)
{
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parse);
    if (parse.error != QJsonParseError::NoError || !document.isObject()) {
        error = parse.error != QJsonParseError::NoError
                    ? QStringLiteral("it is not JSON (%1 at byte %2)")
                          .arg(parse.errorString())
                          .arg(parse.offset)
                    : QStringLiteral("it holds no JSON object");
        return false;
    }
    const QJsonObject root = document.object();
    // toInt() gives 0 for a missing or non-numeric value, so a file without a format is refused
    // too.
    if (root.value(QStringLiteral("format")).toInt() != kFormat) {
        error = QStringLiteral("it is of a format this natport does not know");
        return false;
    }
    // Filled aside and handed over only at the end, so a refusal halfway leaves the caller's
    // `settings` as they were.
    KeptSettings read;
    read.dataFile = root.value(QStringLiteral("dataFile")).toString();
    read.user = root.value(QStringLiteral("user")).toString();
    read.asksBasic = root.value(QStringLiteral("asksBasic")).toBool();
    // A missing or wrongly typed list reads as empty here and is refused by the check after the
    // loop. One unusable collection refuses the whole file.
    for (const QJsonValue& value : root.value(QStringLiteral("collections")).toArray()) {
        const QJsonObject o = value.toObject();
        const QString kind = o.value(QStringLiteral("kind")).toString();
        KeptCollection c;
        c.url = o.value(QStringLiteral("url")).toString();
        DavTarget target;
        QString urlError;
        // The parsed target is dropped; parsing serves only as the check, and the URL is kept as
        // written.
        if ((kind != u"calendar" && kind != u"addressbook") ||
            !ParseDavTarget(c.url, target, urlError)) {
            error = QStringLiteral("it names a collection natport cannot use");
            return false;
        }
        c.kind = kind == u"calendar" ? CollectionKind::Calendar : CollectionKind::AddressBook;
        const QJsonValue alarm = o.value(QStringLiteral("alarm"));
        if (!alarm.isUndefined()) {
            // A string, null or a fraction such as 7.5 becomes -1 and is refused. Whole days from
            // 0 to 366 pass, and for a calendar only.
            const int days = alarm.toInt(-1);
            if (c.kind != CollectionKind::Calendar || days < 0 || days > kMostAlarmDays ||
                alarm.toDouble() != days) {
                error = QStringLiteral("it names an alarm natport cannot use");
                return false;
            }
            c.alarmDays = days;
        }
        c.caFile = o.value(QStringLiteral("caFile")).toString();
        read.collections.append(c);
    }
    if (read.collections.isEmpty() || read.dataFile.isEmpty()) {
        error = QStringLiteral("it names no collection");
        return false;
    }
    settings = read;
    return true;
}

KeptLoad LoadKeptSettings(const QString& path, const QString& dataFile, KeptSettings& settings,
                          QString& error, FileCalls& calls)
{
    // Inspected before opening, so that a missing file is the ordinary Nothing, without an error
    // text, and a link is turned away unopened.
    FileCalls::Entry entry;
    if (calls.inspect(path, entry) != FileError::None) {
        error = QStringLiteral("it cannot be read");
        return KeptLoad::Unusable;
    }
    if (entry.kind == FileCalls::Entry::Kind::Missing)
        return KeptLoad::Nothing;
    if (entry.kind != FileCalls::Entry::Kind::File) {
        error = entry.kind == FileCalls::Entry::Kind::Link
                    ? QStringLiteral("it is a link, which natport does not follow there")
                    : QStringLiteral("it is no ordinary file");
        return KeptLoad::Unusable;
    }
    FileCalls::Handle handle = 0;
    if (calls.open(path, FileCalls::Access::ReadOnly, handle) != FileError::None) {
        error = QStringLiteral("it cannot be read");
        return KeptLoad::Unusable;
    }
    qint64 size = 0;
    QByteArray text;
    bool ok = calls.size(handle, size) == FileError::None;
    // Checked before the buffer is sized, so a huge file costs no memory. This path returns early
    // and closes the handle itself.
    if (ok && size > kLargest) {
        calls.close(handle);
        error = QStringLiteral("it is larger than 64 KiB");
        return KeptLoad::Unusable;
    }
    if (ok) {
        text.resize(qsizetype(size));
        qint64 got = 0;
        // A short read counts as a failure: half a file must not reach the parser.
        ok = calls.readAt(handle, 0, text.data(), size, got) == FileError::None && got == size;
    }
    calls.close(handle);
    if (!ok) {
        error = QStringLiteral("it cannot be read");
        return KeptLoad::Unusable;
    }
    if (!ReadKeptSettings(text, settings, error))
        return KeptLoad::Unusable;
    // Catches a file copied or renamed from another data file's settings. `settings` is already
    // filled by now, so callers may use it only when the result is Loaded.
    if (settings.dataFile != dataFile) {
        error = QStringLiteral("it is kept for another data file, %1").arg(settings.dataFile);
        return KeptLoad::Unusable;
    }
    return KeptLoad::Loaded;
}

bool SaveKeptSettings(const QString& path, const KeptSettings& settings, QString& error,
                      FileCalls& calls, FolderCalls& folders)
{
    // For ".../korvane-birthdays/collections-x.json", `folder` is ".../korvane-birthdays" and
    // `above` the configuration folder that holds it.
    const QString folder = QFileInfo(path).absolutePath();
    const QString above = QFileInfo(folder).absolutePath();
    constexpr QFile::Permissions kOwnerOnly =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    FileCalls::Entry entry;
    // Only the last folder is made owner-only, and with that mode from the start; `above` is
    // shared with other programs. mkdir() fails on a folder that exists, hence the isDir() test
    // first.
    if (folders.make(above) != FileError::None ||
        (!QFileInfo(folder).isDir() && !QDir().mkdir(folder, kOwnerOnly))) {
        error = QStringLiteral("cannot make the folder %1").arg(folder);
        return false;
    }
    // isDir() follows links, so the kind is looked at again here. Setting the permissions also
    // narrows a folder that was there before with wider ones.
    if (calls.inspect(folder, entry) != FileError::None ||
        entry.kind != FileCalls::Entry::Kind::Folder ||
        !QFile::setPermissions(folder, kOwnerOnly)) {
        error = QStringLiteral("%1 is no folder natport can keep to itself").arg(folder);
        return false;
    }
    // Nothing there yet, or an ordinary file to replace: links, folders and other kinds are
    // refused.
    if (calls.inspect(path, entry) != FileError::None ||
        (entry.kind != FileCalls::Entry::Kind::Missing &&
         entry.kind != FileCalls::Entry::Kind::File)) {
        error =
            QStringLiteral("%1 is no ordinary file; natport writes nothing through it").arg(path);
        return false;
    }
    // The order matters: begin() makes the temporary file, its permissions are narrowed while it
    // is still empty, and only then is the text written and committed.
    FileReplacement file(calls, path);
    if (!file.begin()) {
        error = file.failure().reason();
        return false;
    }
    // Made new and exclusively: nobody else has had it yet.
    if (!QFile::setPermissions(file.temporaryName(), QFile::ReadOwner | QFile::WriteOwner)) {
        file.abandon();
        error = QStringLiteral("cannot make %1 private").arg(file.temporaryName());
        return false;
    }
    // commit() runs only after a complete write, so a failed write does not replace the settings
    // kept before.
    if (!file.write(KeptSettingsText(settings)) || !file.commit()) {
        error = file.failure().reason();
        return false;
    }
    return true;
}

// Nothing to remove is a success with `removed` false, which lets the caller tell "forgotten" from
// "there was nothing". `removed` turns true only once the removal has succeeded.
bool ForgetKeptSettings(const QString& path, bool& removed, QString& error, FileCalls& calls)
{
    removed = false;
    FileCalls::Entry entry;
    if (calls.inspect(path, entry) != FileError::None) {
        error = QStringLiteral("cannot look at %1").arg(path);
        return false;
    }
    if (entry.kind == FileCalls::Entry::Kind::Missing)
        return true;
    if (entry.kind == FileCalls::Entry::Kind::Folder) {
        error = QStringLiteral("%1 is a folder").arg(path);
        return false;
    }
    if (calls.remove(path) != FileError::None) {
        error = QStringLiteral("cannot remove %1").arg(path);
        return false;
    }
    removed = true;
    return true;
}

} // namespace natport

#pragma once

// The user's phone, as far as the server tests need one: vdirsyncer keeps a
// copy of one collection in a folder (its own configuration and status in a
// temporary folder), the test edits or deletes files there as the phone's
// user would, and khal or khard read what the phone has.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

struct ProgramRun
{
    int status = -1;
    QString out;
    QString err;
};

// Runs a program with HOME and the XDG folders in `home` (the program
// runner's fixed surroundings), at most two minutes; status -1 when it could
// not run, crashed or was stopped.
ProgramRun RunProgram(const QString& program, const QStringList& arguments, const QString& home);

class PhoneCopy
{
public:
    PhoneCopy(const QUrl& collection, bool calendar);

    // Whether vdirsyncer, and khal (calendar) or khard (address book), are there.
    static bool available(bool calendar);

    // One vdirsyncer sync both ways (the discovery first, the first time).
    // False, with `error`, when it fails.
    bool sync(QString& error);

    // The files of the copy, by name, and one of them.
    QStringList names() const;
    QString path(const QString& name) const;
    QByteArray read(const QString& name) const;
    // The name of the one file whose text holds `text`; empty if none or many.
    QString find(const QByteArray& text) const;
    bool write(const QString& name, const QByteArray& bytes);
    bool remove(const QString& name);

    // khal list "{start-date} {title} {repeat-symbol}" from a day over a
    // span ("365d"), each line simplified.
    QStringList khalList(const QString& from, const QString& span) const;
    // The same with khal's own format ("{title}{alarm-symbol}").
    QStringList khalList(const QString& from, const QString& span, const QString& format) const;
    // khard with its configuration for the copy.
    ProgramRun khard(const QStringList& arguments) const;

private:
    QTemporaryDir m_dir;
    QUrl m_collection;
    bool m_calendar;
    bool m_discovered = false;
};

/*
 * Keeps a folder of .ics or .vcf items in step with one server collection by running vdirsyncer,
 * and reads that folder back directly or through khal and khard. The constructor writes three
 * configurations into the object's temporary folder, all naming the same items folder, so what
 * sync() brings is what names(), read(), khalList() and khard() see. Changes by write() and
 * remove() stay local until the next sync(). Every program runs with the temporary folder as its
 * home.
 */
#include "PhoneCopy.h"

#include "ProgramRunner.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

ProgramRun RunProgram(const QString& program, const QStringList& arguments, const QString& home)
{
    const ProgramResult run = ProgramRunner(program, arguments).home(home).run();
    ProgramRun r;
    r.status = run.status;
    r.out = QString::fromUtf8(run.out);
    r.err = QString::fromUtf8(run.err);
    return r;
}

namespace {

bool WriteText(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

} // namespace

PhoneCopy::PhoneCopy(const QUrl& collection, bool calendar)
    : m_collection(collection), m_calendar(calendar)
{
    QDir().mkpath(m_dir.filePath("items"));
    // One arg() call fills the four markers together, so a percent escape in the URL, such as %20,
    // is not taken for a marker. With collections = null, vdirsyncer pairs the folder and the URL
    // themselves instead of looking for collections below them.
    WriteText(m_dir.filePath("vdirsyncer.conf"),
              QString("[general]\nstatus_path = \"%1/status/\"\n"
                      "[pair phone]\na = \"local\"\nb = \"remote\"\ncollections = null\n"
                      "[storage local]\ntype = \"filesystem\"\npath = \"%1/items/\"\n"
                      "fileext = \"%2\"\n"
                      "[storage remote]\ntype = \"%3\"\nurl = \"%4\"\nusername = \"alice\"\n"
                      "password = \"secret\"\n")
                  .arg(m_dir.path(), calendar ? ".ics" : ".vcf", calendar ? "caldav" : "carddav",
                       collection.toString()));
    // arg() replaces a percent sign only where a digit follows, so %H, %M, %Y and the like reach
    // khal unchanged.
    WriteText(m_dir.filePath("khal.conf"),
              QString("[calendars]\n[[phone]]\npath = %1/items/\n"
                      "[sqlite]\npath = %1/khal.db\n"
                      "[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\n"
                      "longdateformat = %Y-%m-%d\ndatetimeformat = %Y-%m-%d %H:%M\n"
                      "longdatetimeformat = %Y-%m-%d %H:%M\n")
                  .arg(m_dir.path()));
    // /bin/false stands in for the editors: a khard command that would open one ends at once
    // instead of waiting for a user.
    WriteText(m_dir.filePath("khard.conf"),
              QString("[addressbooks]\n[[phone]]\npath = %1/items/\n"
                      "[general]\ndefault_action = list\neditor = /bin/false\n"
                      "merge_editor = /bin/false\n")
                  .arg(m_dir.path()));
}

bool PhoneCopy::available(bool calendar)
{
    return !QStandardPaths::findExecutable("vdirsyncer").isEmpty() &&
           !QStandardPaths::findExecutable(calendar ? "khal" : "khard").isEmpty();
}

bool PhoneCopy::sync(QString& error)
{
    const QString config = m_dir.filePath("vdirsyncer.conf");
    // vdirsyncer refuses to sync a pair it has not discovered. The flag is set only after success,
    // so a failed discovery is tried again on the next call.
    if (!m_discovered) {
        const ProgramRun discover =
            RunProgram("vdirsyncer", {"-c", config, "discover"}, m_dir.path());
        if (discover.status != 0) {
            error = "vdirsyncer discover failed: " + discover.err;
            return false;
        }
        m_discovered = true;
    }
    const ProgramRun run = RunProgram("vdirsyncer", {"-c", config, "sync"}, m_dir.path());
    if (run.status != 0) {
        error = "vdirsyncer sync failed: " + run.err;
        return false;
    }
    return true;
}

QStringList PhoneCopy::names() const
{
    return QDir(m_dir.filePath("items")).entryList(QDir::Files, QDir::Name);
}

QString PhoneCopy::path(const QString& name) const
{
    return m_dir.filePath("items/" + name);
}

// Gives empty bytes both for an empty file and for one that cannot be opened.
QByteArray PhoneCopy::read(const QString& name) const
{
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString PhoneCopy::find(const QByteArray& text) const
{
    QString found;
    for (const QString& name : names()) {
        if (read(name).contains(text)) {
            // A second match makes the answer ambiguous, so the search ends with an empty name.
            if (!found.isEmpty())
                return {};
            found = name;
        }
    }
    return found;
}

bool PhoneCopy::write(const QString& name, const QByteArray& bytes)
{
    QFile file(path(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool PhoneCopy::remove(const QString& name)
{
    return QFile::remove(path(name));
}

QStringList PhoneCopy::khalList(const QString& from, const QString& span) const
{
    return khalList(from, span, "{start-date} {title} {repeat-symbol}");
}

QStringList PhoneCopy::khalList(const QString& from, const QString& span,
                                const QString& format) const
{
    const ProgramRun r = RunProgram("khal",
                                    {"-c", m_dir.filePath("khal.conf"), "list", "--day-format", "",
                                     "--format", format, from, span},
                                    m_dir.path());
    // The empty day format leaves blank lines where the day headings would be, and these are
    // dropped here. simplified() then also removes the blank left at a line's end when the repeat
    // symbol is empty.
    QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    for (QString& line : lines)
        line = line.simplified();
    return lines;
}

ProgramRun PhoneCopy::khard(const QStringList& arguments) const
{
    return RunProgram("khard", QStringList{"-c", m_dir.filePath("khard.conf")} + arguments,
                      m_dir.path());
}

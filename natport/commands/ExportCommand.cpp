#include "Commands.h"

#include "CommandSupport.h"
#include "ExitStatus.h"
#include "ExportFormats.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>

namespace natport {
namespace {

// Where the export goes, written to piece by piece: standard output, a device
// or pipe named by -o (written to; replacing it would put an ordinary file in
// its place), or a file, which is replaced whole or not at all.
class ExportTarget
{
public:
    ExportTarget(const QString& name, Console& console) : m_name(name), m_console(console) {}

    bool open()
    {
        if (m_name.isEmpty())
            return true;
        if (const QFileInfo target(m_name); target.exists() && !target.isFile() && !target.isDir())
            m_device = std::make_unique<QFile>(m_name);
        else
            m_file = std::make_unique<QSaveFile>(m_name);
        QIODevice& d = device();
        return d.open(m_file ? QIODevice::WriteOnly : QIODevice::WriteOnly | QIODevice::Unbuffered)
                   ? true
                   : failed();
    }

    bool write(const QByteArray& data)
    {
        if (data.isEmpty())
            return true;
        if (m_name.isEmpty()) {
            m_console.write(data);
            return true;
        }
        return device().write(data) == data.size() ? true : failed();
    }

    bool close()
    {
        if (m_file && !m_file->commit())
            return failed();
        return true;
    }

private:
    QIODevice& device() { return m_file ? static_cast<QIODevice&>(*m_file) : *m_device; }

    bool failed()
    {
        m_console.message(
            QStringLiteral("cannot write %1: %2").arg(m_name, device().errorString()));
        return false;
    }

    QString m_name;
    Console& m_console;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QFile> m_device;
};

} // namespace

int RunExport(const Invocation& invocation, Console& console)
{
    DataFileContent content;
    if (!LoadDataFile(invocation, console, content))
        return FileFailure;

    ExportSettings settings;
    settings.stamp = console.clock().now();
    settings.today = console.clock().today();
    settings.alarmDays = invocation.alarmDays;
    settings.warnDays = invocation.warnDays;
    const std::unique_ptr<EntryWriter> writer = FindExportFormat(invocation.format)->make(settings);

    ExportTarget target(invocation.output, console);
    if (!target.open() || !target.write(writer->start()))
        return FileFailure;
    for (qsizetype i = 0; i < content.records.size(); ++i) {
        QStringList notes;
        const QByteArray data = writer->entry(i + 1, content.records[i], notes);
        Tell(console, notes);
        if (!target.write(data))
            return FileFailure;
    }
    if (!target.write(writer->finish()) || !target.close())
        return FileFailure;
    return Success;
}

} // namespace natport

#pragma once

#include "DataFileLocation.h"

#include <QDir>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// The data-file rule's questions answered by the system, except that the
// folders named in `readOnly` cannot be written (as a system folder is for
// a user; tests may run as root, to whom every folder is open), the
// environment is `variables` alone, and each folder made is logged. A
// folder named in `refused` is not made. The programs are an install of
// one's own unless `builtForSystemFolder`.
class SystemFolderStandIn final : public LocationCalls
{
public:
    QSet<QString> readOnly;
    QSet<QString> refused;
    QMap<QString, QString> variables;
    QStringList made;
    bool builtForSystemFolder = false;

    bool anythingAt(const QString& path) override { return SystemLocationCalls().anythingAt(path); }
    bool isFolder(const QString& path) override { return SystemLocationCalls().isFolder(path); }
    bool mayWrite(const QString& folder) override
    {
        return !readOnly.contains(QDir::cleanPath(folder)) &&
               SystemLocationCalls().mayWrite(folder);
    }
    QString variable(const char* name) override
    {
        return variables.value(QString::fromLatin1(name));
    }
    bool systemInstall() override { return builtForSystemFolder; }
    bool makePrivateFolder(const QString& folder) override
    {
        if (refused.contains(QDir::cleanPath(folder)) ||
            readOnly.contains(QDir::cleanPath(folder + QStringLiteral("/.."))))
            return false;
        made.append(folder);
        return SystemLocationCalls().makePrivateFolder(folder);
    }
};

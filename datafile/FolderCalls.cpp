/*
 * Lists and creates folders through QDir; SystemFolderCalls hands every caller the same object,
 * which keeps no state between calls.
 */
#include "FolderCalls.h"

#include <QDir>

namespace {

class SystemFolders final : public FolderCalls
{
public:
    FileErrorCode list(const QString& folder, const QString& prefix, QStringList& names) override
    {
        const QDir dir(folder);
        if (!dir.exists())
            return FileError::PathNotFound;
        // Cleared only once the folder is known to exist, so after PathNotFound the caller's list
        // is unchanged.
        names.clear();
        for (const QString& name :
             dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            if (name.startsWith(prefix))
                names.append(name);
        }
        return FileError::None;
    }
    FileErrorCode make(const QString& folder) override
    {
        return QDir().mkpath(folder) ? FileError::None : FileError::PermissionDenied;
    }
};

} // namespace

FolderCalls& SystemFolderCalls()
{
    static SystemFolders folders;
    return folders;
}

#pragma once

#include "FileErrorCode.h"

#include <QString>
#include <QStringList>

// The folder calls beside FileCalls, so that tests can make them fail too.
class FolderCalls
{
public:
    virtual ~FolderCalls() = default;

    // The names of the files in `folder` (hidden ones and links included, no
    // folders) that start with `prefix`.
    virtual FileErrorCode list(const QString& folder, const QString& prefix,
                               QStringList& names) = 0;
    // Makes `folder` and every missing folder above it; a folder already
    // there is no failure.
    virtual FileErrorCode make(const QString& folder) = 0;
};

// The platform's own folder calls.
FolderCalls& SystemFolderCalls();

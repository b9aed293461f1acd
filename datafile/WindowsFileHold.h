#pragma once

// The data file's hold on Windows, which the system's file calls there give
// as their hold(), renewHold() and release().

#include "FileCalls.h"

#include <QString>

FileErrorCode WindowsHoldFile(const QString& name, FileCalls::Handle& holdHandle);
FileErrorCode WindowsRenewHold(FileCalls::Handle holdHandle);
void WindowsReleaseHold(FileCalls::Handle holdHandle);

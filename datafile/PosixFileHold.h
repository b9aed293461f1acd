#pragma once

// The data file's hold on Linux and macOS, which the system's file calls
// there give as their hold(), renewHold() and release().

#include "FileCalls.h"

#include <QString>

FileErrorCode PosixHoldFile(const QString& name, FileCalls::Handle& holdHandle);
FileErrorCode PosixRenewHold(FileCalls::Handle holdHandle);
void PosixReleaseHold(FileCalls::Handle holdHandle);

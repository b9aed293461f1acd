#pragma once

// What the file calls on Windows share with the data file's hold there
// (WindowsFileCalls.cpp, WindowsFileHold.cpp). A HANDLE is a void*.

#include "FileCalls.h"

#include <QString>

#include <string>

namespace windowsfiles {

// The FileErrorCode for the failure the system reported last.
FileErrorCode lastError();
std::wstring nativeName(const QString& name);
void* win(FileCalls::Handle handle);
FileCalls::Handle ours(void* handle);

} // namespace windowsfiles

/*
 * Turns a failure code into a short phrase for messages, which FileReplacement prints together
 * with the number.
 */
#include "FileErrorCode.h"

namespace FileError {

// The result is a string literal: it is never null, stays valid for the whole run and is not to be
// freed. Callers read it as Latin-1, so keep the phrases plain ASCII.
const char* describe(FileErrorCode code)
{
    switch (code) {
    case None: return "no error";
    case BadFileNameOrNumber: return "bad file name or number";
    case BadFileMode: return "bad file mode";
    case AlreadyOpen: return "file already open";
    case DeviceIO: return "device input/output error";
    case InputPastEnd: return "input past end of file";
    case BadFileName: return "bad file name";
    case DeviceUnavailable: return "device unavailable";
    case DiskNotReady: return "disk not ready";
    case PathNotFound: return "path not found";
    case DiskFull: return "disk full";
    case BadRecordNumber: return "bad record number";
    case FileTooLarge: return "file too large";
    case LinkLoop: return "loop of symbolic links";
    case OwnerNotKept: return "owner cannot be kept";
    case TooManyFiles: return "too many files";
    case PermissionDenied: return "permission denied";
    case PathFileAccess: return "path/file access error";
    case NotSupported: return "not supported";
    // Internal (51) lands here with every number that has no case.
    default: return "internal error";
    }
}

} // namespace FileError

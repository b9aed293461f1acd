#pragma once

#include <QByteArray>
#include <QString>

namespace natport {

// What the DAV:error body of a refusal (RFC 4918 section 16) says, in
// words: the precondition (CalDAV, CardDAV, scheduling or WebDAV) the
// request broke, what it means, and the href it names, if any:
// "another resource has the same UID: /cal/other.ics (no-uid-conflict)".
// Empty when the body names none natport knows.
QString RefusalText(const QByteArray& body);

} // namespace natport

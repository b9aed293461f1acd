#pragma once

#include "FileCalls.h"

#include <QList>
#include <QSslCertificate>
#include <QString>

namespace natport {

// The certificates of a PEM file (one, or a chain), read through the file
// calls and at most 1 MiB of it. False, with `error` for the user, when it
// cannot be read or holds none.
bool ReadCertificates(FileCalls& calls, const QString& path, QList<QSslCertificate>& certificates,
                      QString& error);

// "AB:CD:...": a certificate's SHA-256 fingerprint, as the server's
// administrator compares it.
QString FingerprintText(const QSslCertificate& certificate);

} // namespace natport

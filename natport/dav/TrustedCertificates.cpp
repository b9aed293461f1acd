/*
 * Loads certificates from the PEM file given with --ca-file, turning each failure into a message
 * for the user, and writes a certificate's SHA-256 digest as text.
 */
#include "dav/TrustedCertificates.h"

#include <QCryptographicHash>

namespace natport {
namespace {

constexpr qint64 kPemLimit = 1024 * 1024;

} // namespace

bool ReadCertificates(FileCalls& calls, const QString& path, QList<QSslCertificate>& certificates,
                      QString& error)
{
    bool ordinary = false;
    FileCalls::Handle handle = 0;
    if (calls.isOrdinaryFile(path, ordinary) != FileError::None || !ordinary ||
        calls.open(path, FileCalls::Access::ReadOnly, handle) != FileError::None) {
        error = QStringLiteral("--ca-file %1 cannot be read").arg(path);
        return false;
    }
    // One byte of room beyond the limit tells a file of exactly 1 MiB, which is accepted, from a
    // larger one, for which got becomes 1048577.
    QByteArray text(qsizetype(kPemLimit + 1), '\0');
    qint64 got = 0;
    const bool read = calls.readAt(handle, 0, text.data(), kPemLimit + 1, got) == FileError::None;
    // Closed before the outcome is looked at, so that none of the returns below leaves the handle
    // open.
    calls.close(handle);
    if (!read) {
        error = QStringLiteral("--ca-file %1 cannot be read").arg(path);
        return false;
    }
    if (got > kPemLimit) {
        error =
            QStringLiteral("--ca-file %1 is larger than 1 MiB; no certificate file is").arg(path);
        return false;
    }
    // Drops the zero bytes that fill the buffer behind what was read.
    text.truncate(qsizetype(got));
    certificates = QSslCertificate::fromData(text, QSsl::Pem);
    if (certificates.isEmpty()) {
        error = QStringLiteral("--ca-file %1 holds no PEM certificate (\"-----BEGIN "
                               "CERTIFICATE-----\")")
                    .arg(path);
        return false;
    }
    return true;
}

QString FingerprintText(const QSslCertificate& certificate)
{
    const QByteArray hex = certificate.digest(QCryptographicHash::Sha256).toHex().toUpper();
    QStringList pairs;
    // The 64 hex digits of the digest make 32 pairs, so the text is 95 characters long with its
    // colons.
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2)
        pairs.append(QString::fromLatin1(hex.mid(i, 2)));
    return pairs.join(u':');
}

} // namespace natport

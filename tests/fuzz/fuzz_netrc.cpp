// A .netrc file, read for one host and for the credentials of a run.

#include "FuzzCheck.h"
#include "FuzzTarget.h"

#include "dav/Credentials.h"

namespace {

bool HasBlank(const QString& token)
{
    for (const QChar c : token) {
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v')
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QString& host : {QStringLiteral("dav.example.org"), QStringLiteral("127.0.0.1")}) {
        const natport::NetrcEntry entry = natport::NetrcFor(text, host);
        // Tokens are parted by white space, so none holds any.
        FUZZ_CHECK(!HasBlank(entry.login) && !HasBlank(entry.password));
        if (!entry.found)
            FUZZ_CHECK(entry.login.isEmpty() && entry.password.isEmpty());

        natport::CredentialSources sources;
        sources.netrcText = text;
        sources.ask = [](const QString&, QString&) { return false; };
        for (const QString& user : {QString(), QStringLiteral("ann")}) {
            natport::Credentials credentials;
            QString error;
            if (natport::ResolveCredentials(user, host, sources, credentials, error)) {
                // A user known gets a password, or is told there is none.
                FUZZ_CHECK(credentials.user.isEmpty() || !credentials.password.isEmpty());
                if (!user.isEmpty())
                    FUZZ_CHECK(credentials.user == user);
            } else {
                FUZZ_CHECK(!error.isEmpty());
            }
        }
    }
    return 0;
}

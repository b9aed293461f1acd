#pragma once

#include "FileCalls.h"

#include <QString>

#include <functional>

namespace natport {

struct NetrcEntry
{
    bool found = false;
    QString login;    // empty when the entry names none
    QString password; // empty when the entry names none
};

// The entry of a .netrc text for `host` ("machine HOST login NAME password
// PW"), or else its "default" entry. Tokens are separated by blanks, tabs or
// line breaks; a "macdef" runs to the next empty line and is skipped.
NetrcEntry NetrcFor(const QString& netrcText, const QString& host);

struct Credentials
{
    QString user; // empty: none known, the server is asked without
    QString password;
    bool fromKeyring = false; // the password was kept there by an earlier run
};

// Where a password may come from, in this order: the .netrc entry for the
// host (when its login is the user's or it names none), the variable
// NATPORT_PASSWORD, the desktop's keyring, then the terminal.
struct CredentialSources
{
    QString netrcText;
    // Why the .netrc is not used (others may read or write it); empty when
    // it may be. No password is sent then, from anywhere.
    QString netrcRefusal;
    QString environmentPassword; // NATPORT_PASSWORD, empty when not set
    bool environmentSet = false;
    // The password kept in the keyring for a user on a host; false when
    // there is none, with `problem` when the keyring could not be asked.
    std::function<bool(const QString& host, const QString& user, QString& password,
                       QString& problem)>
        keyring;
    // The run keeps its password (--save-password): the one kept before is
    // not looked up, since it may be the one to replace.
    bool passingKeyring = false;
    // Asks on the terminal without echo; false when there is no terminal.
    std::function<bool(const QString& prompt, QString& answer)> ask;
};

// The user (`givenUser`, or the .netrc entry's login) and the password.
// False, with `error`, when a user is known but no password can be had (or
// the .netrc is refused: `sources.netrcRefusal`).
bool ResolveCredentials(const QString& givenUser, const QString& host,
                        const CredentialSources& sources, Credentials& credentials, QString& error);

// The sources of this program's run: ~/.netrc, NATPORT_PASSWORD, the
// desktop's keyring, the terminal.
CredentialSources SystemCredentialSources(FileCalls& calls = SystemFileCalls());

// Why the .netrc at `path` may not be used, or empty: others can read or
// write it, it is no ordinary file, or it is larger than 1 MiB.
QString NetrcRefusal(const QString& path);

} // namespace natport

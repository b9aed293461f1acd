#pragma once

#include <QString>

namespace natport {

// The desktop's keyring: passwords kept under a server and a user, so that a
// run without a terminal (a timer) can log in. Nothing else is kept there.
class PasswordStore
{
public:
    virtual ~PasswordStore() = default;
    // The password kept for `user` on `server`. False when there is none;
    // `problem` then says why the keyring could not be asked (none running,
    // locked), and stays empty when it simply holds no such password.
    virtual bool lookup(const QString& server, const QString& user, QString& password,
                        QString& problem) = 0;
    // Keeps `password`, replacing one kept before. False, with `problem`.
    virtual bool keep(const QString& server, const QString& user, const QString& password,
                      QString& problem) = 0;
};

// The keyring of this desktop session: the freedesktop Secret Service where
// there is one; elsewhere a store that has none and says so.
PasswordStore& SystemPasswordStore();

} // namespace natport

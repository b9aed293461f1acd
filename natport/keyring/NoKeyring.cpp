// Systems without the freedesktop Secret Service: no keyring, said once.
#include "keyring/PasswordStore.h"

namespace natport {
namespace {

class NoKeyring final : public PasswordStore
{
public:
    bool lookup(const QString&, const QString&, QString&, QString& problem) override
    {
        problem = QStringLiteral("natport has no keyring on this system");
        return false;
    }
    bool keep(const QString&, const QString&, const QString&, QString& problem) override
    {
        problem = QStringLiteral("natport has no keyring on this system");
        return false;
    }
};

} // namespace

PasswordStore& SystemPasswordStore()
{
    static NoKeyring store;
    return store;
}

} // namespace natport

// The freedesktop Secret Service (org.freedesktop.secrets) on the session
// bus, spoken directly: a session with the "plain" algorithm (the bus is the
// user's own), items found by their attributes, kept in the default
// collection. A locked keyring is not unlocked here: a run may have no one
// to answer the keyring's prompt.
#include "keyring/PasswordStore.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QList>
#include <QMap>
#include <QVariantMap>

namespace {

// One password as the bus carries it. The order of the fields is that of the wire structure
// (oayays), which both operators below follow.
struct Secret
{
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

} // namespace

// The unnamed namespace is closed around this macro because it specialises a Qt template and must
// stand at global scope.
Q_DECLARE_METATYPE(Secret)

namespace {

using SecretMap = QMap<QDBusObjectPath, Secret>;
using Attributes = QMap<QString, QString>;

// Writes the fields in the order in which operator>> reads them; changing one without the other
// breaks the exchange with the keyring.
QDBusArgument& operator<<(QDBusArgument& a, const Secret& s)
{
    a.beginStructure();
    a << s.session << s.parameters << s.value << s.contentType;
    a.endStructure();
    return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, Secret& s)
{
    a.beginStructure();
    a >> s.session >> s.parameters >> s.value >> s.contentType;
    a.endStructure();
    return a;
}

} // namespace

Q_DECLARE_METATYPE(SecretMap)
Q_DECLARE_METATYPE(Attributes)

namespace natport {
namespace {

const QString kService = QStringLiteral("org.freedesktop.secrets");
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString kCollectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
// The keyring answers at once or not at all; a run must not hang on it.
constexpr int kCallTimeoutMs = 10000;

// The key of an item. lookup() searches by the same three attributes that keep() stores, so a
// change to any of them makes passwords kept earlier impossible to find.
Attributes AttributesFor(const QString& server, const QString& user)
{
    return {{QStringLiteral("xdg:schema"), QStringLiteral("org.korvane_birthdays.Server")},
            {QStringLiteral("server"), server},
            {QStringLiteral("user"), user}};
}

// Holds no state between calls: lookup() and keep() each open a session first, then make two more
// calls on the bus. With 10 seconds allowed for each, a silent keyring can hold a run for about 30
// seconds at worst.
class SecretServiceStore final : public PasswordStore
{
public:
    bool lookup(const QString& server, const QString& user, QString& password,
                QString& problem) override
    {
        QDBusObjectPath session;
        if (!openSession(session, problem))
            return false;
        const QDBusMessage found =
            call(kServicePath, kServiceInterface, QStringLiteral("SearchItems"),
                 {QVariant::fromValue(AttributesFor(server, user))});
        if (!answered(found, problem))
            return false;
        // The reply has two lists, unlocked matches first and locked ones second. An unlocked
        // match is used even when locked ones exist; with neither, `problem` is left untouched,
        // which tells "no such password" from a failure.
        const auto unlocked = qdbus_cast<QList<QDBusObjectPath>>(found.arguments().value(0));
        const auto locked = qdbus_cast<QList<QDBusObjectPath>>(found.arguments().value(1));
        if (unlocked.isEmpty()) {
            if (!locked.isEmpty())
                problem = QStringLiteral("the keyring is locked; unlock it (log in to the "
                                         "desktop) and run again");
            return false;
        }
        // Only the first match is asked for, so the map below has one entry at most, and further
        // matches are ignored.
        const QDBusMessage secrets =
            call(kServicePath, kServiceInterface, QStringLiteral("GetSecrets"),
                 {QVariant::fromValue(QList<QDBusObjectPath>{unlocked.first()}),
                  QVariant::fromValue(session)});
        if (!answered(secrets, problem))
            return false;
        const SecretMap map = qdbus_cast<SecretMap>(secrets.arguments().value(0));
        // A reply without the item counts as no password kept: false, with no problem told.
        if (map.isEmpty())
            return false;
        password = QString::fromUtf8(map.first().value);
        return true;
    }

    bool keep(const QString& server, const QString& user, const QString& password,
              QString& problem) override
    {
        QDBusObjectPath session;
        if (!openSession(session, problem))
            return false;
        const QDBusMessage alias = call(kServicePath, kServiceInterface,
                                        QStringLiteral("ReadAlias"), {QStringLiteral("default")});
        if (!answered(alias, problem))
            return false;
        // The service answers "/" when no collection bears the alias, since an object path on the
        // bus cannot be empty.
        const QString collection = qdbus_cast<QDBusObjectPath>(alias.arguments().value(0)).path();
        if (collection.isEmpty() || collection == u"/") {
            problem = QStringLiteral("the keyring has no default collection to keep it in");
            return false;
        }
        QVariantMap properties;
        properties.insert(QStringLiteral("org.freedesktop.Secret.Item.Label"),
                          QStringLiteral("Korvane Birthdays: %1 on %2").arg(user, server));
        // The attributes go in as their own registered map type, so that they travel as strings to
        // strings (a{ss}) inside the variant.
        properties.insert(QStringLiteral("org.freedesktop.Secret.Item.Attributes"),
                          QVariant::fromValue(AttributesFor(server, user)));
        // UTF-8 here matches fromUtf8() in lookup(), so passwords beyond ASCII come back
        // unchanged.
        const Secret secret{session, {}, password.toUtf8(), QStringLiteral("text/plain")};
        // The final true asks the service to replace an item with equal attributes. Without it a
        // second keep() would add a duplicate, and lookup() might return the old password.
        const QDBusMessage made =
            call(collection, kCollectionInterface, QStringLiteral("CreateItem"),
                 {QVariant::fromValue(properties), QVariant::fromValue(secret), true});
        if (!answered(made, problem))
            return false;
        // The second value of the reply is a prompt. Any path but "/" means that the item waits
        // for the user's answer; the prompt is not started here, so the password counts as not
        // kept.
        const QString prompt = qdbus_cast<QDBusObjectPath>(made.arguments().value(1)).path();
        if (!prompt.isEmpty() && prompt != u"/") {
            problem = QStringLiteral("the keyring is locked; unlock it (log in to the desktop) "
                                     "and run again");
            return false;
        }
        return true;
    }

private:
    // The static initialiser runs the registration once, at the first call. Qt needs it before it
    // can marshal these types into a message.
    static void registerTypes()
    {
        static const bool once = [] {
            qDBusRegisterMetaType<Secret>();
            qDBusRegisterMetaType<SecretMap>();
            qDBusRegisterMetaType<Attributes>();
            return true;
        }();
        Q_UNUSED(once);
    }

    // Blocks until the reply or the timeout. A timeout comes back as an error message too, so
    // callers need only pass the result to answered().
    static QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                             const QList<QVariant>& arguments)
    {
        registerTypes();
        QDBusMessage m = QDBusMessage::createMethodCall(kService, path, interface, method);
        m.setArguments(arguments);
        return QDBusConnection::sessionBus().call(m, QDBus::Block, kCallTimeoutMs);
    }

    // Sets `problem` only on failure, and cuts the service's own text to 200 characters to keep
    // the message short.
    static bool answered(const QDBusMessage& reply, QString& problem)
    {
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
        problem =
            QStringLiteral("the keyring did not answer (%1)").arg(reply.errorMessage().left(200));
        return false;
    }

    static bool openSession(QDBusObjectPath& session, QString& problem)
    {
        if (!QDBusConnection::sessionBus().isConnected()) {
            problem = QStringLiteral("there is no desktop session bus to find a keyring on");
            return false;
        }
        // The method takes a variant as its second argument, hence the QDBusVariant; a bare string
        // would go out with another signature.
        const QDBusMessage opened =
            call(kServicePath, kServiceInterface, QStringLiteral("OpenSession"),
                 {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
        // Tested ahead of answered(), which would report a missing service as one that did not
        // answer.
        if (opened.type() == QDBusMessage::ErrorMessage &&
            opened.errorName() == u"org.freedesktop.DBus.Error.ServiceUnknown") {
            problem = QStringLiteral("no keyring (Secret Service) runs in this session");
            return false;
        }
        if (!answered(opened, problem))
            return false;
        // The reply's first value is the algorithm's output, which "plain" does not use; the
        // session's path is the second.
        session = qdbus_cast<QDBusObjectPath>(opened.arguments().value(1));
        return true;
    }
};

} // namespace

PasswordStore& SystemPasswordStore()
{
    // Built at the first use and kept until the program ends, so the reference handed out stays
    // valid.
    static SecretServiceStore store;
    return store;
}

} // namespace natport

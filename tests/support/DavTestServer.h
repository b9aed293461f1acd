#pragma once

// A real CalDAV/CardDAV server for the tests, on 127.0.0.1 at a free port in a
// temporary folder, stopped by its process id when the object goes: Radicale
// with one user behind htpasswd; Xandikos, which has no accounts and takes
// any credentials; or Cyrus (its master with only its HTTP and IMAP services,
// its own configuration, and its users in a SASL database of its own).
// Collections live at /alice/NAME/ on the first two, in the user's home sets
// (/dav/calendars/user/alice/NAME/, /dav/addressbooks/user/alice/NAME/) on
// Cyrus.

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <utility>

struct HttpAnswer
{
    int status = 0;
    QByteArray body;
    QByteArray etag;
};

// One request to a loopback server with Basic credentials, waited for (at
// most 20 seconds).
HttpAnswer HttpCall(const QByteArray& method, const QUrl& url, const QByteArray& body = {},
                    const QList<std::pair<QByteArray, QByteArray>>& headers = {},
                    const QString& user = "alice", const QString& password = "secret");

// A port on 127.0.0.1 nobody listens on right now.
quint16 FreeLoopbackPort();

enum class DavServerKind { Radicale, Xandikos, Cyrus };

class DavTestServer
{
public:
    explicit DavTestServer(DavServerKind kind = DavServerKind::Radicale) : m_kind(kind) {}
    ~DavTestServer();
    DavTestServer(const DavTestServer&) = delete;
    DavTestServer& operator=(const DavTestServer&) = delete;

    // Whether the programs it needs are installed at all.
    static bool available(DavServerKind kind);
    static const char* name(DavServerKind kind);
    // Both kinds, for a test's global data table.
    static QList<DavServerKind> kinds()
    {
        return {DavServerKind::Radicale, DavServerKind::Xandikos, DavServerKind::Cyrus};
    }

    DavServerKind kind() const { return m_kind; }
    const char* name() const { return name(m_kind); }
    // Whether it checks user names and passwords (Xandikos does not).
    bool checksPasswords() const { return m_kind != DavServerKind::Xandikos; }

    // Radicale only, before start(): answers over TLS with this certificate
    // and key (PEM files), at https:// URLs.
    void useTls(const QString& certificate, const QString& key)
    {
        m_certificate = certificate;
        m_key = key;
    }

    // Starts it and waits until it answers; false, with `error`, if it does not.
    bool start(QString& error);
    void stop();
    bool running() const { return m_process.state() == QProcess::Running; }

    quint16 port() const { return m_port; }
    QUrl url(const QString& path) const;
    // A calendar (MKCALENDAR) or an address book (extended MKCOL) named
    // NAME; its URL, or an empty one on failure.
    QUrl makeCalendar(const QString& name);
    QUrl makeAddressBook(const QString& name);
    // Where a calendar or address book of that name is (made or not).
    QUrl collectionUrl(bool calendar, const QString& name) const;
    // The user's principal on the server, and the home set of the user's
    // calendars.
    QUrl principalUrl() const;
    QUrl calendarHomeUrl() const;
    QString folder() const { return m_dir.path(); }

private:
    bool launch(const QString& program, const QStringList& arguments, QString& error);
    bool writeRadicaleConfig(QString& error);
    bool prepareCyrus(QString& error);
    bool makeCyrusUser(QString& error);
    // Whether the one answering on its HTTP port is this server itself.
    bool answersAsItself();

    DavServerKind m_kind;
    QString m_certificate;
    QString m_key;
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    quint16 m_imapPort = 0; // Cyrus: where its users' mailboxes are made
    QString m_serverName;   // Cyrus: its name, which its answers carry
};

Q_DECLARE_METATYPE(DavServerKind)

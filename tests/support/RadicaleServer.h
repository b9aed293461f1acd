#pragma once

// A real CalDAV/CardDAV server for the tests: Radicale on 127.0.0.1 at a free
// port, in a temporary folder, with one user behind htpasswd. Stopped by its
// process id when the object goes.

#include <QByteArray>
#include <QList>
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

class RadicaleServer
{
public:
    RadicaleServer() = default;
    ~RadicaleServer();
    RadicaleServer(const RadicaleServer&) = delete;
    RadicaleServer& operator=(const RadicaleServer&) = delete;

    // Whether the programs are installed at all.
    static bool available();
    // Starts it and waits until it answers; false, with `error`, if it does not.
    bool start(QString& error);
    void stop();

    quint16 port() const { return m_port; }
    QUrl url(const QString& path) const;
    // A calendar (MKCALENDAR) or an address book (extended MKCOL) at
    // /alice/NAME/; its URL, or an empty one on failure.
    QUrl makeCalendar(const QString& name);
    QUrl makeAddressBook(const QString& name);
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

#pragma once

// One test server of every kind, for the suites that run each case on all of
// them: the kinds are the rows of the suite's global data ("server").

#include "DavTestServer.h"

#include <QList>
#include <QString>
#include <QTest>

class DavServers
{
public:
    // The global data's rows, one per kind.
    static void addRows()
    {
        QTest::addColumn<DavServerKind>("server");
        for (const DavServerKind kind : DavTestServer::kinds())
            QTest::newRow(DavTestServer::name(kind)) << kind;
    }

    // Why the suite cannot run here (a server not installed), or empty.
    static QString missing()
    {
        for (const DavServerKind kind : DavTestServer::kinds()) {
            if (!DavTestServer::available(kind))
                return QString("%1 is not installed (scripts/setup.sh installs it)")
                    .arg(DavTestServer::name(kind));
        }
        return {};
    }

    // Starts every one; false, with `error`, at the first that does not answer.
    bool start(QString& error)
    {
        for (DavTestServer* s : all()) {
            if (!s->start(error))
                return false;
        }
        return true;
    }

    QList<DavTestServer*> all() { return {&m_radicale, &m_xandikos, &m_cyrus}; }

    // The server of the current row.
    DavTestServer& current()
    {
        QFETCH_GLOBAL(DavServerKind, server);
        return server == DavServerKind::Xandikos ? m_xandikos
               : server == DavServerKind::Cyrus  ? m_cyrus
                                                 : m_radicale;
    }

private:
    DavTestServer m_radicale{DavServerKind::Radicale};
    DavTestServer m_xandikos{DavServerKind::Xandikos};
    DavTestServer m_cyrus{DavServerKind::Cyrus};
};

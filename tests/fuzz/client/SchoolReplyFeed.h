#pragma once

#include "AlwaysOnline.h"
#include "DroppedRequests.h"
#include "DroppedTransfers.h"

#include <kwonetwork/IKWONetworkCenter.h>

#include <QByteArray>
#include <QObject>
#include <QString>

// The network centre of a fuzz target. Replies go through the program's own
// HTTP operator: a body is handed to it as a finished reply of the school
// API, and it parses it and emits the reply signal that the client's objects
// listen to, exactly as for a reply from the network. What the client sends
// (requests, downloads, uploads) is dropped.
class SchoolReplyFeed : public IKWONetworkCenter
{
public:
    SchoolReplyFeed();

    // Hands body to the HTTP operator as the reply to the school API path
    // ("tav/learning/studentWin/...") of the last request sent on it, and
    // runs what it queued.
    void feed(const QString &path, const QByteArray &body);

    QObject *getObject() override { return m_operator; }
    IKWOHttpOperator *getIKWOHttpOperator() override { return &m_requests; }
    IKWOResOperator *getIKWOResOperator() override { return &m_transfers; }
    IKWONetworkDecetor *getIKWONetworkDecetor() override { return &m_detector; }

private:
    QObject *m_operator;
    DroppedRequests m_requests;
    DroppedTransfers m_transfers;
    AlwaysOnline m_detector;
};

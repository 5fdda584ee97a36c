#pragma once

#include "HostedHttpOperator.h"
#include "SchoolSim.h"

#include <QJsonArray>
#include <QWidget>
#include <gtest/gtest.h>
#include <QJsonObject>
#include <QString>
#include <memory>

namespace cardstest {

// The local school server shared by the cards' tests of one program, and the
// network centre's operator aimed at it.
class CardsServer
{
public:
    static CardsServer &get();

    testsupport::SchoolSim &sim() { return *m_sim; }
    IKWOHttpOperator *httpOperator() { return m_operator.get(); }
    QObject *operatorObject();

    // Answers path (without the leading "/") with the JSON reply, or with the
    // raw text when raw is true, until the routes are reset.
    void reply(const QString &path, const QJsonObject &json);
    void replyText(const QString &path, const QString &text);
    // What was posted to path, as objects of the request bodies.
    QJsonArray bodies(const QString &path);
    // Back to the shipped routes, no requests recorded.
    void reset();

private:
    CardsServer();
    std::unique_ptr<testsupport::SchoolSim> m_sim;
    std::unique_ptr<HostedHttpOperator> m_operator;
};

// The session properties the cards read, with recognisable values.
void setSessionProperties();
void clearSessionProperties();

// A test of one card: the server back to its shipped routes, the session
// properties set, and a shown 1000 x 700 room to put the card in.
class CardTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    static CardsServer &server() { return CardsServer::get(); }

    QWidget room;
};

// Lets QMovie play the result movies through the program folder's plug-in.
void loadApngPlugin();

} // namespace cardstest

// Uses the library as its callers do: through the exported header and the
// shared library only.
#include <dotbook/Dotbook.h>

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(DotbookApiTest, CallersBuildAndDriveTheFacade)
{
    auto *dotbook = new Dotbook();
    QSignalSpy configReplies(dotbook, &Dotbook::signal_config_reply);
    EXPECT_TRUE(configReplies.isValid());

    dotbook->SetClassID(QString());
    EXPECT_FALSE(dotbook->AddDot_Y(QJsonObject{{"event", "x"}}));
    dotbook->ETSwitch_Y(true);
    EXPECT_TRUE(dotbook->AddDot_Y(QJsonObject{{"event", "x"}}));
    dotbook->ETSwitch(false);
    EXPECT_FALSE(dotbook->AddDot(QStringLiteral("KWOZXJSDZXZB_38"), QString()));

    // Filled as the client and the login library fill it.
    const ETPublicParam param{
        QString(), 1, 1, QStringLiteral("windows"), QStringLiteral("1.0.0"), QStringLiteral("tBnqRu")};
    EXPECT_EQ(param.rpad, 1);
    const ET_Role role = ET_Role_Client;
    EXPECT_EQ(static_cast<qint32>(role), 3);
    delete dotbook;
}

} // namespace

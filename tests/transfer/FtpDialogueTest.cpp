// The FTP dialogue against the scripted server: the exact commands in both modes,
// replies cut or joined by the network, failures, and waits that must end.
#include "FtpFixture.h"
#include "core/SettingsLists.h"
#include "support/ConnectionsSoFar.h"

#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

using FtpDialogueTest = FtpFixture;

TEST_F(FtpDialogueTest, PassiveModeSendsTheUsualCommandsAndWritesTheFile) {
    Settings.UsePASV = true;
    const QByteArray data = publish(300000, 1);
    frmDownload& dl = start(url(), target());
    ASSERT_TRUE(waitForOutcome());
    expectFile(target(), data);
    EXPECT_EQ(
        server.commands(0),
        (QList<QByteArray>{"USER anonymous\r\n", "PASS " + AnonymousFtpPassword.toUtf8() + "\r\n",
                           "PASV\r\n", "TYPE I\r\n", "REST 0\r\n", "RETR pub/file.bin\r\n"}));
    // The window connected where the 227 reply said.
    static const QRegularExpression pasv(QStringLiteral("227 [^(]*\\(127,0,0,1,(\\d+),(\\d+)\\)"));
    const QRegularExpressionMatch match = pasv.match(QString::fromLatin1(dl.TransferLog));
    ASSERT_TRUE(match.hasMatch()) << dl.TransferLog.toStdString();
    EXPECT_EQ(dl.DataPort, match.captured(1).toInt() * 256 + match.captured(2).toInt());
    EXPECT_EQ(dl.ContentLength, data.size());
    EXPECT_EQ(dl.lblResume, QStringLiteral("** Resume Supported **"));
    EXPECT_EQ(lstComplete.Count(), 1);
}

TEST_F(FtpDialogueTest, ActiveModeListensOnTheAnnouncedPort) {
    const QByteArray data = publish(200000, 2);
    frmDownload& dl = start(url(), target());
    ASSERT_TRUE(waitForOutcome());
    expectFile(target(), data);
    const QList<QByteArray> commands = server.commands(0);
    ASSERT_EQ(commands.size(), 6);
    const int r = portOffset(commands[2]);
    EXPECT_GE(r, 6) << commands[2].toStdString();
    EXPECT_LE(r, 139);
    EXPECT_EQ(dl.DataPort, 3072 + r);
    EXPECT_EQ(commands.mid(3),
              (QList<QByteArray>{"TYPE I\r\n", "REST 0\r\n", "RETR pub/file.bin\r\n"}));
}

TEST_F(FtpDialogueTest, ActiveModeTakesAnotherPortWhenOneIsInUse) {
    // Every port of a range but one is taken. The range is one of its own, found
    // whole and free, so the windows of other tests keep the usual one.
    std::vector<std::unique_ptr<QTcpServer>> taken;
    int base = 0;
    for (int attempt = 0; attempt < 20 && base == 0; ++attempt) {
        const int candidate = 10000 + 256 * int(QRandomGenerator::global()->bounded(80));
        taken.clear();
        for (int port = candidate + 6; port <= candidate + 139; ++port) {
            taken.push_back(std::make_unique<QTcpServer>());
            if (!taken.back()->listen(QHostAddress::LocalHost, quint16(port))) break;
            if (port == candidate + 139) base = candidate;
        }
    }
    ASSERT_NE(base, 0);
    const int free = taken.back()->serverPort();
    taken.pop_back();
    const QByteArray data = publish(50000, 3);
    frmDownload& dl = start(url(), target());
    dl.DataPortBase = base;  // before the login has been answered
    ASSERT_TRUE(waitForOutcome());
    expectFile(target(), data);
    EXPECT_EQ(commandOf("PORT"), "PORT 127,0,0,1," + QByteArray::number(free / 256) + "," +
                                     QByteArray::number(free % 256) + "\r\n");
    EXPECT_EQ(dl.DataPort, free);
}

TEST_F(FtpDialogueTest, RepliesCutOrJoinedByTheNetworkAreTakenWhole) {
    Settings.UsePASV = true;
    const QByteArray data = publish(10000, 4);
    server.setGreeting(Reply::split({"120 Ready in a moment.\r\n2", "20 Ready.\r\n"}));
    server.onCommand("USER", Reply::split({"33", "1 Password required.\r\n"}));
    server.onCommand(
        "PASS", Reply::split({"230-Welcome\r\n230-to", " the server.\r\n", "230 Logged in.\r\n"}));
    start(url(), target());
    ASSERT_TRUE(waitForOutcome());
    expectFile(target(), data);
    // One command per reply: a multi-line 230 asks for one passive connection.
    EXPECT_EQ(
        server.commands(0),
        (QList<QByteArray>{"USER anonymous\r\n", "PASS " + AnonymousFtpPassword.toUtf8() + "\r\n",
                           "PASV\r\n", "TYPE I\r\n", "REST 0\r\n", "RETR pub/file.bin\r\n"}));
}

TEST_F(FtpDialogueTest, LateReplyToPortAsksForNothingTwice) {
    const QByteArray data = publish(200000, 34);
    // A server that connects on PORT answers it once the connection stands, which
    // may be after the 200 to TYPE and the 350 to REST.
    server.onCommand("REST", "350 Restarting at 0.\r\n200 Active data connection established.\r\n");
    start(url(), target());
    ASSERT_TRUE(waitForOutcome());
    expectFile(target(), data);
    const QList<QByteArray> commands = server.commands(0);
    EXPECT_EQ(commands.mid(3),
              (QList<QByteArray>{"TYPE I\r\n", "REST 0\r\n", "RETR pub/file.bin\r\n"}));
}

// The data connection and the control connection race: the data, and even its
// end, may come before the 150 reply, and 226 before the end of the data. What
// comes early waits in a bounded buffer. Passive data goes to the server the
// control connection reached, whatever address the 227 reply names.
TEST_F(FtpDialogueTest, DataAndRepliesInEitherOrder) {
    Settings.UsePASV = true;
    constexpr qint64 kHeldAtMost = 256 * 1024;
    const auto replies = [](qint64 size, bool withSize) {
        return "150 Opening BINARY mode data connection" +
               (withSize ? " for file.bin (" + QByteArray::number(size) + " bytes)" : QByteArray()) +
               ".\r\n226 Transfer complete.\r\n";
    };
    // Each side holds back (running the loop) until the window has taken what the
    // other side sent first: the data and its end (or as much as is held), or the
    // replies.
    enum Order { DataFirst, RepliesFirst, EitherFirst };
    const struct {
        const char* name;
        qint64 size;
        bool withSize;
        Order order;
        QByteArray announcedHost;
    } cases[] = {
        {"data and its end before 150", 150000, true, DataFirst, "127,0,0,1"},
        {"the same without a size", 150000, false, DataFirst, "127,0,0,1"},
        {"226 before the data", 150000, false, RepliesFirst, "127,0,0,1"},
        {"more data before 150 than is held", 8 * 1024 * 1024, true, DataFirst, "127,0,0,1"},
        // Nobody listens on 127.0.0.2: only the control connection's peer serves.
        {"a 227 naming another host", 150000, true, EitherFirst, "127,0,0,2"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray data = patternBytes(c.size, 35);
        QTcpServer dataPeer;
        ASSERT_TRUE(dataPeer.listen(QHostAddress::LocalHost));
        bool dataSent = false;
        QObject::connect(&dataPeer, &QTcpServer::newConnection, [&] {
            QTcpSocket* socket = dataPeer.nextPendingConnection();
            if (c.order == RepliesFirst) {
                EXPECT_TRUE(waitFor([&] { return window().TransferLog.contains("226 "); }));
            }
            socket->write(data);
            socket->disconnectFromHost();
            dataSent = true;
        });
        const quint16 port = dataPeer.serverPort();
        server.onCommand("PASV", "227 Entering Passive Mode (" + c.announcedHost + "," +
                                     QByteArray::number(port / 256) + "," +
                                     QByteArray::number(port % 256) + ").\r\n");
        qint64 heldBefore150 = 0;
        server.onCommand("RETR", [&](const QByteArray&) {
            if (c.order == DataFirst) {
                EXPECT_TRUE(waitFor([&] {
                    return dataSent && (window().wsFTPData.state(0) == SocketSet::Closed ||
                                        heldBefore150 >= kHeldAtMost);
                }));
            }
            return Reply(replies(c.size, c.withSize));
        });
        const QString out = target(QStringLiteral("f%1.bin").arg(n++));
        frmDownload& dl = start(url(), out);
        QObject::connect(&dl.wsFTPData, &SocketSet::dataArrival, [&](int, qint64 waiting) {
            if (dl.FtpState != 150) heldBefore150 = std::max(heldBefore150, waiting);
        });
        ASSERT_TRUE(waitForOutcome(30000));
        expectFile(out, data);
        EXPECT_LE(heldBefore150, kHeldAtMost);
    }
}

// Active mode: whoever else finds the open port is turned away, and the port
// stays open for the server.
TEST_F(FtpDialogueTest, ActiveModeTurnsAwayOtherHosts) {
    const QByteArray data = patternBytes(60000, 37);
    QTcpSocket stranger;
    bool strangerTurnedAway = false;
    QObject::connect(&stranger, &QTcpSocket::connected, [&] { stranger.write("not the file"); });
    QObject::connect(&stranger, &QTcpSocket::disconnected, [&] { strangerTurnedAway = true; });
    QObject::connect(&stranger, &QTcpSocket::errorOccurred, [&] { strangerTurnedAway = true; });
    quint16 dataPort = 0;
    server.onCommand("RETR", [&](const QByteArray&) -> Reply {
        dataPort = static_cast<quint16>(window().DataPort);
        stranger.bind(QHostAddress(QStringLiteral("127.0.0.2")));
        stranger.connectToHost(QHostAddress::LocalHost, dataPort);
        return "150 Opening BINARY mode data connection for file.bin (60000 bytes).\r\n"
               "226 Transfer complete.\r\n";
    });
    start(url(), target());
    ASSERT_TRUE(waitFor([&] { return strangerTurnedAway; }));
    QTcpSocket serverData;
    QObject::connect(&serverData, &QTcpSocket::connected, [&] {
        serverData.write(data);
        serverData.disconnectFromHost();
    });
    serverData.connectToHost(QHostAddress::LocalHost, dataPort);
    ASSERT_TRUE(waitForOutcome());
    expectFile(target(), data);
}

// On an IPv6 control connection PORT and PASV cannot name the address: EPRT and
// EPSV do.
TEST_F(FtpDialogueTest, IPv6TakesTheExtendedCommands) {
    ScriptedFtpServer v6;
    if (!v6.start(QHostAddress::LocalHostIPv6)) GTEST_SKIP() << "no IPv6 loopback here";
    const QByteArray data = patternBytes(100000, 38);
    v6.addFile(QStringLiteral("pub/file.bin"), data);
    int n = 0;
    for (const bool passive : {true, false}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        Settings.UsePASV = passive;
        const QString out = target(QStringLiteral("v6-%1.bin").arg(n));
        window_ = std::make_unique<frmDownload>(&lstMain, &lstComplete);
        ParseUrlInto(QStringLiteral("ftp://localhost:%1/pub/file.bin").arg(v6.port()), *window_);
        window_->Host = QStringLiteral("::1");
        window_->ListItem = lstMain.Add(1);
        window_->SavePath = out;
        window_->StartDownload();
        ASSERT_TRUE(waitForOutcome());
        expectFile(out, data);
        const QByteArray dataCommand = v6.commands(n++).value(2);
        if (passive)
            EXPECT_EQ(dataCommand, "EPSV\r\n");
        else
            EXPECT_TRUE(dataCommand.startsWith("EPRT |2|::1|")) << dataCommand.toStdString();
    }
}

TEST_F(FtpDialogueTest, UserAndPasswordFromTheAddressOrTheLoginList) {
    server.requireLogin(QStringLiteral("karl"), QStringLiteral("s3cret"));
    const QByteArray data = publish(5000, 5);
    start(QStringLiteral("ftp://karl:s3cret@127.0.0.1:%1/pub/file.bin").arg(server.port()),
          target());
    ASSERT_TRUE(waitForOutcome());
    expectFile(target(), data);
    EXPECT_EQ(server.commands(0).mid(0, 2),
              (QList<QByteArray>{"USER karl\r\n", "PASS s3cret\r\n"}));

    SettingsLists::instance().Logins = {
        {QStringLiteral("127.0.0.1"), QStringLiteral("karl"), QStringLiteral("s3cret")}};
    start(url(), target(QStringLiteral("second.bin")));
    SettingsLists::instance().Logins.clear();
    ASSERT_TRUE(waitForOutcome());
    expectFile(target(QStringLiteral("second.bin")), data);
    EXPECT_EQ(server.commands(1).mid(0, 2),
              (QList<QByteArray>{"USER karl\r\n", "PASS s3cret\r\n"}));
}

TEST_F(FtpDialogueTest, RefusedLoginStopsTheDialogue) {
    server.requireLogin(QStringLiteral("karl"), QStringLiteral("s3cret"));
    publish(100, 6);
    frmDownload& dl = start(url(), target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(dl.outcome(), frmDownload::Outcome::Failed);
    // The language lookup trims the trailing blank of "User ".
    EXPECT_EQ(dl.lblStatus, QStringLiteral("Useranonymous can not log in."));
    EXPECT_EQ(dl.ListItem->SubItem(5), QStringLiteral(" can not log in."));
    EXPECT_FALSE(dl.tmrTimeOut.isActive());
    EXPECT_EQ(server.commands(0).size(), 2);
}

TEST_F(FtpDialogueTest, MissingFileWaitsToBeClosed) {
    frmDownload& dl = start(url(QStringLiteral("pub/none.bin")), target());
    QStringList statusLines;
    int beeps = 0;
    QObject::connect(&dl, &frmDownload::statusLine,
                     [&](const QString& text) { statusLines << text; });
    QObject::connect(&dl, &frmDownload::beep, [&] { ++beeps; });
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(dl.outcome(), frmDownload::Outcome::Failed);
    EXPECT_EQ(dl.lblStatus, QStringLiteral("File Not Found"));
    EXPECT_EQ(dl.ListItem->SubItem(5), QStringLiteral("File Not Found"));
    EXPECT_EQ(statusLines, QStringList{QStringLiteral("Error")});
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(dl.FtpState, 550);
    EXPECT_EQ(dl.cmdStop.Caption, QStringLiteral("&Close"));
    EXPECT_TRUE(dl.cmdStop.Enabled);
    EXPECT_FALSE(dl.tmrTimeOut.isActive());
    EXPECT_FALSE(dl.lblTimerVisible);
    bool unloaded = false;
    QObject::connect(&dl, &frmDownload::unloaded, [&] { unloaded = true; });
    dl.StopMe();
    EXPECT_TRUE(unloaded);
}

TEST_F(FtpDialogueTest, SecondPassiveReplyEndsWithTheNonPassiveAdvice) {
    Settings.UsePASV = true;
    publish(100, 7);
    server.onCommand("TYPE", "227 Entering Passive Mode (127,0,0,1,4,1).\r\n");
    frmDownload& dl = start(url(), target());
    ASSERT_TRUE(waitForOutcome());
    const QString advice =
        QStringLiteral("FTP Server could not build PASV Mode data connection!  Try Non-PASV mode!");
    EXPECT_EQ(dl.lblStatus, advice);
    const auto& calls = ScriptedDialogs::current().calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().text, advice);
    EXPECT_EQ(server.commands(0).last(), "TYPE I\r\n");
}

TEST_F(FtpDialogueTest, AddressesWithLineBreaksAreRefusedBeforeConnecting) {
    const QString port = QString::number(server.port());
    const QString addresses[] = {
        QStringLiteral("ftp://karl:pa\r\nDELE x@127.0.0.1:%1/pub/file.bin").arg(port),
        QStringLiteral("ftp://karl\nDELE x:pw@127.0.0.1:%1/pub/file.bin").arg(port),
        QStringLiteral("ftp://127.0.0.1\r\nDELE x:%1/pub/file.bin").arg(port),
    };
    for (const QString& address : addresses) {
        frmDownload& dl = start(address, target());
        EXPECT_EQ(dl.outcome(), frmDownload::Outcome::Failed) << address.toStdString();
        EXPECT_EQ(dl.lblStatus, QStringLiteral("Invalid address: it contains control characters."));
    }
    // A path the parser left alone is checked as well.
    window_ = std::make_unique<frmDownload>(&lstMain, &lstComplete);
    ParseUrlInto(url(), *window_);
    window_->FullPath = QStringLiteral("pub/file.bin\r\nDELE pub/file.bin");
    window_->SavePath = target();
    window_->StartDownload();
    EXPECT_EQ(window_->outcome(), frmDownload::Outcome::Failed);
    EXPECT_EQ(connectionsSoFar(server), 0);
}

TEST_F(FtpDialogueTest, AnAddressWithoutAFileNameFailsAtOnce) {
    for (const QString& folder : {QString(), QStringLiteral("pub/")}) {
        frmDownload& dl = start(url(folder), target());
        EXPECT_EQ(dl.outcome(), frmDownload::Outcome::Failed) << folder.toStdString();
        EXPECT_EQ(dl.lblStatus, QStringLiteral("Invalid File URL..."));
        EXPECT_FALSE(dl.tmrTimeOut.isActive());
    }
    EXPECT_EQ(connectionsSoFar(server), 0);
}

TEST_F(FtpDialogueTest, ServerThatNeverGreetsTimesOut) {
    Settings.Timeout = 3;
    Settings.Retry = false;
    server.setGreeting("");
    frmDownload& dl = start(url(), target());
    ASSERT_TRUE(waitFor([&] { return server.connectionCount() == 1; }));
    ASSERT_TRUE(dl.tmrTimeOut.isActive());
    tickTimeOutToTheEnd();
    EXPECT_EQ(dl.outcome(), frmDownload::Outcome::Failed);
    EXPECT_EQ(dl.lblStatus, QStringLiteral("Connection has timed out."));
}

TEST_F(FtpDialogueTest, UnlistedReplyIsIgnoredAndTheTimeOutRetries) {
    Settings.Timeout = 3;
    Settings.Retry = true;
    Settings.Retries = 0;
    publish(100, 8);
    server.queueReplies("USER", {"421 Too busy, come back later.\r\n"});
    frmDownload& dl = start(url(), target());
    ASSERT_TRUE(waitFor([&] { return dl.TransferLog.contains("421"); }));
    EXPECT_EQ(dl.FtpState, 220);
    EXPECT_EQ(server.commands(0), QList<QByteArray>{"USER anonymous\r\n"});
    tickTimeOutToTheEnd();
    EXPECT_EQ(dl.RetryCount, 1);
    ASSERT_TRUE(waitForOutcome());
    expectFile(target(), server.files().value(QStringLiteral("/pub/file.bin")));
    EXPECT_EQ(server.connectionCount(), 2);
}

TEST_F(FtpDialogueTest, DataConnectionThatNeverComesTimesOut) {
    Settings.Timeout = 3;
    Settings.Retry = false;
    publish(100, 9);
    server.onCommand("RETR",
                     "150 Opening BINARY mode data connection for file.bin (100 bytes).\r\n");
    frmDownload& dl = start(url(), target());
    ASSERT_TRUE(waitFor([&] { return dl.FtpState == 150; }));
    EXPECT_TRUE(dl.tmrTimeOut.isActive());
    tickTimeOutToTheEnd();
    EXPECT_EQ(dl.outcome(), frmDownload::Outcome::Failed);
    EXPECT_EQ(dl.lblStatus, QStringLiteral("Connection has timed out."));
}

TEST_F(FtpDialogueTest, NoDataConnectionAndTheTimeOutRetries) {
    Settings.Timeout = 3;
    Settings.Retry = true;
    Settings.Retries = 0;
    const QByteArray data = publish(100, 10);
    server.queueReplies("RETR", {"425 Can't open data connection.\r\n"});
    frmDownload& dl = start(url(), target());
    ASSERT_TRUE(waitFor([&] { return dl.FtpState == 425; }));
    EXPECT_EQ(dl.lblStatus, QStringLiteral("Could Not Establish Data Connection"));
    EXPECT_EQ(dl.ListItem->SubItem(5), QStringLiteral("Could Not Establish Data Connection"));
    tickTimeOutToTheEnd();
    ASSERT_TRUE(waitForOutcome());
    expectFile(target(), data);
}

TEST_F(FtpDialogueTest, ServerThatKeepsClosingIsLeftToTheTimeOut) {
    server.setGreeting(Reply("421 Too many users.\r\n").thenDrop());
    frmDownload& dl = start(url(), target());
    ASSERT_TRUE(waitFor([&] {
        return dl.lblStatus == QStringLiteral("The server keeps closing the connection.");
    }));
    waitFor([] { return false; }, 200);
    EXPECT_EQ(server.connectionCount(), 6);
    EXPECT_TRUE(dl.tmrTimeOut.isActive());
}

}  // namespace

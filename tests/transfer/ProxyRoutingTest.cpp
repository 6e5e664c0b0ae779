// Downloads through the HTTP proxy of the settings: the bytes a proxy gets, and a
// real tinyproxy whose log shows that http, https (CONNECT) and ftp went through it.
#include "TlsDownloadFixture.h"
#include "common/QStringPrinter.h"
#include "support/HttpFileResponder.h"
#include "support/NginxServer.h"
#include "support/ScriptedHttpServer.h"
#include "support/TinyproxyServer.h"

namespace {

using Reply = ScriptedHttpServer::Reply;

class ProxyRoutingTest : public TlsDownloadFixture {
protected:
    void useProxy(quint16 port, const char* user = nullptr, const char* password = nullptr) {
        Settings.UseProxy = true;
        Settings.ProxyServer = QStringLiteral("127.0.0.1");
        Settings.ProxyPort = port;
        Settings.LoginProxy = user != nullptr;
        Settings.UserID = QString::fromLatin1(user);
        Settings.UsePass = password != nullptr;
        Settings.UserPass = QString::fromLatin1(password);
    }
};

// The proxy is a scripted server here, so the exact bytes can be read: plain
// requests name the whole address and carry the login, the probe too; a secure
// address asks for a tunnel, and a proxy that wants a login ends the download.
TEST_F(ProxyRoutingTest, WhatTheProxyReceives) {
    const QByteArray data = patternBytes(300, 70);
    ScriptedHttpServer proxy;
    proxy.setHandler(HttpFileResponder(data));
    useProxy(proxy.port(), "anna", "secret");
    start(QStringLiteral("http://origin.example:8080/dir/a b.zip"), target());
    ASSERT_TRUE(waitForOutcome());
    expectFile(target(), data);
    ASSERT_EQ(proxy.requests().size(), 2);
    EXPECT_EQ(proxy.requests()[0].raw,
              QByteArray("GET http://origin.example:8080/dir/a%20b.zip HTTP/1.1\r\n"
                         "Host: origin.example\r\n"
                         "Range: bytes=-\r\n"
                         "User-Agent: Zu\r\n"
                         "Referer: origin.example\r\n"
                         "Accept: *.*, */*\r\n"
                         "Proxy-Authorization: Basic YW5uYTpzZWNyZXQ=\r\n"
                         "\r\n"));
    EXPECT_EQ(proxy.requests()[1].raw,
              QByteArray("GET http://origin.example:8080/dir/a%20b.zip HTTP/1.1\r\n"
                         "Host: origin.example\r\n"
                         "Range: bytes=0-299\r\n"
                         "User-Agent: Ostel Segment 0\r\n"
                         "Accept:  */*\r\n"
                         "Proxy-Authorization: Basic YW5uYTpzZWNyZXQ=\r\n"
                         "\r\n"));

    // ftp:// through the proxy: the login goes in the address, an anonymous one not at all.
    Settings.UseFTPProxy = true;
    const struct {
        QString address;
        QByteArray target;
    } ftpCases[] = {
        {QStringLiteral("ftp://files.example/pub/f.zip"), "ftp://files.example/pub/f.zip"},
        {QStringLiteral("ftp://bo%40b:p w@files.example:2121/f.zip"),
         "ftp://bo%2540b:p%20w@files.example:2121/f.zip"},
    };
    for (const auto& c : ftpCases) {
        SCOPED_TRACE(c.address.toStdString());
        const qsizetype before = proxy.requests().size();
        frmDownload& dl = start(c.address, target());
        ASSERT_TRUE(waitForOutcome());
        expectFile(target(), data);
        EXPECT_TRUE(dl.IsHTTP);
        ASSERT_EQ(proxy.requests().size(), before + 2);
        EXPECT_EQ(proxy.requests()[before].target, c.target);
        EXPECT_EQ(proxy.requests()[before + 1].target, c.target);
    }

    const qsizetype before = proxy.requests().size();
    proxy.setHandler([](const ScriptedHttpServer::Request&) {
        return Reply::withLength("HTTP/1.1 407 Proxy Authentication Required", {},
                                 {"Proxy-Authenticate: Basic realm=\"proxy\""});
    });
    frmDownload& secure = start(QStringLiteral("https://origin.example/f.zip"), target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(secure.outcome(), frmDownload::Outcome::Failed);
    EXPECT_EQ(secure.lblStatus, QStringLiteral("HTTP 407 - Proxy Authentication Required"));
    ASSERT_EQ(proxy.requests().size(), before + 1);
    EXPECT_EQ(proxy.requests()[before].raw,
              QByteArray("CONNECT origin.example:443 HTTP/1.1\r\n"
                         "Host: origin.example:443\r\n"
                         "Proxy-Authorization: Basic YW5uYTpzZWNyZXQ=\r\n"
                         "\r\n"));
}

// Without a proxy server named, "UseProxy" only adds the login header, as it
// always did: the request goes to the server itself.
TEST_F(ProxyRoutingTest, NoProxyServerMeansTheServerItself) {
    const QByteArray data = patternBytes(100, 71);
    ScriptedHttpServer server;
    server.setHandler(HttpFileResponder(data));
    useProxy(0, "anna");
    Settings.ProxyServer = QStringLiteral("  ");
    start(server.url(QStringLiteral("f")), target());
    ASSERT_TRUE(waitForOutcome());
    expectFile(target(), data);
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].target, QByteArray("/f"));
    EXPECT_EQ(server.requests()[1].header("Proxy-Authorization"), QByteArray("Basic YW5uYTo="));
}

TEST_F(ProxyRoutingTest, HttpHttpsAndFtpGoThroughTinyproxy) {
    const QByteArray data = publish(QStringLiteral("f.bin"), 3 * 1024 * 1024 + 11, 72);
    NginxServer plain({.documentRoot = docs_.path()});
    ASSERT_TRUE(plain.start()) << plain.errorString().toStdString();
    NginxServer secure({.documentRoot = docs_.path(),
                        .certificate = certificates_->server().certificate,
                        .certificateKey = certificates_->server().key});
    ASSERT_TRUE(secure.start()) << secure.errorString().toStdString();
    TinyproxyServer proxy;
    ASSERT_TRUE(proxy.start()) << proxy.errorString().toStdString();
    useProxy(proxy.port());
    Settings.Segment = 1;
    Settings.SegmentSize1 = 1000;

    ScriptedDialogs::current().answerMessage(Dialogs::Answer::Yes);
    frmDownload& http = start(plain.url(QStringLiteral("f.bin")), target());
    ASSERT_TRUE(waitForOutcome(60000));
    expectFile(target(), data);
    EXPECT_EQ(http.SegCount, 2);
    ScriptedDialogs::current().answerMessage(Dialogs::Answer::Yes);
    frmDownload& https = start(secure.url(QStringLiteral("f.bin")), target());
    ASSERT_TRUE(waitForOutcome(60000));
    expectFile(target(), data);
    EXPECT_EQ(https.SegCount, 2);

    // tinyproxy takes ftp:// addresses only for a proxy behind it, which answers here.
    ScriptedHttpServer ftpGateway;
    ftpGateway.setHandler(HttpFileResponder(data));
    TinyproxyServer ftpProxy({.upstream = QStringLiteral("127.0.0.1:%1").arg(ftpGateway.port())});
    ASSERT_TRUE(ftpProxy.start()) << ftpProxy.errorString().toStdString();
    useProxy(ftpProxy.port());
    Settings.UseFTPProxy = true;
    Settings.Segment = 0;
    start(QStringLiteral("ftp://127.0.0.1:2121/pub/f.bin"), target());
    ASSERT_TRUE(waitForOutcome(60000));
    expectFile(target(), data);

    const QString httpLine = QStringLiteral("GET http://127.0.0.1:%1/f.bin HTTP/1.1").arg(plain.port());
    const QString connectLine = QStringLiteral("CONNECT 127.0.0.1:%1 HTTP/1.1").arg(secure.port());
    const QStringList lines = proxy.requestLines();
    // Each: the probe that nginx refuses ("bytes=-"), the probe from byte 0, two segments.
    EXPECT_EQ(lines.count(httpLine), 4) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.count(connectLine), 4) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.size(), 8) << lines.join(u'\n').toStdString();
    EXPECT_EQ(ftpProxy.requestLines(),
              QStringList(2, QStringLiteral("GET ftp://127.0.0.1:2121/pub/f.bin HTTP/1.1")));
    EXPECT_EQ(ftpGateway.requests().size(), 2);
}

TEST_F(ProxyRoutingTest, TinyproxyWithALogin) {
    const QByteArray data = publish(QStringLiteral("f.bin"), 20000, 73);
    NginxServer plain({.documentRoot = docs_.path()});
    ASSERT_TRUE(plain.start()) << plain.errorString().toStdString();
    NginxServer secure({.documentRoot = docs_.path(),
                        .certificate = certificates_->server().certificate,
                        .certificateKey = certificates_->server().key});
    ASSERT_TRUE(secure.start()) << secure.errorString().toStdString();
    TinyproxyServer proxy({.basicAuth = QStringLiteral("anna secret")});
    ASSERT_TRUE(proxy.start()) << proxy.errorString().toStdString();

    for (const NginxServer* server : {&plain, &secure}) {
        SCOPED_TRACE(server->url(QString()).toStdString());
        // No login at all, and a wrong one (which tinyproxy answers with 401).
        const struct {
            const char* user;
            const char* status;
        } refusals[] = {
            {nullptr, "HTTP 407 - Proxy Authentication Required"},
            {"anna", "HTTP 401.x-You are not authorized to view this page"},
        };
        for (const auto& refusal : refusals) {
            useProxy(proxy.port(), refusal.user);
            frmDownload& refused = start(server->url(QStringLiteral("f.bin")), target());
            ASSERT_TRUE(waitForOutcome(30000));
            EXPECT_EQ(refused.outcome(), frmDownload::Outcome::Failed);
            EXPECT_EQ(refused.lblStatus, QLatin1String(refusal.status));
        }

        useProxy(proxy.port(), "anna", "secret");
        start(server->url(QStringLiteral("f.bin")), target());
        ASSERT_TRUE(waitForOutcome(30000));
        expectFile(target(), data);
    }
}

}  // namespace

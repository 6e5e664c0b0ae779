// The bytes the download window puts on the wire.
#include "DownloadFixture.h"
#include "support/HttpFileResponder.h"
#include "support/ScriptedHttpServer.h"

namespace {

class HttpRequestTest : public DownloadFixture {};

TEST_F(HttpRequestTest, ProbeAndSegmentRequestsAreExact) {
    const QByteArray data = patternBytes(1000, 1);
    ScriptedHttpServer server;
    server.setHandler(HttpFileResponder(data));
    start(server.url(QStringLiteral("dir/a b.zip")), target());
    ASSERT_TRUE(waitForOutcome());
    expectFile(target(), data);
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].raw,
              QByteArray("GET /dir/a%20b.zip HTTP/1.1\r\n"
                         "Host: 127.0.0.1\r\n"
                         "Range: bytes=-\r\n"
                         "User-Agent: Zu\r\n"
                         "Referer: 127.0.0.1\r\n"
                         "Accept: *.*, */*\r\n"
                         "\r\n"));
    EXPECT_EQ(server.requests()[1].raw,
              QByteArray("GET /dir/a%20b.zip HTTP/1.1\r\n"
                         "Host: 127.0.0.1\r\n"
                         "Range: bytes=0-999\r\n"
                         "User-Agent: Ostel Segment 0\r\n"
                         "Accept:  */*\r\n"
                         "\r\n"));
}

TEST_F(HttpRequestTest, ProxyLoginHeader) {
    struct Case {
        const char* user;
        const char* password;
        bool usePass;
        const char* header;  // null: no header expected
        bool useProxy = true;
        bool loginProxy = true;
    };
    const Case cases[] = {
        {"Aladdin", "open sesame", true, "Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
        {"Aladdin", "open sesame", false, "Proxy-Authorization: Basic QWxhZGRpbjo="},
        {"a", "x", false, "Proxy-Authorization: Basic YTo="},
        {"ab", "x", false, "Proxy-Authorization: Basic YWI6"},
        {"abc", "", true, "Proxy-Authorization: Basic YWJjOg=="},
        {"user", "pw", true, nullptr, true, false},
        {"user", "pw", true, nullptr, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user + std::string(c.usePass ? " with password" : " without password"));
        Settings.UseProxy = c.useProxy;
        Settings.LoginProxy = c.loginProxy;
        Settings.UsePass = c.usePass;
        Settings.UserID = QString::fromLatin1(c.user);
        Settings.UserPass = QString::fromLatin1(c.password);
        const QByteArray data = patternBytes(64, 2);
        ScriptedHttpServer server;
        server.setHandler(HttpFileResponder(data));
        start(server.url(QStringLiteral("f")), target());
        ASSERT_TRUE(waitForOutcome());
        expectFile(target(), data);
        ASSERT_EQ(server.requests().size(), 2);
        const QByteArray segment = server.requests()[1].raw;
        if (c.header) {
            EXPECT_TRUE(segment.endsWith("Accept:  */*\r\n" + QByteArray(c.header) + "\r\n\r\n"))
                << segment.constData();
        } else {
            EXPECT_FALSE(segment.contains("Proxy-Authorization")) << segment.constData();
        }
        // The probe never carries the login.
        EXPECT_FALSE(server.requests()[0].raw.contains("Proxy-Authorization"));
    }
}

TEST_F(HttpRequestTest, Base64MatchesTheStandardAlphabet) {
    frmDownload dl(nullptr, nullptr);
    dl.initBase64();
    const std::pair<QByteArray, QString> cases[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},
        {"foo", "Zm9v"},    {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {"\xff\xfe\xfd", "//79"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(dl.Encode2Base64(in), out) << in.constData();
}

}  // namespace

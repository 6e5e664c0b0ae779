#include "CoreFixture.h"

#include "core/SettingsLists.h"
#include "core/UrlParser.h"

#include <gtest/gtest.h>

namespace {

struct Parsed {
    const char* address;
    bool isHttp;
    const char* host;
    int port;
    const char* user;
    const char* password;  // nullptr: the anonymous password
    const char* fullPath;
    const char* path;
};

void PrintTo(const Parsed& p, std::ostream* out) {
    *out << p.address;
}

class UrlParserTest : public CoreFixture, public ::testing::WithParamInterface<Parsed> {};

TEST_P(UrlParserTest, CutsTheAddressIntoItsParts) {
    const Parsed& p = GetParam();
    UrlParts parts;
    parts.Port = 4711;
    ParseUrlInto(QString::fromUtf8(p.address), parts);
    EXPECT_EQ(parts.IsHTTP, p.isHttp);
    EXPECT_EQ(parts.IsFTP, !p.isHttp);
    EXPECT_EQ(parts.IsHTTPS, QByteArray(p.address).toLower().contains("https://") &&
                                 !QByteArray(p.address).toLower().startsWith("http://"));
    EXPECT_EQ(parts.Host, QString::fromUtf8(p.host));
    EXPECT_EQ(parts.Port, p.port);
    EXPECT_EQ(parts.User, QString::fromUtf8(p.user));
    EXPECT_EQ(parts.Password, p.password ? QString::fromUtf8(p.password) : AnonymousFtpPassword);
    EXPECT_EQ(parts.FullPath, QString::fromUtf8(p.fullPath));
    EXPECT_EQ(parts.Path, QString::fromUtf8(p.path));
}

INSTANTIATE_TEST_SUITE_P(
    Http, UrlParserTest,
    ::testing::Values(
        Parsed{"http://server/dir/a b.zip", true, "server", 80, "", "", "/dir/a%20b.zip",
               "dir/a%20b.zip"},
        Parsed{"http://server:8080/f.zip", true, "server", 8080, "", "", "/f.zip", "f.zip"},
        Parsed{"HTTP://server/f.zip", true, "server", 80, "", "", "/f.zip", "f.zip"},
        Parsed{"http://server", true, "server", 80, "", "", "", ""},
        Parsed{"http://server/", true, "server", 80, "", "", "/", ""},
        Parsed{"http://server/a?x=1&y=2", true, "server", 80, "", "", "/a?x=1&y=2", "a?x=1&y=2"},
        Parsed{"http://server:65535/f", true, "server", 65535, "", "", "/f", "f"},
        // A port text that is not a port keeps the previous one.
        Parsed{"http://server:abc/f", true, "server", 4711, "", "", "/f", "f"},
        Parsed{"http://server:70000/f", true, "server", 4711, "", "", "/f", "f"},
        Parsed{"http://server:/f", true, "server", 4711, "", "", "/f", "f"},
        // Nothing that ends up in the request line may break it.
        Parsed{"http://server/a\r\nX: y", true, "server", 80, "", "", "/a%0D%0AX:%20y",
               "a%0D%0AX:%20y"},
        Parsed{"res://C:\\WINDOWS\\System32\\shdoclc.dll/navcancl.htm#http://server/dir/f.zip",
               true, "server", 80, "", "", "/dir/f.zip", "dir/f.zip"},
        Parsed{"C:\\Temp\\http://server/f.zip", true, "server", 80, "", "", "/f.zip", "f.zip"},
        Parsed{"C:\\http://server/f.zip", true, "server", 80, "", "", "/f.zip", "f.zip"}));

// Secure HTTP is HTTP with TLS: the same parts, port 443 unless another is named.
INSTANTIATE_TEST_SUITE_P(
    Https, UrlParserTest,
    ::testing::Values(
        Parsed{"https://server/dir/a b.zip", true, "server", 443, "", "", "/dir/a%20b.zip",
               "dir/a%20b.zip"},
        Parsed{"HTTPS://server:8443/f.zip", true, "server", 8443, "", "", "/f.zip", "f.zip"},
        Parsed{"https://server", true, "server", 443, "", "", "", ""},
        Parsed{"https://server/get?from=http://mirror/f.zip", true, "server", 443, "", "",
               "/get?from=http://mirror/f.zip", "get?from=http://mirror/f.zip"},
        Parsed{"res://x.dll/e.htm#https://server/g.zip", true, "server", 443, "", "", "/g.zip",
               "g.zip"}));

INSTANTIATE_TEST_SUITE_P(
    Ftp, UrlParserTest,
    ::testing::Values(
        Parsed{"ftp://server/pub/f.zip", false, "server", 21, "anonymous", nullptr, "pub/f.zip",
               "ub/f.zip"},
        Parsed{"ftp://anna:se cret@server:2121/pub/f.zip", false, "server", 2121, "anna", "se cret",
               "pub/f.zip", "ub/f.zip"},
        Parsed{"ftp://server/dir/my file.txt", false, "server", 21, "anonymous", nullptr,
               "dir/my%20file.txt", "ir/my%20file.txt"},
        Parsed{"ftp://server", false, "server", 21, "anonymous", nullptr, "", ""},
        // "@" without ":" names no user and no password.
        Parsed{"ftp://anna@server/f", false, "server", 21, "", "", "f", ""},
        Parsed{"res://x.dll/err.htm#ftp://u:p@server/f", false, "server", 21, "u", "p", "f", ""},
        // The first character goes whole, even when UTF-16 needs two units for it.
        Parsed{"ftp://server/\U0001F600.zip", false, "server", 21, "anonymous", nullptr,
               "\U0001F600.zip", ".zip"}));

class UrlLoginTest : public CoreFixture {
protected:
    static void addLogin(const char* server, const char* user, const char* password) {
        SettingsLists::instance().Logins.push_back(
            {QLatin1String(server), QLatin1String(user), QLatin1String(password)});
    }
};

TEST_F(UrlLoginTest, AMatchingLoginRowWinsForEitherKind) {
    addLogin("server", "rowuser", "rowpass");
    UrlParts ftp;
    ParseUrlInto(QStringLiteral("ftp://anna:secret@server:2121/pub/f.zip"), ftp);
    EXPECT_EQ(ftp.User, QStringLiteral("rowuser"));
    EXPECT_EQ(ftp.Password, QStringLiteral("rowpass"));
    EXPECT_EQ(ftp.Port, 2121);

    UrlParts http;
    ParseUrlInto(QStringLiteral("http://server/f.zip"), http);
    EXPECT_EQ(http.User, QStringLiteral("rowuser"));
    EXPECT_EQ(http.Password, QStringLiteral("rowpass"));
}

TEST_F(UrlLoginTest, RowsMatchTheHostExactlyAndTheFirstOneCounts) {
    addLogin("Server", "upper", "x");
    addLogin("server ", "blank", "x");
    addLogin("server", "first", "1");
    addLogin("server", "second", "2");
    EXPECT_EQ(FindLogin(QStringLiteral("server")).User, QStringLiteral("first"));
    EXPECT_EQ(FindLogin(QStringLiteral("SERVER")).User, QString());
    EXPECT_EQ(FindLogin(QStringLiteral("other")).Password, QString());

    UrlParts parts;
    ParseUrlInto(QStringLiteral("ftp://SERVER/f"), parts);
    EXPECT_EQ(parts.User, QStringLiteral("anonymous"));
}

TEST_F(UrlLoginTest, ARowWithNeitherUserNorPasswordChangesNothing) {
    addLogin("server", "", "");
    UrlParts parts;
    ParseUrlInto(QStringLiteral("ftp://anna:pw@server/f"), parts);
    EXPECT_EQ(parts.User, QStringLiteral("anna"));
    EXPECT_EQ(parts.Password, QStringLiteral("pw"));
}

TEST_F(UrlLoginTest, FieldsOfAnEarlierAddressDoNotLinger) {
    UrlParts parts;
    ParseUrlInto(QStringLiteral("https://old:8443/dir/f"), parts);
    EXPECT_TRUE(parts.IsHTTPS);
    ParseUrlInto(QStringLiteral("ftp://anna:pw@old:2121/dir/f"), parts);
    EXPECT_FALSE(parts.IsHTTPS);
    ParseUrlInto(QStringLiteral("http://new"), parts);
    EXPECT_TRUE(parts.IsHTTP);
    EXPECT_FALSE(parts.IsHTTPS);
    EXPECT_FALSE(parts.IsFTP);
    EXPECT_EQ(parts.Host, QStringLiteral("new"));
    EXPECT_EQ(parts.Port, 80);
    EXPECT_EQ(parts.User, QString());
    EXPECT_EQ(parts.Password, QString());
    EXPECT_EQ(parts.FullPath, QString());
}

struct NamePair {
    const char* address;
    const char* fileName;
    const char* serverName;
};

class UrlNamesTest : public CoreFixture, public ::testing::WithParamInterface<NamePair> {};

TEST_P(UrlNamesTest, FileAndServerNamesAsWritten) {
    EXPECT_EQ(GetFileName(QString::fromUtf8(GetParam().address)),
              QString::fromUtf8(GetParam().fileName));
    EXPECT_EQ(GetServerName(QString::fromUtf8(GetParam().address)),
              QString::fromUtf8(GetParam().serverName));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlNamesTest,
    ::testing::Values(NamePair{"http://server/dir/a b.zip", "a b.zip", "server"},
                      NamePair{"http://server:8080/f.zip", "f.zip", "server:8080"},
                      NamePair{"http://server", "", "server"},
                      NamePair{"http://server/dir/", "", "server"},
                      NamePair{"ftp://u:p@server:2121/pub/f.zip", "f.zip", "server:2121"},
                      NamePair{"ftp://server/f.zip", "f.zip", "server"},
                      NamePair{"res://x.dll/e.htm#http://server/g.zip", "g.zip", "server"},
                      NamePair{"https://server:8443/dir/a.zip", "a.zip", "server:8443"},
                      NamePair{"HTTPS://server/a.zip", "a.zip", "server"},
                      NamePair{"", "", ""}));

TEST(DownloadSchemeTest, OnlyTheSchemesLumetFetches) {
    const std::pair<const char*, int> cases[] = {
        {"http://server/f", 7}, {"HTTPS://server/f", 8}, {"ftp://server/f", 6},
        {"Ftp://server/f", 6},  {"https:/server/f", 0},  {"gopher://server/f", 0},
        {" http://server/f", 0}, {"file:///f", 0},       {"", 0},
    };
    for (const auto& [address, length] : cases)
        EXPECT_EQ(DownloadSchemeLength(QString::fromLatin1(address)), length) << address;
}

}  // namespace

// The karvo executable's commands, exit codes and output, against the scripted
// server in this process.
#include "KarvoProcess.h"
#include "ScriptedComponentFixture.h"

namespace {

TEST(KarvoCommandLineTest, UsageErrorsEndWithTwo) {
    const QList<QStringList> rows = {
        {QStringLiteral("--bogus")},
        {QStringLiteral("--list")},
        {QStringLiteral("--list"), QStringLiteral("http://127.0.0.1/")},
        {QStringLiteral("--list"), QStringLiteral("ftp://127.0.0.1:70000/")},
        {QStringLiteral("--get"), QStringLiteral("ftp://127.0.0.1/a")},
        {QStringLiteral("--list"), QStringLiteral("ftp://h/"), QStringLiteral("--get"), QStringLiteral("ftp://h/a"),
         QStringLiteral("b")},
        {QStringLiteral("--socks5"), QStringLiteral("noport"), QStringLiteral("--list"), QStringLiteral("ftp://h/")},
    };
    for (const QStringList& arguments : rows) {
        const KarvoRun run = runKarvo(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("usage: karvo --list URL")) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

class KarvoCommandLineScripted : public ScriptedComponentFixture {};

TEST_F(KarvoCommandLineScripted, ListPrintsOneLinePerEntryInTheServersOrder) {
    server.requireLogin(QStringLiteral("us er"), QStringLiteral("p@ss:w/rd"));
    server.setListing(QStringLiteral("/pub"),
                      "drwxr-xr-x 2 ftp ftp 4096 Mar 05 2021 zeta\r\n"
                      "-rw-r--r-- 1 ftp ftp 12345 Feb 01 2020 alpha file.txt\r\n"
                      "lrwxrwxrwx 1 ftp ftp 5 Jan 02 2019 link -> alpha file.txt\r\n"
                      "03-05-24  02:07PM       1234567 dos.exe\r\n"
                      "-rw-r--r-- 1 ftp ftp 1 Jan 01 2019 ../hostile\r\n");
    server.addFolder(QStringLiteral("pub"));
    const KarvoRun run = runKarvo(
        {QStringLiteral("--list"), QStringLiteral("ftp://us%20er:p%40ss%3Aw%2Frd@127.0.0.1:%1/pub").arg(server.port())});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QByteArray("d 0 2021-03-05T00:00 zeta\n"
                                  "- 12345 2020-02-01T00:00 alpha file.txt\n"
                                  "l 5 2019-01-02T00:00 link\n"
                                  "- 1234567 2024-03-05T14:07 dos.exe\n"));
    EXPECT_TRUE(run.err.contains("skipped ../hostile")) << run.err.toStdString();
    EXPECT_TRUE(server.commands(0).contains("PASS p@ss:w/rd\r\n"));
}

TEST_F(KarvoCommandLineScripted, FailuresEndWithOneAndTheServersReplyLine) {
    server.addFile(QStringLiteral("f.bin"), "data");
    const QString base = QStringLiteral("ftp://127.0.0.1:%1/").arg(server.port());
    server.onCommand("RETR", "550 Permission denied for this one.\r\n");
    KarvoRun run = runKarvo({QStringLiteral("--get"), base + QStringLiteral("f.bin"), localPath(QStringLiteral("f"))});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, QByteArray("karvo: 550 Permission denied for this one.\n"));
    EXPECT_FALSE(QFile::exists(localPath(QStringLiteral("f"))));
    EXPECT_TRUE(server.commands(0).startsWith({"USER anonymous\r\n"}));

    run = runKarvo({QStringLiteral("--put"), localPath(QStringLiteral("nothere")), base});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith("karvo: Cannot read ")) << run.err.toStdString();
}

}  // namespace

// The navigation decision of the browser helper without a browser: which addresses
// are handed to Lumet, and that the browser's navigation is cancelled only when
// Lumet took the address.
#include "browserhelper/CBrowserHelper.h"
#include "common/CRegister.h"
#include "common/QStringPrinter.h"
#include "core/modGlobalVariables.h"
#include "support/TempRoot.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using Result = HandOverSender::Result;

// A browser window that answers for the browser interface only.
class TestWindow : public IBrowserSite, public std::enable_shared_from_this<TestWindow> {
public:
    std::shared_ptr<IBrowserSite> QueryInterface(const QString& iid) override {
        return iid == IID_IWebBrowser2 ? shared_from_this() : nullptr;
    }
};

// A site that is no browser window.
class OtherSite : public IBrowserSite {
public:
    std::shared_ptr<IBrowserSite> QueryInterface(const QString&) override { return nullptr; }
};

void setLumetValue(const char* name, const char* value) {
    if (!value) return;
    ASSERT_TRUE(CRegister().REGSaveSetting(HKEY_LOCAL_MACHINE, kLumetKey, QLatin1String(name),
                                           QString::fromUtf8(value)));
}

struct DecisionRow {
    const char* name;
    const char* address;
    bool handedOver;  // the address reaches Lumet
    bool cancel;      // the browser does not navigate
    Result lumet = Result::Taken;
    const char* clickCapture = nullptr;  // null: the value is missing
    const char* monitorTypes = nullptr;
    const char* monitorServer = nullptr;
    bool post = false;
};

void PrintTo(const DecisionRow& row, std::ostream* out) {
    *out << row.name;
}

class DecisionTest : public ::testing::TestWithParam<DecisionRow> {};

TEST_P(DecisionTest, HandsOverAndCancelsAsTheSettingsSay) {
    const DecisionRow& row = GetParam();
    TempRoot root;
    setLumetValue("ClickCapture", row.clickCapture);
    setLumetValue("MonitorTypes", row.monitorTypes);
    setLumetValue("MonitorServer", row.monitorServer);

    QStringList handed;
    CBrowserHelper helper([&](const QString& address) {
        handed << address;
        return row.lumet;
    });
    auto window = std::make_shared<TestWindow>();
    helper.SetSite(window);
    const QString address = QString::fromUtf8(row.address);
    bool cancel = false;
    EXPECT_EQ(helper.BeforeNavigate2(window.get(), address, 0, QString(),
                                     row.post ? QVariant(QByteArray("q=1")) : QVariant(), QString(),
                                     cancel),
              S_OK);
    EXPECT_EQ(cancel, row.cancel);
    EXPECT_EQ(handed, row.handedOver ? QStringList{address} : QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, DecisionTest,
    ::testing::Values(
        // What is taken.
        DecisionRow{"01_zip", "http://files.example.org/pub/a.zip", true, true},
        DecisionRow{"02_scheme_and_name_in_capitals", "HTTP://files.example.org/A.ZIP", true, true},
        DecisionRow{"03_ftp", "ftp://ftp.example.org/pub/a.tgz", true, true},
        DecisionRow{"04_r05_through_R0_pattern", "http://files.example.org/movie.r05", true, true},
        DecisionRow{"05_non_ascii_address_kept_whole", "http://example.org/Grüße/файл.zip", true,
                    true},
        DecisionRow{"06_own_type_list", "http://example.org/book.pdf", true, true, Result::Taken,
                    nullptr, ".PDF;"},
        // What is left to the browser before Lumet is asked.
        DecisionRow{"07_secure_scheme_never", "https://files.example.org/a.zip", false, false},
        DecisionRow{"08_query_string", "http://files.example.org/a.zip?session=1", false, false},
        DecisionRow{"09_no_extension", "http://files.example.org/download", false, false},
        DecisionRow{"10_type_not_monitored", "http://files.example.org/page.html", false, false},
        DecisionRow{"11_type_off_the_own_list", "http://example.org/a.zip", false, false,
                    Result::Taken, nullptr, ".PDF;"},
        DecisionRow{"12_scheme_alone", "http://", false, false},
        DecisionRow{"13_host_is_no_file_name", "http://a.zip", false, false},
        DecisionRow{"14_ignored_server", "http://deb.debian.org/debian/a.zip", false, false},
        DecisionRow{"15_ignored_by_star_pattern", "http://mirror.archive.ubuntu.com/a.zip", false,
                    false},
        DecisionRow{"16_ignored_server_with_port", "http://127.0.0.1:8080/a.zip", false, false,
                    Result::Taken, nullptr, nullptr, "127.0.0.1:8080"},
        DecisionRow{"17_other_port_not_ignored", "http://127.0.0.1:8081/a.zip", true, true,
                    Result::Taken, nullptr, nullptr, "127.0.0.1:8080"},
        // An ftp server is ignored by its host, never by the user name before "@".
        DecisionRow{"18_ftp_ignored_by_host", "ftp://user:secret@deb.debian.org/a.zip", false,
                    false},
        DecisionRow{"19_ftp_user_named_like_ignored_host",
                    "ftp://deb.debian.org:pw@files.example.org/a.zip", true, true},
        // "ClickCapture" as the settings dialog and its save store it.
        DecisionRow{"20_capture_off_as_0", "http://example.org/a.zip", false, false, Result::Taken,
                    "0"},
        DecisionRow{"21_capture_off_as_False", "http://example.org/a.zip", false, false,
                    Result::Taken, "False"},
        DecisionRow{"22_capture_on_as_True", "http://example.org/a.zip", true, true, Result::Taken,
                    "True"},
        DecisionRow{"23_capture_value_unreadable", "http://example.org/a.zip", false, false,
                    Result::Taken, "maybe"},
        // A form sent with the navigation would be lost.
        DecisionRow{"24_form_post", "http://example.org/a.zip", false, false, Result::Taken,
                    nullptr, nullptr, nullptr, true},
        // The browser keeps its download unless Lumet took it.
        DecisionRow{"25_lumet_not_running", "http://example.org/a.zip", true, false,
                    Result::NotRunning},
        DecisionRow{"26_lumet_refused_or_silent", "http://example.org/a.zip", true, false,
                    Result::NotTaken}),
    [](const ::testing::TestParamInfo<DecisionRow>& info) { return std::string(info.param.name); });

TEST(CBrowserHelperTest, SiteIsKeptAskedAndReleased) {
    TempRoot root;
    CBrowserHelper helper([](const QString&) { return Result::Taken; });
    std::shared_ptr<IBrowserSite> got = std::make_shared<OtherSite>();
    EXPECT_EQ(helper.GetSite(IID_IWebBrowser2, got), S_OK);
    EXPECT_EQ(got, nullptr);

    auto window = std::make_shared<TestWindow>();
    EXPECT_EQ(helper.SetSite(window), S_OK);
    EXPECT_EQ(helper.GetSite(IID_IWebBrowser2, got), S_OK);
    EXPECT_EQ(got, window);
    EXPECT_EQ(helper.GetSite(QStringLiteral("IOleCommandTarget"), got), E_NOINTERFACE);
    EXPECT_EQ(got, nullptr);

    // Detached, the helper decides nothing any more.
    EXPECT_EQ(helper.SetSite(nullptr), S_OK);
    EXPECT_EQ(helper.GetSite(IID_IWebBrowser2, got), S_OK);
    EXPECT_EQ(got, nullptr);
    bool cancel = false;
    helper.BeforeNavigate2(nullptr, QStringLiteral("http://example.org/a.zip"), 0, {}, {}, {},
                           cancel);
    EXPECT_FALSE(cancel);

    EXPECT_EQ(helper.SetSite(std::make_shared<OtherSite>()), E_NOINTERFACE);
}

TEST(CBrowserHelperTest, ClickCaptureIsReadOncePerWindow) {
    TempRoot root;
    const auto taken = [](const QString&) { return Result::Taken; };
    const QString address = QStringLiteral("http://example.org/a.zip");
    setLumetValue("ClickCapture", "1");
    CBrowserHelper early(taken);
    early.SetSite(std::make_shared<TestWindow>());
    setLumetValue("ClickCapture", "0");
    CBrowserHelper late(taken);
    late.SetSite(std::make_shared<TestWindow>());

    bool cancel = false;
    early.BeforeNavigate2(nullptr, address, 0, {}, {}, {}, cancel);
    EXPECT_TRUE(cancel);
    cancel = false;
    late.BeforeNavigate2(nullptr, address, 0, {}, {}, {}, cancel);
    EXPECT_FALSE(cancel);

    // An unreadable value is a failed attach: that window captures nothing.
    setLumetValue("ClickCapture", "sometimes");
    CBrowserHelper garbled(taken);
    EXPECT_EQ(garbled.SetSite(std::make_shared<TestWindow>()), E_FAIL);
    EXPECT_TRUE(garbled.captureOff());
}

TEST(CBrowserHelperTest, ListsAreReadAnewForEveryNavigation) {
    TempRoot root;
    CBrowserHelper helper([](const QString&) { return Result::Taken; });
    helper.SetSite(std::make_shared<TestWindow>());
    const QString address = QStringLiteral("http://example.org/a.zip");
    EXPECT_TRUE(helper.IsExtPermitted(address));
    EXPECT_TRUE(helper.IsServerPermitted(address));
    setLumetValue("MonitorTypes", ".EXE;");
    setLumetValue("MonitorServer", "*example.org");
    EXPECT_FALSE(helper.IsExtPermitted(address));
    EXPECT_FALSE(helper.IsServerPermitted(address));
}

TEST(CBrowserHelperTest, AFailingHandOverIsAFailureAndLeavesCancelAsItWas) {
    TempRoot root;
    CBrowserHelper helper(
        [](const QString&) -> Result { throw std::runtime_error("hand-over broke"); });
    helper.SetSite(std::make_shared<TestWindow>());
    bool cancel = false;
    EXPECT_EQ(helper.BeforeNavigate2(nullptr, QStringLiteral("http://example.org/a.zip"), 0, {}, {},
                                     {}, cancel),
              E_FAIL);
    EXPECT_FALSE(cancel);
}

}  // namespace

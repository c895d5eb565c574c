// The update check's request against a real HTTP server on 127.0.0.1: what
// counts as an answer, and every way a server can fail or misbehave.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "app/update_check.h"
#include "app/update_server.h"
#include "resultfile/result_fixture.h"

namespace plenova {
namespace {

using namespace std::chrono_literals;

QCoreApplication& Application() {
    static int argc = 1;
    static char name[] = "update_check_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs one check to its end (or 20 s).
TUpdateCheckResult Check(const std::string& address, TUpdateCheckLimits limits = {}) {
    Application();
    TUpdateCheck check(nullptr, limits);
    TUpdateCheckResult result;
    result.error = "no result";
    QEventLoop loop;
    QObject::connect(&check, &TUpdateCheck::Finished, &loop, [&](const TUpdateCheckResult& r) {
        result = r;
        loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    check.Start(address, true);
    loop.exec();
    return result;
}

// A port nothing listens on: bound, then closed.
int RefusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

TEST(UpdateCheck, AnswersAndFailures) {
    testing::TempFolder dir;
    testing::TUpdateServer server(dir.File("requests"));
    ASSERT_TRUE(server.Started());
    auto address = [&](const std::string& answer) {
        return UpdateRequestAddress(server.Base(answer), "0.1.0", false);
    };
    struct Case {
        const char* answer;
        std::string error;         // the start of the error; empty: an answer came
        const char* version = "";  // VERSION of the answer
    };
    const Case cases[] = {
        {"newer", "", "9.0"},
        {"equal", "", "0.1.0"},
        {"markup", "", "<b>9</b>"},  // read as it is; OfferedUpdate refuses it
        {"redirect", "", "9.0"},
        {"error500", "HTTP 500 Internal Server Error"},
        {"missing", "HTTP 404 Not Found"},
        {"huge", "the answer is larger than 64 KiB"},
        {"loop", "Too many redirects"},
        {"tofile", "HTTP 302 Found"},  // not followed, so never taken
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const TUpdateCheckResult result = Check(address(c.answer));
        EXPECT_TRUE(result.interactive);
        if (c.error.empty()) {
            EXPECT_EQ(result.error, "");
            EXPECT_EQ(result.answer.version, c.version);
        } else {
            EXPECT_EQ(result.error.substr(0, c.error.size()), c.error) << result.error;
            EXPECT_EQ(result.answer.version, "");
        }
    }
    // The whole transfer has a deadline: a server that never answers, or
    // answers a byte a second, ends with it (here 2 s instead of 30).
    for (const char* slow : {"hang", "trickle"}) {
        SCOPED_TRACE(slow);
        const TUpdateCheckResult result = Check(address(slow), {.whole = 2000ms});
        EXPECT_EQ(result.error, "no answer within 2 seconds");
    }
    const TUpdateCheckResult refused = Check(
        UpdateRequestAddress("http://127.0.0.1:" + std::to_string(RefusedPort()), "0.1.0", true));
    EXPECT_NE(refused.error.find("refused"), std::string::npos) << refused.error;
    // The path and query asked: the version, no new-installation mark.
    const auto asked = server.Requests();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), "/newer/files/plenovaversion.php?ver=0.1.0");
}

// A server whose certificate nobody vouches for is no answer.
TEST(UpdateCheck, ATlsErrorIsAnError) {
    testing::TempFolder dir;
    const std::string certificate = dir.File("cert.pem"), key = dir.File("key.pem");
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
        "-keyout '" +
        key + "' -out '" + certificate + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << "openssl is needed";
    testing::TUpdateServer server(dir.File("requests"), certificate, key);
    ASSERT_TRUE(server.Started());
    const TUpdateCheckResult result =
        Check(UpdateRequestAddress(server.Base("newer"), "0.1.0", false));
    EXPECT_NE(result.error, "");
    EXPECT_EQ(result.answer.version, "");
}

}  // namespace
}  // namespace plenova

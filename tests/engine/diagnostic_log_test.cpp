/*
 * Checks the diagnostic log through real files: when the folder and file appear, the exact form of
 * a line, and how writers in several processes and threads share one file. Each test gets an empty
 * state folder through XDG_STATE_HOME, switches logging on, writes lines and reads the whole file
 * back. A failed write must reach the caller as an exception.
 */
#include "engine/diagnostic_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace plenova {
namespace {

namespace fs = std::filesystem;

class DiagnosticLog : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's folder.
        state = fs::temp_directory_path() / ("plenova-log-" + std::to_string(::getpid()));
        fs::remove_all(state);
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    }
    void TearDown() override {
        // The switch outlives a single test, so it is turned off here before the folder goes.
        EnableDiagnosticLog(false);
        ::unsetenv("XDG_STATE_HOME");
        fs::remove_all(state);
    }
    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path state;
};

TEST_F(DiagnosticLog, OffTouchesNothing) {
    EnableDiagnosticLog(false);
    WriteLogLine("Scanner Initialize");
    EXPECT_FALSE(fs::exists(state));
}

TEST_F(DiagnosticLog, FirstLineCreatesTheFolderAndLinesHaveTheFixedForm) {
    EnableDiagnosticLog(true);
    const std::string file = DiagnosticLogFilePath();
    EXPECT_TRUE(std::regex_match(
        file, std::regex(state.string() + "/Plenova3/DebugLogs/plenovalog[0-9]{14}\\.log")));
    EXPECT_FALSE(fs::exists(state));  // nothing until the first line
    WriteLogLine("Scanner Initialize");
    // UTF-16 text with a level of 3 gives L3; the line above passes no level and gives L0.
    WriteLogLine(u"Drive /dev/sdb1scan", 3);
    const std::string text = ReadAll(file);
    EXPECT_TRUE(std::regex_match(text, std::regex("[0-9]{8} [0-9]{6} L0 Scanner Initialize\r\n"
                                                  "[0-9]{8} [0-9]{6} L3 Drive /dev/sdb1scan\r\n")))
        << text;
}

TEST_F(DiagnosticLog, ProcessesStartedInTheSameSecondShareTheFile) {
    EnableDiagnosticLog(true);
    const std::string file = DiagnosticLogFilePath();
    for (int child = 0; child < 2; ++child) {
        const pid_t pid = ::fork();
        // The child inherits the enabled log through fork. It leaves by _exit so that it never
        // returns into the test and runs TearDown, which would delete the folder under the parent.
        if (pid == 0) {
            WriteLogLine("child " + std::to_string(child));
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string text = ReadAll(file);
    EXPECT_NE(text.find(" L0 child 0\r\n"), std::string::npos);
    EXPECT_NE(text.find(" L0 child 1\r\n"), std::string::npos);
}

TEST_F(DiagnosticLog, LinesFromManyThreadsStayWhole) {
    EnableDiagnosticLog(true);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                WriteLogLine("thread " + std::to_string(t) + " line " + std::to_string(i) +
                             std::string(200, 'x'));
        });
    for (auto& thread : threads)
        thread.join();
    std::istringstream lines(ReadAll(DiagnosticLogFilePath()));
    // getline takes the \n off but leaves the \r, so the pattern ends in one. Two lines mixed
    // together would break the run of exactly 200 x.
    const std::regex whole("[0-9]{8} [0-9]{6} L0 thread [0-3] line [0-9]+x{200}\r");
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        ASSERT_TRUE(std::regex_match(line, whole)) << line;
    EXPECT_EQ(count, 200);
}

TEST_F(DiagnosticLog, FailureIsRaisedToTheCaller) {
    fs::create_directories(state);
    // The temporary stream is closed at the end of this statement, so the blocking file is on disk
    // before the first write.
    std::ofstream(state / "Plenova3") << "a file where the folder should be";
    EnableDiagnosticLog(true);
    EXPECT_THROW(WriteLogLine("lost"), std::system_error);
    EXPECT_THROW(WriteLogLine("again"), std::system_error);  // the lock was released
}

}  // namespace
}  // namespace plenova

// The file manager asked over D-Bus, on a private session bus started by
// the test (dbus-daemon) with a stand-in FileManager1 that records each
// call: the URIs it receives hold every byte of the paths; without the
// service the call says so, and the window falls back to xdg-open.
#include "shell/file_manager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

#include "private_bus.h"

namespace plenova {
namespace {

class PrivateBus : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { bus = std::make_unique<testing::TPrivateBus>(); }
    static void TearDownTestSuite() { bus.reset(); }
    void SetUp() override {
        if (!bus->Running()) GTEST_SKIP() << "dbus-daemon did not start";
    }
    void TearDown() override {
        if (bus->Running()) bus->StopFileManager();
    }
    bool StartStandIn() { return bus->StartFileManager(STAND_IN_FILE_MANAGER); }
    std::string Call() { return bus->TakeCall(); }

    static inline std::unique_ptr<testing::TPrivateBus> bus;
};

TEST_F(PrivateBus, TheFileManagerGetsEveryByteOfThePaths) {
    ASSERT_TRUE(StartStandIn());
    const std::vector<std::string> paths = {std::string("/tmp/a b/x\xFF"), "/tmp/#1/100%",
                                            "/tmp/line\nbreak", "/tmp/-rf"};
    ASSERT_TRUE(CallFileManager(TFileManagerCall::ShowItems, paths));
    EXPECT_EQ(Call(),
              "ShowItems\nfile:///tmp/a%20b/x%FF\nfile:///tmp/%231/100%25\n"
              "file:///tmp/line%0Abreak\nfile:///tmp/-rf\n");
    ASSERT_TRUE(CallFileManager(TFileManagerCall::ShowFolders, {"/tmp/a b"}));
    EXPECT_EQ(Call(), "ShowFolders\nfile:///tmp/a%20b\n");
    ASSERT_TRUE(CallFileManager(TFileManagerCall::ShowItemProperties, {"/etc/passwd"}));
    EXPECT_EQ(Call(), "ShowItemProperties\nfile:///etc/passwd\n");
}

TEST_F(PrivateBus, WithoutAFileManagerTheCallFails) {
    EXPECT_FALSE(CallFileManager(TFileManagerCall::ShowItems, {"/tmp"}));
}

}  // namespace
}  // namespace plenova

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

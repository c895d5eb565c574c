// A window over small folders made for each test, with its own
// configuration folder, and the means to wait for what it does.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/configuration.h"
#include "gui/file_view_panel.h"
#include "gui/folder_tree_model.h"
#include "gui/folder_tree_panel.h"
#include "gui/main_window.h"
#include "gui/message_dialog.h"
#include "gui/status_strip.h"
#include "gui/treemap_panel.h"
#include "resultfile/result_fixture.h"

// Failures show texts, not their code units.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace plenova::testing {

// Files (path below root, size in bytes) and folders (a path ending in "/").
inline void MakeTree(const std::filesystem::path& root,
                     const std::vector<std::pair<std::string, size_t>>& entries) {
    std::filesystem::create_directories(root);
    for (const auto& [path, size] : entries) {
        const std::filesystem::path at = root / path;
        if (!path.empty() && path.back() == '/') {
            std::filesystem::create_directories(at);
            continue;
        }
        std::filesystem::create_directories(at.parent_path());
        std::ofstream(at, std::ios::binary) << std::string(size, 'x');
    }
}

// /data
//   sub/     deep/big.bin (1000 B) and a.txt b.txt c.txt d.dat (30 B): a group
//   few/     x1 x2 x3 (5 B each): listed directly
//   top.bin  (7 B)
inline void MakeDataTree(const std::filesystem::path& root) {
    MakeTree(root, {{"sub/deep/big.bin", 1000},
                    {"sub/a.txt", 30},
                    {"sub/b.txt", 30},
                    {"sub/c.txt", 30},
                    {"sub/d.dat", 30},
                    {"few/x1", 5},
                    {"few/x2", 5},
                    {"few/x3", 5},
                    {"top.bin", 7}});
}

// Message boxes answered one way while it lives, and what they said.
struct Messages {
    std::vector<std::string> shown;
    explicit Messages(QMessageBox::StandardButton answer = QMessageBox::Cancel) {
        SetMessageAnswerer([this, answer](const QString& text) {
            shown.push_back(text.toStdString());
            return answer;
        });
    }
    ~Messages() {
        SetMessageAnswerer([](const QString&) { return QMessageBox::Cancel; });
    }
};

// A big generated tree (make-tree: files over many folders).
inline std::string BigTree(const TempFolder& dir, int files) {
    const std::string root = dir.File("big");
    const std::string command =
        std::string(PLENOVA_MAKE_TREE) + " '" + root + "' " + std::to_string(files) + " 7";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return root;
}

// The tests run in a mount namespace of their own (root): they may mount.
extern bool gPrivateMounts;

inline bool WaitUntil(const std::function<bool()>& done, int milliseconds = 30000) {
    return QTest::qWaitFor(done, milliseconds);
}

// A dialog's child control by object name.
template <class Widget>
Widget& In(QWidget& dialog, const char* name) {
    auto* widget = dialog.findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return *widget;
}

// Chooses the item with this text in the next popup menu (none: the menu
// just closes); names, when given, receives the menu's object name.
inline void ChooseInNextMenu(const QString& text, QString* names = nullptr) {
    QTimer::singleShot(0, [text, names] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        if (names) *names = menu->objectName();
        for (QAction* action : menu->actions())
            if (action->text() == text) action->trigger();
        menu->close();
    });
}

// The entries of the next menu that opens (separators left out), each with
// its "commandNumber" (0 without one); the menu is then closed.
inline void ReadNextMenu(std::vector<std::pair<QString, int>>* entries) {
    QTimer::singleShot(0, [entries] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                entries->emplace_back(action->text(), action->property("commandNumber").toInt());
        menu->close();
    });
}

// Runs trigger; when a modal dialog of type Dialog opens, handle works it.
// Returns whether the dialog came. handle leaves it open only on purpose
// (the caller then closes it).
template <class Dialog>
bool WorkNextModal(QObject* owner, const std::function<void()>& trigger,
                   const std::function<void(Dialog&)>& handle) {
    bool handled = false;
    auto* poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll->deleteLater();
        handled = true;
        handle(*dialog);
    });
    poll->start(10);
    trigger();
    return handled;
}

class WindowFixture {
  public:
    WindowFixture() : configFolder(dir.File("config")) {
        std::filesystem::create_directories(configFolder);
    }
    ~WindowFixture() { Close(); }

    std::string ConfigPath() const { return configFolder + "/Plenova3.ini"; }

    // Opens the window as "plenova ARGS --configfolder=..." and shows it.
    TfrmPlenovaMain& Open(std::vector<std::string> args = {}) {
        Close();
        args.push_back("--configfolder=" + configFolder);
        config = std::make_unique<TConfiguration>(TConfiguration::Load({ConfigPath(), true, {}}));
        window = std::make_unique<TfrmPlenovaMain>(
            TWindowStart{TCommandLine(args), ConfigPath(), {}}, *config);
        window->show();
        return *window;
    }
    // Opens the window on targets and waits until their scan is loaded.
    TfrmPlenovaMain& OpenScanned(const std::vector<std::string>& targets) {
        TfrmPlenovaMain& w = Open(targets);
        EXPECT_TRUE(WaitForScan()) << w.StatusText().toStdString();
        return w;
    }
    bool WaitForScan() {
        return WaitUntil([&] {
            const QString status = window->StatusText();
            return (status.startsWith(QStringLiteral("Scan complete")) ||
                    status.startsWith(QStringLiteral("Scan cancelled"))) &&
                   !window->Document().Scanning();
        });
    }
    void Close() {
        if (!window) return;
        window->close();
        window.reset();
    }

    TFolderTreeModel& Model() { return window->TreePanel().Model(); }
    // The model index of the node with this full path.
    QModelIndex IndexOfPath(const std::u16string& path);
    // The texts of a row, in model column order.
    std::vector<std::string> Row(const QModelIndex& index);
    void Trigger(const char* action) { window->Action(action)->trigger(); }
    template <class Widget>
    Widget& Child(const char* name) {
        auto* widget = window->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return *widget;
    }

    TempFolder dir;
    std::string configFolder;
    std::unique_ptr<TConfiguration> config;
    std::unique_ptr<TfrmPlenovaMain> window;
};

// A window with the usual data tree (MakeDataTree) in dir/data.
struct DataTreeFixture : WindowFixture {
    std::string data = dir.File("data");
    DataTreeFixture() { MakeDataTree(data); }
};

}  // namespace plenova::testing

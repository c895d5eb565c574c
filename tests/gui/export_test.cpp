// Exports from the window: the Export dialog and its file, the file types
// and the clipboard outline.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <thread>

#include "gui/export_dialog.h"
#include "gui/file_dialogs.h"
#include "gui/folder_tree_view.h"
#include "gui/window_fixture.h"

namespace plenova {
namespace {

using testing::In;
using testing::Messages;
using testing::WaitUntil;

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The data lines of an export (the title line left out).
std::vector<std::string> DataLines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(path));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line))
        if (!line.empty()) lines.push_back(line);
    return lines;
}

struct ExportFixture : testing::DataTreeFixture {
    // Triggers Export and lets handle act on its dialog, which it must close.
    void Export(const std::function<void(TfrmExportOptions&)>& handle) {
        EXPECT_TRUE(testing::WorkNextModal<TfrmExportOptions>(
            window.get(), [this] { Trigger("actExport"); },
            [&](TfrmExportOptions& dialog) {
                handle(dialog);
                if (dialog.isVisible()) dialog.reject();  // a failed check
            }));
    }
    static void ClickOK(TfrmExportOptions& dialog) { In<QPushButton>(dialog, "btnOK").click(); }
    bool WaitForMessage(const Messages& messages, const std::string& text) {
        return WaitUntil([&] {
            return std::find(messages.shown.begin(), messages.shown.end(), text) !=
                   messages.shown.end();
        });
    }
    void SelectInTree(const std::string& path) {
        const QModelIndex index = IndexOfPath(std::u16string(path.begin(), path.end()));
        ASSERT_TRUE(index.isValid()) << path;
        window->TreePanel().View().selectionModel()->select(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
};

// The dialog at first: the proposed name in the documents folder, the
// default choices, nothing selected; neither files nor folders keeps it
// open with the warning; OK writes the file, creating its folder, and the
// choices, the extension and the folder are proposed next time.
TEST(Export, DialogDefaultsWarningAndTheStoredChoices) {
    ExportFixture f;
    f.OpenScanned({f.data});
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const std::string target = f.dir.File("out/new/result.tsv");
    Messages messages(QMessageBox::Ok);
    f.Export([&](TfrmExportOptions& d) {
        const QString name = In<QLineEdit>(d, "edFilename").text();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(documents) +
                                       QStringLiteral("/Plenova_\\d{14}\\.csv$"))
                        .match(name)
                        .hasMatch())
            << name.toStdString();
        EXPECT_TRUE(In<QRadioButton>(d, "rbTreeView").isChecked());
        EXPECT_FALSE(In<QRadioButton>(d, "rbFileView").isEnabled());
        auto& selectedOnly = In<QCheckBox>(d, "cbSelectedOnly");
        EXPECT_FALSE(selectedOnly.isChecked());
        EXPECT_FALSE(selectedOnly.isEnabled());
        EXPECT_TRUE(In<QLabel>(d, "lblSelection").text().isEmpty());
        const std::pair<const char*, bool> defaults[] = {
            {"cbExportFiles", true},         {"cbExportFolders", true},
            {"cbExportDriveSize", true},     {"cbExportDates", false},
            {"cbExportFolderSize", false},   {"cbSplitFileNames", false},
            {"cbPercentageofParent", false}, {"cbExportMFTNo", false}};
        for (const auto& [box, on] : defaults)
            EXPECT_EQ(In<QCheckBox>(d, box).isChecked(), on) << box;
        EXPECT_EQ(In<QSpinBox>(d, "seFolderDepth").value(), 0);

        In<QCheckBox>(d, "cbExportFiles").setChecked(false);
        In<QCheckBox>(d, "cbExportFolders").setChecked(false);
        ExportFixture::ClickOK(d);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0],
                  "Either one or both of \"Export Files\" and \"Export Folders\" must be "
                  "selected for the export to be valid.");
        EXPECT_TRUE(d.isVisible());
        In<QCheckBox>(d, "cbExportFiles").setChecked(true);
        In<QLineEdit>(d, "edFilename").setText(QString::fromStdString(target));
        ExportFixture::ClickOK(d);
        EXPECT_FALSE(d.isVisible());
    });
    ASSERT_TRUE(f.WaitForMessage(messages, "Export complete."));
    // Files only, tab-separated: the nine files.
    const auto lines = DataLines(target);
    EXPECT_EQ(lines.size(), 9u);
    for (const auto& line : lines)
        EXPECT_NE(line.find('\t'), std::string::npos) << line;

    f.Export([&](TfrmExportOptions& d) {
        const QString name = In<QLineEdit>(d, "edFilename").text();
        EXPECT_TRUE(name.startsWith(QString::fromStdString(f.dir.File("out/new/Plenova_"))))
            << name.toStdString();
        EXPECT_TRUE(name.endsWith(QStringLiteral(".tsv"))) << name.toStdString();
        EXPECT_TRUE(In<QCheckBox>(d, "cbExportFiles").isChecked());
        EXPECT_FALSE(In<QCheckBox>(d, "cbExportFolders").isChecked());
        d.reject();
    });
}

// An existing file is written over only after Yes, asked once; "Selected
// only" limits the rows to the selection, unticked the whole tree goes.
TEST(Export, OverwriteAndSelectedOnly) {
    ExportFixture f;
    f.OpenScanned({f.data});
    const std::string target = f.dir.File("exists.csv");
    std::ofstream(target) << "old";
    f.SelectInTree(f.data + "/few");
    auto exportTo = [&](bool selectedOnly) {
        f.Export([&](TfrmExportOptions& d) {
            EXPECT_EQ(In<QLabel>(d, "lblSelection").text().toStdString(), f.data + "/few\r\n");
            auto& box = In<QCheckBox>(d, "cbSelectedOnly");
            EXPECT_TRUE(box.isChecked());
            box.setChecked(selectedOnly);
            In<QLineEdit>(d, "edFilename").setText(QString::fromStdString(target));
            ExportFixture::ClickOK(d);
        });
    };
    {
        Messages no(QMessageBox::No);
        exportTo(true);
        EXPECT_EQ(no.shown, std::vector<std::string>{"File already exists - overwrite?"});
        EXPECT_EQ(ReadFile(target), "old");
    }
    {
        Messages yes(QMessageBox::Yes);
        exportTo(true);
        ASSERT_TRUE(f.WaitForMessage(yes, "Export complete."));
        EXPECT_EQ(yes.shown.front(), "File already exists - overwrite?");
        EXPECT_EQ(DataLines(target).size(), 4u) << "few and its three files";
    }
    {
        Messages yes(QMessageBox::Yes);
        exportTo(false);
        ASSERT_TRUE(f.WaitForMessage(yes, "Export complete."));
        EXPECT_EQ(DataLines(target).size(), 13u) << "four folders and nine files";
    }
}

// A ".json" name writes the whole scan in the format of ncdu and gdu, which
// reads back with the same totals; the selection does not limit it.
TEST(Export, JsonNameWritesTheScanForNcdu) {
    ExportFixture f;
    TfrmPlenovaMain& w = f.OpenScanned({f.data});
    f.SelectInTree(f.data + "/few");
    const std::string target = f.dir.File("scan.json");
    Messages messages;
    f.Export([&](TfrmExportOptions& d) {
        In<QLineEdit>(d, "edFilename").setText(QString::fromStdString(target));
        ExportFixture::ClickOK(d);
    });
    ASSERT_TRUE(f.WaitForMessage(messages, "Export complete."));
    const std::string json = ReadFile(target);
    EXPECT_EQ(json.rfind("[1,2,{\"progname\":\"plenova\"", 0), 0u) << json;
    EXPECT_NE(json.find("[{\"name\":\"" + f.data + "\""), std::string::npos) << json;
    TNTFS_FILES back(TSourceKind::Slow, std::u16string(target.begin(), target.end()));
    back.ProcessMFTRecords();
    ASSERT_FALSE(back.WasError);
    back.CalculateDirSizes(true, false, true, false, false);
    const TMFT_RECORD& scanned = w.Document().Result()->Session->rootmftmulti();
    EXPECT_EQ(back.MFTRoot->SubFoldersTotSize, scanned.SubFoldersTotSize);
    EXPECT_EQ(back.MFTRoot->SubFoldersNumFiles(), scanned.SubFoldersNumFiles());
}

// A file that cannot be created is named with the system's words, and the
// window is usable again afterwards.
TEST(Export, AFailureShowsTheSystemText) {
    ExportFixture f;
    TfrmPlenovaMain& w = f.OpenScanned({f.data});
    const std::string blocker = f.dir.File("plain-file");
    std::ofstream(blocker) << "x";
    Messages messages(QMessageBox::Ok);
    f.Export([&](TfrmExportOptions& d) {
        In<QLineEdit>(d, "edFilename").setText(QString::fromStdString(blocker + "/result.csv"));
        ExportFixture::ClickOK(d);
    });
    ASSERT_TRUE(WaitUntil([&] { return !messages.shown.empty(); }));
    EXPECT_NE(messages.shown.front().find("Not a directory"), std::string::npos)
        << messages.shown.front();
    EXPECT_TRUE(w.Action("actScan")->isEnabled());
    EXPECT_TRUE(w.Action("actExport")->isEnabled());
    EXPECT_TRUE(w.TreePanel().View().isEnabled());
}

// Closing the window while an export is written (here: to a FIFO that
// waits for its reader) finishes the export first, says so, then closes.
TEST(Export, CloseDuringAnExportFinishesItFirst) {
    ExportFixture f;
    TfrmPlenovaMain& w = f.OpenScanned({f.data});
    const std::string fifo = f.dir.File("pipe.csv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Messages yes(QMessageBox::Yes);  // "File already exists - overwrite?"
    f.Export([&](TfrmExportOptions& d) {
        In<QLineEdit>(d, "edFilename").setText(QString::fromStdString(fifo));
        ExportFixture::ClickOK(d);
    });
    ASSERT_TRUE(WaitUntil([&] { return w.StatusText() == QStringLiteral("Exporting..."); }));
    w.close();
    QTest::qWait(100);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.StatusText(),
              QStringLiteral("Plenova closes once the file being written is complete..."));
    std::string received;
    std::thread reader([&] { received = ReadFile(fifo); });
    EXPECT_TRUE(WaitUntil([&] { return !w.isVisible(); }));
    reader.join();
    EXPECT_EQ(received.rfind("\xEF\xBB\xBF"
                             "File Name,",
                             0),
              0u)
        << received;
    EXPECT_EQ(std::count(yes.shown.begin(), yes.shown.end(), "Export complete."), 0);
}

// The File View page exports its rows; the file types go to their own CSV.
TEST(Export, FileViewAndFileTypes) {
    ExportFixture f;
    TfrmPlenovaMain& w = f.OpenScanned({f.data});
    QSignalSpy shown(&w.FileView(), &TFileViewPanel::Shown);
    f.Child<QTabWidget>("PageControl1").setCurrentIndex(1);
    ASSERT_TRUE(WaitUntil([&] { return !shown.isEmpty(); }));
    const std::string files = f.dir.File("files.csv");
    {
        Messages messages(QMessageBox::Ok);
        f.Export([&](TfrmExportOptions& d) {
            EXPECT_TRUE(In<QRadioButton>(d, "rbFileView").isChecked());
            In<QLineEdit>(d, "edFilename").setText(QString::fromStdString(files));
            ExportFixture::ClickOK(d);
        });
        ASSERT_TRUE(f.WaitForMessage(messages, "Export complete."));
    }
    EXPECT_EQ(DataLines(files).size(), 9u);

    // Grouped by category on screen, the export still lists extensions.
    w.findChild<QAction*>(QStringLiteral("actGroupFileTypesByCategory"))->setChecked(true);
    const std::string types = f.dir.File("types.csv");
    SetDialogAnswerer([&](const QString&) { return QString::fromStdString(types); });
    Messages messages(QMessageBox::Ok);
    f.Trigger("actExportFileTypes");
    SetDialogAnswerer([](const QString&) { return QString(); });
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Export complete."});
    const std::string text = ReadFile(types);
    EXPECT_NE(text.find("\"\",\"(No Extension)\","), std::string::npos) << text;
    EXPECT_NE(text.find("\".txt\","), std::string::npos) << text;
}

// "Copy file and size info to clipboard": what the tree shows, one line per
// visible row; a collapsed folder gives one line.
TEST(Export, ClipboardOutlineOfTheTree) {
    ExportFixture f;
    f.OpenScanned({f.data});
    QApplication::clipboard()->clear();
    f.Trigger("actExportVisible");
    const QStringList lines =
        QApplication::clipboard()->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The root, expanded, with sub, few and top.bin; sub and few collapsed.
    ASSERT_EQ(lines.size(), 4) << QApplication::clipboard()->text().toStdString();
    EXPECT_TRUE(lines[0].endsWith(QString::fromStdString("  " + f.data))) << lines[0].toStdString();
    EXPECT_EQ(lines[0].indexOf(QStringLiteral("  /")), 20) << "the size in 20 characters";
    for (int i = 1; i < 4; ++i) {
        // One level down: four blanks after the size.
        EXPECT_EQ(lines[i].mid(20, 4), QStringLiteral("    ")) << lines[i].toStdString();
        EXPECT_NE(lines[i][24], u' ') << lines[i].toStdString();
    }
}

}  // namespace
}  // namespace plenova

// The "File View" page, the file types beside the tree and the filter panel,
// driven through the window's own controls.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <fstream>

#include "engine/file_name_encoding.h"
#include "gui/file_list_model.h"
#include "gui/file_list_view.h"
#include "gui/file_type_list.h"
#include "gui/file_type_model.h"
#include "gui/folder_tree_view.h"
#include "gui/history_combo.h"
#include "gui/status_strip.h"
#include "gui/window_fixture.h"
#include "views/node_lookup.h"

namespace plenova {
namespace {

using testing::ChooseInNextMenu;
using testing::MakeTree;
using testing::WaitUntil;

using Names = std::vector<std::string>;

struct FileViewFixture : testing::DataTreeFixture {
    TfrmPlenovaMain& OpenFileView() {
        TfrmPlenovaMain& w = OpenScanned({data});
        QSignalSpy loads(&w.FileView(), &TFileViewPanel::Shown);
        Child<QTabWidget>("PageControl1").setCurrentIndex(1);
        EXPECT_TRUE(WaitUntil([&] { return !loads.isEmpty(); }));
        return w;
    }
    TFileListModel& FileModel() {
        return *static_cast<TFileListModel*>(Child<TFileListView>("vstFiles").model());
    }
    QString Listed() { return Child<TStatusStrip>("sbFiles").PanelText(2); }
    // The listed file names, sorted: ties in size keep no order worth testing.
    Names ListedNames() {
        Names names;
        TFileListModel& model = FileModel();
        for (int row = 0; row < model.rowCount(); ++row)
            names.push_back(model.index(row, 0).data().toString().toStdString());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Waits for a load that ends with these names (a change reloads after
    // 500 ms).
    // Makes a change and waits for a load that ends with these names.
    template <class Change>
    ::testing::AssertionResult Shows(const Names& names, Change change) {
        QSignalSpy loads(&window->FileView(), &TFileViewPanel::Shown);
        change();
        if (WaitUntil([&] { return !loads.isEmpty() && ListedNames() == names; }))
            return ::testing::AssertionSuccess();
        std::string shown;
        for (const auto& name : ListedNames())
            shown += name + " ";
        return ::testing::AssertionFailure()
               << "listed: " << shown << "| " << Listed().toStdString();
    }
    void Search(const QString& text) { Child<THistoryCombo>("cbFileSearch").SetText(text); }
};

const Names kAllFiles = {"a.txt",   "b.txt", "big.bin", "c.txt", "d.dat",
                         "top.bin", "x1",    "x2",      "x3"};

// Opening the page loads it; each change of search, match mode and folders
// reloads it; "/" in a term matches paths whatever the mode; a bad regular
// expression is a plain term and matches nothing here.
TEST(FileView, LoadsOnOpeningAndFollowsSearchAndMatchMode) {
    FileViewFixture f;
    f.OpenFileView();
    EXPECT_EQ(f.ListedNames(), kAllFiles);
    EXPECT_TRUE(f.Listed().startsWith(QStringLiteral("(9 files  Total Size: ")))
        << f.Listed().toStdString();

    f.Child<QRadioButton>("rbMatchFilename").setChecked(true);
    const struct {
        const char* search;
        Names names;
    } cases[] = {
        {"*.txt", {"a.txt", "b.txt", "c.txt"}},
        {"sub", {}},  // names only: no file is called so
        {"sub/", {"a.txt", "b.txt", "big.bin", "c.txt", "d.dat"}},
        {"/x[0-9]/", {"x1", "x2", "x3"}},
        {"", kAllFiles},
        {"/[/", {}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(f.Shows(c.names, [&] { f.Search(QString::fromLatin1(c.search)); })) << c.search;
    EXPECT_TRUE(f.Listed().isEmpty()) << "no totals for an empty list";
    EXPECT_TRUE(f.Shows({"sub"}, [&] {
        f.Search(QStringLiteral("sub"));
        f.Child<QCheckBox>("cbShowFolders").setChecked(true);
    }));
    EXPECT_TRUE(f.Shows({"a.txt", "b.txt", "big.bin", "c.txt", "d.dat", "deep", "sub"},
                        [&] { f.Child<QRadioButton>("rbMatchPath").setChecked(true); }));
}

// While the disk changes, the File View lists what is there now and keeps
// what the user had selected and where the keyboard was.
TEST(FileView, KeepsItsSelectionAndFocusWhileTheDiskChanges) {
    FileViewFixture f;
    TfrmPlenovaMain& w = f.OpenFileView();
    auto& list = f.Child<TFileListView>("vstFiles");
    auto rowOf = [&](const char* name) {
        for (int row = 0; row < f.FileModel().rowCount(); ++row)
            if (f.FileModel().index(row, 0).data().toString() == QLatin1String(name)) return row;
        return -1;
    };
    ASSERT_GE(rowOf("x2"), 0);
    list.setFocus();
    list.selectionModel()->setCurrentIndex(
        f.FileModel().index(rowOf("x2"), 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    Names more = kAllFiles;
    more.push_back("zz.new");
    std::sort(more.begin(), more.end());
    EXPECT_TRUE(f.Shows(more, [&] { std::ofstream(f.data + "/zz.new") << "new"; }));
    const QModelIndexList selected = list.selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().data().toString().toStdString(), "x2");
    EXPECT_EQ(QApplication::focusWidget(), &list);
    (void)w;
}

// A folder the scan did not read shows in the File View as in the tree: its
// figures as lower bounds, the reason in its hint.
// The File View's own selection is what its Delete and Copy Path take,
// never the tree's: a file selected here goes, the folder selected in the
// tree stays.
TEST(FileView, DeleteTakesTheFileViewsOwnSelection) {
    FileViewFixture f;
    TfrmPlenovaMain& w = f.OpenFileView();
    w.TreePanel().View().selectionModel()->setCurrentIndex(
        f.IndexOfPath(std::u16string(f.data.begin(), f.data.end()) + u"/few"),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    auto& list = f.Child<TFileListView>("vstFiles");
    int row = 0;
    while (row < f.FileModel().rowCount() &&
           f.FileModel().index(row, 0).data().toString() != QStringLiteral("top.bin"))
        ++row;
    ASSERT_LT(row, f.FileModel().rowCount());
    list.selectionModel()->setCurrentIndex(
        f.FileModel().index(row, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list.setFocus();
    // Copy Path too takes the list's own selection.
    w.Action("actCopyPath")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), f.data + "/top.bin");
    testing::Messages messages(QMessageBox::Yes);
    QTest::keyClick(&list, Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].substr(0, 27), "Permanently delete 1 items?");
    EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(f.data + "/top.bin"); }));
    EXPECT_TRUE(std::filesystem::exists(f.data + "/few/x1"));
    Names left = kAllFiles;
    left.erase(std::find(left.begin(), left.end(), "top.bin"));
    EXPECT_TRUE(WaitUntil([&] { return f.ListedNames() == left; }));
}

TEST(FileView, FoldersNotReadAreMarked) {
    FileViewFixture f;
    const std::string json = f.dir.File("scan.json");
    const std::string job = std::string(PLENOVA_BINARY) + " '" + f.data + "' --export='" + json +
                            "' --configfolder='" + f.dir.File("jobconfig") + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(("env -u DISPLAY -u QT_QPA_PLATFORM " + job).c_str()), 0);
    std::string text;
    {
        std::ifstream in(json);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string few = "{\"name\":\"few\"";
    ASSERT_NE(text.find(few), std::string::npos);
    text.replace(text.find(few), few.size(), few + ",\"read_error\":true");
    std::ofstream(json) << text;
    f.data = json;
    f.OpenFileView();
    ASSERT_TRUE(f.Shows({"few", "x1", "x2", "x3"}, [&] {
        f.Search(QStringLiteral("few"));
        f.Child<QCheckBox>("cbShowFolders").setChecked(true);
    }));
    QModelIndex row;
    for (int r = 0; r < f.FileModel().rowCount(); ++r)
        if (f.FileModel().index(r, 0).data().toString() == QStringLiteral("few"))
            row = f.FileModel().index(r, 0);
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(row.data(Qt::ToolTipRole).toString(),
              QStringLiteral("could not be read by the scan the result file came from"));
    const QString size =
        row.siblingAtColumn(TFileListModel::ModelColumnOf(kFileSize)).data().toString();
    EXPECT_TRUE(size.startsWith(u'>')) << size.toStdString();
}

// Keys typed in the list go on in the search box, which then reloads.
TEST(FileView, TypingInTheListSearches) {
    FileViewFixture f;
    f.OpenFileView();
    auto& list = f.Child<TFileListView>("vstFiles");
    list.setFocus();
    EXPECT_TRUE(f.Shows({"x2"}, [&] { QTest::keyClicks(&list, QStringLiteral("x2")); }));
    EXPECT_EQ(f.Child<THistoryCombo>("cbFileSearch").Text(), QStringLiteral("x2"));
}

// A change while a load runs cancels it: the list ends up showing the last
// search, never what the cancelled load had found.
TEST(FileView, AChangeWhileLoadingCancelsTheLoad) {
    FileViewFixture f;
    const std::string big = testing::BigTree(f.dir, 60000);
    TfrmPlenovaMain& w = f.OpenScanned({big});
    f.Child<QComboBox>("cbMaxFiles").setCurrentIndex(0);  // ALL
    auto& search = f.Child<THistoryCombo>("cbFileSearch");
    int loads = 0;
    QObject::connect(&w.FileView(), &TFileViewPanel::Loading, &w, [&] {
        if (++loads == 1) search.SetText(QStringLiteral("no-such-file-anywhere"));
    });
    QSignalSpy shown(&w.FileView(), &TFileViewPanel::Shown);
    f.Child<QTabWidget>("PageControl1").setCurrentIndex(1);
    ASSERT_TRUE(WaitUntil([&] { return shown.count() == 2; })) << loads;
    EXPECT_EQ(loads, 2);
    EXPECT_TRUE(f.ListedNames().empty());
    EXPECT_TRUE(f.Listed().isEmpty()) << f.Listed().toStdString();
}

// A file with two names counts its allocation once, by the same rule in
// every total: the folder tree, the tree's selection, the File View's list
// and its selection, and the file types.
TEST(FileView, ALinkedFileCountsItsAllocationOnceEverywhere) {
    FileViewFixture f;
    MakeTree(f.data, {{"lib/libx.so", 100000}});
    std::filesystem::create_directories(f.data + "/other");
    std::filesystem::create_hard_link(f.data + "/lib/libx.so", f.data + "/other/libx.so");
    TfrmPlenovaMain& w = f.OpenFileView();
    TFolderTree& tree = *w.Tree();
    const TMFT_RECORD& root = tree.Record(tree.TopLevelNodes().front());
    const TNodeId first = FindNodeByPath(tree, BytesToUtf16(f.data + "/lib/libx.so"));
    const TNodeId second = FindNodeByPath(tree, BytesToUtf16(f.data + "/other/libx.so"));
    ASSERT_NE(first, kNoNode);
    ASSERT_NE(second, kNoNode);
    const uint64_t once = std::max(tree.Record(first).AllocSize, tree.Record(second).AllocSize);
    ASSERT_GT(once, 0u);

    // The tree's selection of both names.
    tree.Nodes().SetSelected(first, true);
    tree.Nodes().SetSelected(second, true);
    const TSelectionTotals selected = tree.SelectionTotals();
    EXPECT_EQ(selected.Allocated, once);
    EXPECT_EQ(selected.Size, 200000u);
    // The File View: its total is the tree's, its selection of both names
    // says what the tree's does.
    TFileList& list = const_cast<TFileList&>(*w.FileView().ShownList());
    EXPECT_EQ(list.TotFilesAlloc, root.SubFoldersTotSizeAlloc);
    EXPECT_EQ(list.TotFilesSize, root.SubFoldersTotSize);
    for (TNodeId id = 0; id < list.Nodes().Size(); ++id)
        if (id != kRootNode && list.Nodes().Node(id).Parent == kRootNode &&
            list.Record(id).Name() == u"libx.so")
            list.Nodes().SetSelected(id, true);
    EXPECT_EQ(list.SelectionTotalsText(w.Format()),
              TFolderTree::SelectionTotalsText(selected, w.Format()));
    // The file types' row.
    const auto& types = w.Document().Result()->Summary.ExtSizes;
    const auto so = std::find_if(types.begin(), types.end(),
                                 [](const TExtensionTotal& t) { return t.extension == u".so"; });
    ASSERT_NE(so, types.end());
    EXPECT_EQ(so->Allocated, once);
    EXPECT_EQ(so->Size, 200000u);
    // The folders' totals by the same rule: the root holds the file once.
    uint64_t counted = 0;
    for (const TNodeId id : {first, second})
        counted += tree.Record(id).CountedAllocation();
    EXPECT_EQ(counted, once);
}

// Locating duplicates works after a cancelled scan, which leaves the stores'
// cancel flags set, and "Duplicates only" keeps just the copies.
TEST(FileView, DuplicatesAlsoAfterACancelledScan) {
    FileViewFixture f;
    MakeTree(f.data, {{"few/copy.bin", 11}, {"sub/copy.bin", 11}});
    TfrmPlenovaMain& w = f.OpenFileView();
    for (auto& store : w.Document().Result()->Session->Stores())
        store->CancelProcess();  // as a cancelled scan leaves them
    auto& dupsOnly = f.Child<QCheckBox>("cbDupsOnly");
    auto& method = f.Child<QComboBox>("cbDups");
    Names all = kAllFiles;
    all.insert(all.begin() + 4, {"copy.bin", "copy.bin"});
    EXPECT_TRUE(f.Shows(all, [&] { method.setCurrentIndex(0); }));
    EXPECT_FALSE(dupsOnly.isEnabled());
    ASSERT_TRUE(f.Shows({"copy.bin", "copy.bin"}, [&] {
        method.setCurrentIndex(1);  // by name and size
        EXPECT_TRUE(dupsOnly.isEnabled());
        dupsOnly.setChecked(true);
    }));
    TFileListModel& model = f.FileModel();
    const int dupCount = TFileListModel::ModelColumnOf(kFileDupCount);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(model.index(row, dupCount).data().toString(), QStringLiteral("1"));
        EXPECT_EQ(model.rowCount(model.index(row, 0)), 1) << "the other copy";
    }
    EXPECT_EQ(w.StatusText().left(13), QStringLiteral("Scan complete")) << "the status returns";
}

// A screen reader hears a drop-down list by its label and its choice, an
// editable one by its label (its text is its line edit's).
TEST(FileView, ListsAreAnnouncedByTheirLabels) {
    FileViewFixture f;
    f.OpenFileView();
    auto& limit = f.Child<QComboBox>("cbMaxFiles");
    QAccessibleInterface* said = QAccessible::queryAccessibleInterface(&limit);
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->role(), QAccessible::ComboBox);
    limit.setCurrentIndex(0);
    EXPECT_EQ(said->text(QAccessible::Name), QStringLiteral("Max files to display: ALL"));
    EXPECT_EQ(said->text(QAccessible::Value), QStringLiteral("ALL"));
    ASSERT_EQ(said->childCount(), 1);
    EXPECT_EQ(said->child(0)->role(), QAccessible::List);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&f.Child<QComboBox>("cbDups"))
                  ->text(QAccessible::Name),
              QStringLiteral("Duplicate Files: Locate by Name, Size, Date"));
    auto& search = f.Child<THistoryCombo>("cbFileSearch");
    QAccessibleInterface* searchSaid = QAccessible::queryAccessibleInterface(&search);
    EXPECT_EQ(searchSaid->text(QAccessible::Name), QStringLiteral("Search"));
    ASSERT_EQ(searchSaid->childCount(), 2);
    EXPECT_EQ(searchSaid->child(1)->object(), search.lineEdit());
}

// 25 searches keep the newest 19 and "<Clear>"; choosing an item puts it on
// top, "<Clear>" empties the history, and the history survives a restart.
TEST(FileView, SearchHistoryKeepsNineteenAndClears) {
    FileViewFixture f;
    f.OpenFileView();
    auto& search = f.Child<THistoryCombo>("cbFileSearch");
    for (int i = 1; i <= 25; ++i) {
        search.SetText(QStringLiteral("term%1").arg(i));
        search.CommitText();
    }
    ASSERT_EQ(search.count(), 20);
    EXPECT_EQ(search.itemText(0), QStringLiteral("term25"));
    EXPECT_EQ(search.itemText(18), QStringLiteral("term7"));
    EXPECT_EQ(search.itemText(19), QStringLiteral("<Clear>"));
    search.setCurrentIndex(3);  // picked from the list
    emit search.activated(3);
    EXPECT_TRUE(WaitUntil([&] { return search.itemText(0) == QStringLiteral("term22"); }));
    EXPECT_EQ(search.Text(), QStringLiteral("term22"));
    EXPECT_EQ(search.History().front(), "term22");

    // Enter keeps a search typed as a user types it.
    search.lineEdit()->clear();
    QTest::keyClicks(search.lineEdit(), QStringLiteral("typed"));
    QTest::keyClick(search.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(search.History().front(), "typed");
    search.setCurrentIndex(1);  // term22 back on top
    emit search.activated(1);
    EXPECT_TRUE(WaitUntil([&] { return search.itemText(0) == QStringLiteral("term22"); }));

    f.Close();
    f.Open();
    auto& restored = f.Child<THistoryCombo>("cbFileSearch");
    ASSERT_EQ(restored.count(), 20);
    EXPECT_EQ(restored.itemText(0), QStringLiteral("term22"));
    restored.setCurrentIndex(19);
    emit restored.activated(19);
    EXPECT_TRUE(restored.History().empty());
    EXPECT_EQ(restored.count(), 1);
}

// Chooses the entry called text of the context menu that opens next.
// The types beside the tree: one row per extension and "(No Extension)";
// the row menu's "Select" selects every file of the row's extension, with
// the totals of the selection.
TEST(FileTypes, RowsAndSelectingAnExtension) {
    FileViewFixture f;
    TfrmPlenovaMain& w = f.OpenScanned({f.data});
    auto& list = f.Child<TFileTypeList>("vstExt");
    auto* model = static_cast<TFileTypeModel*>(list.model());
    const int extension = TFileTypeModel::ModelColumnOf(kTypeExtension);
    const int type = TFileTypeModel::ModelColumnOf(kTypeDescription);
    QStringList extensions;
    int txt = -1;
    for (int row = 0; row < model->rowCount(); ++row) {
        extensions << model->index(row, extension).data().toString();
        if (model->Row(row).Extension == QStringLiteral(".txt")) txt = row;
        if (extensions.back().isEmpty()) {
            EXPECT_EQ(model->index(row, type).data().toString(), QStringLiteral("(No Extension)"));
        }
    }
    extensions.sort();
    EXPECT_EQ(extensions, (QStringList{"", ".bin", ".dat", ".txt"}));
    ASSERT_GE(txt, 0);
    EXPECT_EQ(model->index(txt, TFileTypeModel::ModelColumnOf(kTypeFiles)).data().toString(),
              QStringLiteral("3"));

    const QModelIndex row = model->index(txt, extension);
    list.scrollTo(row);
    ChooseInNextMenu(QStringLiteral("Select"));
    emit list.customContextMenuRequested(list.visualRect(row).center());
    EXPECT_EQ(w.Tree()->Nodes().SelectedNodes().size(), 3u);
    EXPECT_TRUE(
        w.TreePanel().Status().PanelText(0).startsWith(QStringLiteral("Selected Files: 3 ")))
        << w.TreePanel().Status().PanelText(0).toStdString();

    // Grouped by category: one row per category, "Select" takes all its files.
    ChooseInNextMenu(QStringLiteral("Group by Category"));
    emit list.customContextMenuRequested(list.visualRect(row).center());
    QStringList categories;
    int documents = -1;
    for (int r = 0; r < model->rowCount(); ++r) {
        categories << model->index(r, type).data().toString();
        if (categories.back() == QStringLiteral("Documents")) documents = r;
    }
    categories.sort();
    EXPECT_EQ(categories, (QStringList{"Documents", "Other"}));
    ASSERT_GE(documents, 0);
    EXPECT_EQ(model->index(documents, extension).data().toString(), QStringLiteral(".txt"));
    ChooseInNextMenu(QStringLiteral("Select"));
    emit list.customContextMenuRequested(
        list.visualRect(model->index(documents, extension)).center());
    EXPECT_EQ(w.Tree()->Nodes().SelectedNodes().size(), 3u);
}

// Apply Filter keeps what the include filter names and drops what the
// exclude filter names; with the panel hidden Apply clears every mark.
TEST(FilterPanel, ApplyAndClear) {
    FileViewFixture f;
    TfrmPlenovaMain& w = f.OpenScanned({f.data});
    auto rootFiles = [&] {
        return f.Row(f.Model().index(0, 0))[TFolderTreeModel::ModelColumnOf(kTreeFiles)];
    };
    ASSERT_EQ(rootFiles(), "9");
    f.Trigger("actFilterScanResults");
    ASSERT_TRUE(f.Child<QWidget>("panFilter").isVisible());
    f.Child<QRadioButton>("rbMatchFilenameFilter").setChecked(true);
    auto& include = f.Child<THistoryCombo>("cbFilterInclude");
    auto& exclude = f.Child<THistoryCombo>("cbFilterExclude");
    auto apply = [&](const char* in, const char* out) {
        include.SetText(QString::fromLatin1(in));
        exclude.SetText(QString::fromLatin1(out));
        QTest::keyClick(include.lineEdit(), Qt::Key_Return);  // Enter applies
        return WaitUntil(
            [&] { return w.Tree() && w.StatusText() == QStringLiteral("Filter applied."); });
    };
    ASSERT_TRUE(apply("*.txt", ""));
    EXPECT_EQ(rootFiles(), "3");
    ASSERT_TRUE(apply("*.txt", "b*"));
    EXPECT_EQ(rootFiles(), "2");
    EXPECT_EQ(include.History().front(), "*.txt") << "applied texts join the history";

    QTest::mouseClick(&f.Child<QPushButton>("btnClearFilter"), Qt::LeftButton);
    EXPECT_TRUE(include.Text().isEmpty());
    EXPECT_TRUE(exclude.Text().isEmpty());
    ASSERT_TRUE(apply("x*", ""));
    EXPECT_EQ(rootFiles(), "3");
    f.Trigger("actFilterScanResults");  // hidden: Apply clears the marks
    f.Trigger("actApplyFilter");
    ASSERT_TRUE(WaitUntil([&] {
        return w.Tree() && w.StatusText() == QStringLiteral("Filter removed.");
    })) << w.StatusText().toStdString();
    EXPECT_EQ(rootFiles(), "9");
}

}  // namespace
}  // namespace plenova

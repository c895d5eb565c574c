/*
 * Turns the visible part of a node tree into indented lines of text. OutlineText picks the
 * starting nodes, the selected ones or else the top-level ones, and TOutline appends a line per
 * node to one string that is moved out at the end. Walk goes down through expanded nodes, while
 * Line writes a single node at the indentation Level gives.
 */
#include "resultfile/clipboard_outline.h"

#include "engine/marked_text.h"
#include "views/selection.h"

namespace plenova {

namespace {

class TOutline {
  public:
    TOutline(const TNodeTree& nodes, const std::vector<TViewSource>& sources, TOutlineView view,
             const TSizeFormat& format)
        : FNodes(nodes), FSources(sources), FTree(view == TOutlineView::Tree), FFormat(format) {}

    // The node's line, then, when it is expanded, its children's lines (a
    // folder or "Files in" child with its own visible children).
    void Walk(TNodeId start) {
        struct Frame {
            TNodeId node;
            int level;
        };
        // The start keeps its true level, so a selected folder deep in the tree is indented as it
        // would be in the whole outline.
        std::vector<Frame> stack{{start, Level(start)}};
        while (!stack.empty()) {
            const Frame frame = stack.back();
            stack.pop_back();
            Line(frame.node, frame.level);
            const TViewNode& n = FNodes.Node(frame.node);
            if (!n.IsExpanded() || (!n.Record->IsFolder() && !n.IsGroup() && FTree)) continue;
            const auto children = FNodes.Children(frame.node);
            // Pushed last to first, so that the first child is popped first and the lines come out
            // in display order.
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.push_back({*it, frame.level + 1});
        }
    }

    // A size text of 6 characters gets 14 blanks before it; one longer than 20 is written whole
    // and shifts the rest of its line. Level 2 then adds 6 blanks.
    void Line(TNodeId id, int level) {
        const TViewNode& n = FNodes.Node(id);
        const TMFT_RECORD& r = *n.Record;
        const QString size = FormatSize(r.SubFoldersTotSize, FFormat);
        FText += QString(std::max<qsizetype>(0, 20 - size.size()), u' ') + size;
        FText += QString(2 * level + 2, u' ');
        if (n.IsGroup()) {
            FText += QStringLiteral("[%1 %2 %3]")
                         .arg(CountText(r.ThisFolderNumFiles(), FFormat.locale),
                              FFormat.Tr(r.ThisFolderNumFiles() == 1 ? TrNoop("File in")
                                                                     : TrNoop("Files in")),
                              Path(n));
        } else if (r.IsFolder() || !FTree) {
            FText += Path(n);
        } else {
            FText += ToQString(r.Name());
        }
        FText += QStringLiteral("\r\n");
    }

    QString Text() && { return std::move(FText); }

    // 0 for a top-level node.
    int Level(TNodeId id) const {
        // Starts at -1 because the node itself is counted: a child of the root makes one step and
        // gets 0.
        int level = -1;
        for (TNodeId p = id; p != kRootNode && p != kNoNode; p = FNodes.Node(p).Parent)
            ++level;
        return level;
    }

  private:
    QString Path(const TViewNode& n) const {
        return ToQString(SourcePath(FSources, n.Source, n.Record));
    }

    const TNodeTree& FNodes;
    const std::vector<TViewSource>& FSources;
    bool FTree;
    const TSizeFormat& FFormat;
    QString FText;
};

}  // namespace

QString OutlineText(const TNodeTree& nodes, const std::vector<TViewSource>& sources,
                    TOutlineView view, const TSizeFormat& format) {
    TOutline outline(nodes, sources, view, format);
    // SkipNested keeps items inside a selected folder out of the list; Walk would otherwise write
    // the visible ones a second time.
    const auto items = CollectSelection(nodes, sources, {.SkipNested = true});
    if (items.empty()) {
        for (TNodeId top : nodes.Children(kRootNode))
            outline.Walk(top);
    } else {
        for (const TSelectionItem& item : items) {
            if (item.Node == kNoNode) continue;
            if (nodes.Node(item.Node).Record->IsFolder())
                outline.Walk(item.Node);
            else
                outline.Line(item.Node, outline.Level(item.Node));
        }
    }
    return std::move(outline).Text();
}

}  // namespace plenova

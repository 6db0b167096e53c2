// The directory tree model on its own: children, names, containers and recorded parents.
#include <clocale>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui_test_util.h"
#include "models/directory_tree_model.h"

using namespace gui_test;
using sga_test::ArchiveSpec;
using sga_test::DirSpec;
using sga_test::EntryPointSpec;

namespace {

// Drives ArchiveDirectoryTreeModel directly, without a window, on archives made from specs. Items
// are pointers found through the archive with child_dir, not through the model, so a test can name
// a directory before the model has listed it. That matters because GetParent answers from what
// GetChildren or RecordChain recorded earlier, and many tests depend on the order of those calls.
// names_below is itself such a listing and records parents as a side effect.
std::vector<wxString> names_below(const ArchiveDirectoryTreeModel& model, const wxDataViewItem& item)
{
    wxDataViewItemArray children;
    model.GetChildren(item, children);
    std::vector<wxString> names;
    for (const wxDataViewItem& child : children)
        names.push_back(value_of(model, child, 0));
    return names;
}

// Two entry points; the first holds a small hierarchy with files, a damaged sub-directory
// range and a loop back to its root.
ArchiveSpec tree_spec()
{
    // A range runs from first_directory up to but not including end_directory. Both damaged ones
    // end before they start, 5 to 3 and 9 to 2; there are two so that they can compete for the one
    // corrupt marker.
    DirSpec leaf{.name = "leaf", .files = {file("f.txt", 1)}};
    DirSpec damaged{.name = "damaged", .first_directory = 5, .end_directory = 3};
    DirSpec also_damaged{.name = "also damaged", .first_directory = 9, .end_directory = 2};
    // Directory 0 is the first entry point's root: this one lists it as its only child.
    DirSpec loop{.name = "loop", .first_directory = 0, .end_directory = 1};
    // The order fixes the rows that RecordChain must give: "loop" is the fourth child, row 3.
    DirSpec top{.name = "top", .dirs = {leaf, damaged, also_damaged, loop}};
    DirSpec root{.dirs = {top}};
    // Exactly 64 characters. The second entry point's name is longer, and the tests expect only
    // these 64 back.
    const std::string long_name(64, 'L');
    return ArchiveSpec{.version = 6,
                       .entry_points = {{.name = "first", .root = root},
                                        {.name = long_name + "dropped", .root = {}}}};
}

// Gives each test a new model on a newly opened archive. SetUp looks up first and top in the
// archive alone, so no parents are recorded when a test body starts.
class DirectoryTreeModelTest : public testing::Test {
protected:
    void SetUp() override
    {
        archive = open_spec(tree_spec());
        model->SetArchive(archive);
        first = child_dir(*archive, nullptr, "first");
        top = child_dir(*archive, first, "top");
    }

    // The model is reference counted and starts with one reference, which the pointer takes over
    // and releases; it must not be deleted by hand.
    wxObjectDataPtr<ArchiveDirectoryTreeModel> model{new ArchiveDirectoryTreeModel};
    std::shared_ptr<Archive> archive;
    // Not owned: these identify directories of the archive above, which has to stay open while
    // they are used.
    const void* first = nullptr;
    const void* top = nullptr;
};

TEST_F(DirectoryTreeModelTest, AnswersWithOneReadOnlyStringColumn)
{
    EXPECT_EQ(model->GetColumnCount(), 1u);
    EXPECT_EQ(model->GetColumnType(0), "string");
    // Besides refusing the edit, the model must still show the old name, which the next line
    // checks.
    EXPECT_FALSE(model->SetValue(wxVariant(wxString("x")), item_of(top), 0));
    EXPECT_EQ(value_of(*model, item_of(top), 0), "top");
    EXPECT_EQ(model->GetArchive(), archive);
}

TEST_F(DirectoryTreeModelTest, ListsDirectoriesOnly)
{
    const std::string long_name(64, 'L');
    // A null item stands for the invisible root above the entry points. In these cases an item is
    // a container exactly when it has children to list, so no empty node gets an expander.
    struct Case {
        const void* item;
        std::vector<wxString> children;
        bool container;
    };
    const void* leaf = child_dir(*archive, top, "leaf");
    const void* damaged = child_dir(*archive, top, "damaged");
    const Case cases[] = {
        {nullptr, {"first", long_name}, true},
        {first, {"top"}, true},
        {top, {"leaf", "damaged", "also damaged", "loop"}, true},
        {leaf, {}, false}, // holds a file, but files are not shown in the tree
        {damaged, {"<file hierarchy is corrupt>"}, true},
        {corrupt_item, {}, false},
        {child_dir(*archive, nullptr, long_name), {}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names_below(*model, item_of(c.item)), c.children)
            << value_of(*model, item_of(c.item), 0);
        EXPECT_EQ(model->IsContainer(item_of(c.item)), c.container);
    }
}

TEST_F(DirectoryTreeModelTest, RecordsParentsAsChildrenAreListed)
{
    const void* leaf = child_dir(*archive, top, "leaf");
    EXPECT_FALSE(model->GetParent(item_of(top)).IsOk()) << "not listed yet";

    // Listing goes one level at a time: the root records first, first records top, and leaf stays
    // without a parent until top itself is listed.
    wxDataViewItemArray children;
    model->GetChildren(wxDataViewItem(), children);
    model->GetChildren(item_of(first), children);
    EXPECT_EQ(model->GetParent(item_of(first)), wxDataViewItem());
    EXPECT_EQ(model->GetParent(item_of(top)), item_of(first));
    EXPECT_FALSE(model->GetParent(item_of(leaf)).IsOk());

    // The array still holds the items of the earlier calls, since GetChildren appends. The
    // returned 4 counts only the children added by this call.
    EXPECT_EQ(model->GetChildren(item_of(top), children), 4u);
    EXPECT_EQ(model->GetParent(item_of(leaf)), item_of(top));
}

TEST_F(DirectoryTreeModelTest, RecordsAChainBeforeItIsListedAndGivesItsRows)
{
    const void* leaf = child_dir(*archive, top, "leaf");
    const void* loop = child_dir(*archive, top, "loop");
    // The range of "loop" starts at directory 0, so this is the root directory of the first entry
    // point. It is an item apart from first, which stands for the entry point.
    const void* root_dir = archive->directories(loop).first;
    // Nothing listed yet: the parents come from the chain alone, the rows as listing counts.
    EXPECT_EQ(model->RecordChain({first, top, loop, root_dir}),
              (std::vector<unsigned int>{0, 0, 3, 0}));
    EXPECT_EQ(model->GetParent(item_of(root_dir)), item_of(loop));
    EXPECT_EQ(model->GetParent(item_of(loop)), item_of(top));
    EXPECT_EQ(model->GetParent(item_of(top)), item_of(first));
    // The chain records a parent for a directory only from the one before it, so its first member
    // has none yet.
    EXPECT_FALSE(model->GetParent(item_of(first)).IsOk());
    wxDataViewItemArray children;
    ASSERT_EQ(model->GetChildren(item_of(top), children), 4u);
    EXPECT_EQ(children[3].GetID(), loop);

    // A chain that leaves the tree stops there: a directory not below the one before, or an
    // ancestor listed again below itself.
    EXPECT_EQ(model->RecordChain({first, leaf}), std::vector<unsigned int>{0});
    EXPECT_EQ(model->RecordChain({first, top, loop, root_dir, top}).size(), 4u);
    // The refused steps must leave the records alone: top would otherwise hang below root_dir, and
    // leaf below first.
    EXPECT_EQ(model->GetParent(item_of(top)), item_of(first));
    EXPECT_EQ(model->GetParent(item_of(leaf)), item_of(top));
    model->SetArchive(nullptr);
    EXPECT_TRUE(model->RecordChain({first, top}).empty());
}

TEST_F(DirectoryTreeModelTest, CorruptMarkerBelongsToWhereItWasListedLast)
{
    const void* damaged = child_dir(*archive, top, "damaged");
    const void* also = child_dir(*archive, top, "also damaged");
    wxDataViewItemArray children;
    // All damaged directories share one marker item, which can have only one recorded parent.
    // Whichever was listed last owns it, so a view has to ask for the parent before listing
    // another.
    model->GetChildren(item_of(damaged), children);
    model->GetChildren(item_of(also), children);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0], children[1]);
    EXPECT_EQ(children[0].GetID(), corrupt_item);
    EXPECT_EQ(model->GetParent(children[0]), item_of(also));
    model->GetChildren(item_of(damaged), children);
    EXPECT_EQ(model->GetParent(children[0]), item_of(damaged));
}

TEST_F(DirectoryTreeModelTest, LeavesOutDirectoriesListedBelowThemselves)
{
    const void* loop = child_dir(*archive, top, "loop");
    const void* root_dir = archive->directories(loop).first;
    wxDataViewItemArray children;
    // Lists from the top down so that the parents checked at the end are on record.
    model->GetChildren(wxDataViewItem(), children);
    model->GetChildren(item_of(first), children);
    model->GetChildren(item_of(top), children);

    // "loop" lists the entry point's root directory, which is not shown above it (the entry
    // point stands for it), so it appears; that root lists "top", an ancestor: left out.
    EXPECT_TRUE(model->IsContainer(item_of(loop)));
    // Emptied because GetChildren appends; children[0] would otherwise be an item from an earlier
    // listing.
    children.clear();
    ASSERT_EQ(model->GetChildren(item_of(loop), children), 1u);
    EXPECT_EQ(children[0].GetID(), root_dir);
    EXPECT_FALSE(model->IsContainer(item_of(root_dir)));
    children.clear();
    EXPECT_EQ(model->GetChildren(item_of(root_dir), children), 0u);
    EXPECT_TRUE(children.empty());

    EXPECT_EQ(model->GetParent(item_of(top)), item_of(first));
    EXPECT_EQ(model->GetParent(item_of(root_dir)), item_of(loop));
    // Following parents must end at the invisible root. From root_dir that takes four steps: loop,
    // top, first, then an item that is not ok. The limit of 100 turns an endless walk into a
    // failure.
    for (const void* start : {loop, top, root_dir}) {
        wxDataViewItem node = item_of(start);
        int steps = 0;
        while (node.IsOk() && steps < 100) {
            node = model->GetParent(node);
            ++steps;
        }
        EXPECT_LT(steps, 100) << "the chain of parents loops";
    }
}

TEST(DirectoryTreeModelLoops, DirectoryListingItselfHasNoChildren)
{
    // Directory 0 is the root, 1 is "self" and 2 is "after", so the range 1 to 3 covers both.
    const DirSpec self{.name = "self", .first_directory = 1, .end_directory = 3};
    const DirSpec after{.name = "after"};
    const ArchiveSpec recipe{.version = 7,
                           .entry_points = {{.name = "ep", .root = {.dirs = {self, after}}}}};
    wxObjectDataPtr<ArchiveDirectoryTreeModel> model(new ArchiveDirectoryTreeModel);
    const std::shared_ptr<Archive> archive = open_spec(recipe);
    model->SetArchive(archive);
    const void* entry = archive->directories(nullptr).first;
    wxDataViewItemArray children;
    model->GetChildren(wxDataViewItem(), children);
    EXPECT_EQ(names_below(*model, item_of(entry)), (std::vector<wxString>{"self", "after"}));
    // "self" lists directories 1 and 2: itself, left out, and "after", kept.
    const void* listed_self = child_dir(*archive, entry, "self");
    EXPECT_TRUE(model->IsContainer(item_of(listed_self)));
    EXPECT_EQ(names_below(*model, item_of(listed_self)), (std::vector<wxString>{"after"}));
    // Listing "self" must not record it as its own parent, or walking up from it would never end.
    EXPECT_EQ(model->GetParent(item_of(listed_self)), item_of(entry));
}

TEST_F(DirectoryTreeModelTest, NewArchiveDropsTheOldParents)
{
    wxDataViewItemArray children;
    model->GetChildren(item_of(first), children);
    ASSERT_EQ(model->GetParent(item_of(top)), item_of(first));

    // The fixture's archive member still holds the old archive, so top remains a pointer into it
    // and is merely unknown to the model now.
    model->SetArchive(open_spec(tree_spec()));
    EXPECT_FALSE(model->GetParent(item_of(top)).IsOk());
    EXPECT_NE(model->GetArchive(), archive);
}

TEST(DirectoryTreeModelEmpty, ShowsNothingWithoutEntryPoints)
{
    wxObjectDataPtr<ArchiveDirectoryTreeModel> model(new ArchiveDirectoryTreeModel);
    wxDataViewItemArray children;
    // Without an archive the root is no container and lists nothing; an archive with no entry
    // points has to behave the same way below.
    EXPECT_FALSE(model->IsContainer(wxDataViewItem()));
    EXPECT_EQ(model->GetChildren(wxDataViewItem(), children), 0u);
    EXPECT_EQ(value_of(*model, wxDataViewItem(), 0), "");
    EXPECT_FALSE(model->GetArchive());

    model->SetArchive(open_spec(ArchiveSpec{.version = 4}));
    EXPECT_FALSE(model->IsContainer(wxDataViewItem()));
    EXPECT_EQ(model->GetChildren(wxDataViewItem(), children), 0u);
    EXPECT_TRUE(children.empty());
}

TEST(DirectoryTreeModelNames, ShowsEveryStoredNameNonEmpty)
{
    // A lone E9 is not valid UTF-8 and is read as Windows-1252, as are 80, 9F and FF, which give
    // the euro sign, a capital Y with diaeresis and a small one. The third name is valid UTF-8, so
    // its byte pairs become single characters.
    DirSpec odd{.name = "caf\xE9"};
    DirSpec odder{.name = "\x80\x9F\xFF"};
    DirSpec utf8{.name = "caf\xC3\xA9 \xC3\xBC"};
    const ArchiveSpec recipe{
        .version = 5,
        .entry_points = {{.name = "\xE9p", .root = {.dirs = {odd, odder, utf8}}}}};
    // The window shows the same names whatever locale the process runs in.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"C", "C.UTF-8"}) {
        // A locale the system does not have is skipped, not counted as a failure.
        if (!std::setlocale(LC_ALL, locale))
            continue;
        wxObjectDataPtr<ArchiveDirectoryTreeModel> model(new ArchiveDirectoryTreeModel);
        const std::shared_ptr<Archive> archive = open_spec(recipe);
        model->SetArchive(archive);
        const void* entry = archive->directories(nullptr).first;
        EXPECT_EQ(value_of(*model, item_of(entry), 0), wxString(L"\u00e9p")) << locale;
        const std::vector<wxString> names = names_below(*model, item_of(entry));
        ASSERT_EQ(names.size(), 3u);
        EXPECT_EQ(names[0], wxString(L"caf\u00e9")) << locale;
        // Bytes that are not UTF-8 still give one character each, none of them lost.
        EXPECT_EQ(names[1], wxString(L"\u20ac\u0178\u00ff")) << locale;
        EXPECT_EQ(names[2], wxString(L"caf\u00e9 \u00fc")) << locale;
    }
    // The locale belongs to the whole process, so later tests would inherit it. The old name was
    // copied into a string because later setlocale calls may overwrite the text that the first one
    // returned.
    std::setlocale(LC_ALL, previous.c_str());
}

} // namespace

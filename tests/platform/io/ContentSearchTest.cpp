/*
 * Builds small folder trees in temporary directories and checks which one the content search
 * settles on. Places turns a command-line folder and the program's folder into an ordered list of
 * candidates, and Find looks through that list for one that holds Level.json or returns an error
 * with a message. Use joins the two steps and stores the result in the content roots of Resources,
 * which the whole process shares, so the test that calls it puts the old roots back.
 */
#include "platform/io/ContentSearch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/io/Resources.h"
#include "support/TestSupport.h"

namespace {

using zuv::ContentSearch;
using zuv::Resources;
using zuv::test::TempDir;

// Makes dir count as content. An empty Level list is enough, because the search is only expected
// to ask for the catalogue file itself. Missing parent folders are created too.
void Catalogue(const std::string& dir) {
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/Level.json") << "{\"Level\":[]}";
}

std::vector<std::string> Whats(const std::vector<ContentSearch::Place>& places) {
    std::vector<std::string> out;
    for (const auto& p : places) out.push_back(p.what);
    return out;
}

// An installed tree: T/bin beside T/share/zuvstepper.
class ContentSearchTest : public ::testing::Test {
protected:
    // bin() and data() only form paths. A test creates the folders it needs, so a missing folder
    // is part of what some tests check.
    std::string bin() const { return tree.File("bin"); }
    std::string data() const { return tree.File("share/zuvstepper"); }
    TempDir tree, elsewhere;
};

TEST_F(ContentSearchTest, AnInstalledProgramFindsTheDataBesideItsFolder) {
    std::filesystem::create_directories(bin());
    Catalogue(data());
    auto found = ContentSearch::Find(ContentSearch::Places("", bin()));
    ASSERT_TRUE(found) << found.error().message;
    EXPECT_EQ(found->what, "beside the program");
    EXPECT_EQ(found->roots, std::vector<std::string>{data()});  // no "bin/.." left in it
}

TEST_F(ContentSearchTest, AFolderOnTheCommandLineIsTheOnlyPlaceLooked) {
    // The installed copy is complete here on purpose: if the search still fell through to it, the
    // checks below would notice.
    Catalogue(data());
    Catalogue(elsewhere.path);
    // The "/." ending has to be gone from the reported root, which is compared with the plain
    // path.
    auto found = ContentSearch::Find(ContentSearch::Places(elsewhere.path + "/.", bin()));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->what, "--content-dir");
    EXPECT_EQ(found->roots, std::vector<std::string>{elsewhere.path});

    // Named but empty: no quiet fall-back to the installed copy.
    std::string empty = elsewhere.File("empty");
    std::filesystem::create_directories(empty);
    auto missing = ContentSearch::Find(ContentSearch::Places(empty, bin()));
    ASSERT_FALSE(missing);
    // The message pairs each folder with its source in brackets, and must not mention the
    // installed folder, which was never a candidate.
    EXPECT_NE(missing.error().message.find(empty + " (--content-dir)"), std::string::npos) << missing.error().message;
    EXPECT_EQ(missing.error().message.find(data()), std::string::npos);
}

TEST_F(ContentSearchTest, ARelativeFolderIsTakenFromTheWorkingFolder) {
    auto places = ContentSearch::Places("some/content", bin());
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0].roots[0], (std::filesystem::current_path() / "some/content").string());
}

TEST_F(ContentSearchTest, WithoutContentTheMessageNamesEveryPlaceLookedAndWhatToDo) {
    std::filesystem::create_directories(bin());
    std::filesystem::create_directories(data() + "/art");  // a folder without its catalogue does not count
    auto missing = ContentSearch::Find(ContentSearch::Places("", bin()));
    ASSERT_FALSE(missing);
    const std::string& message = missing.error().message;
    EXPECT_NE(message.find("Level.json"), std::string::npos) << message;
    EXPECT_NE(message.find(data() + " (beside the program)"), std::string::npos) << message;
    EXPECT_NE(message.find("--content-dir"), std::string::npos) << message;
    // Only a program in the build's own folder looks in the build tree.
    EXPECT_EQ(message.find("build tree"), std::string::npos) << message;
    // A program whose folder is unknown still gets a message.
    auto nowhere = ContentSearch::Find(ContentSearch::Places("", ""));
    ASSERT_FALSE(nowhere);
    EXPECT_NE(nowhere.error().message.find("--content-dir"), std::string::npos);
}

TEST_F(ContentSearchTest, AProgramInTheBuildFolderUsesTheBuildTree) {
    // Needs a finished build: the folder beside the program has no catalogue, so the second
    // candidate must supply it.
    auto places = ContentSearch::Places("", ZUV_BINARY_DIR);
    EXPECT_EQ(Whats(places), (std::vector<std::string>{"beside the program", "the build tree"}));
    auto found = ContentSearch::Find(places);
    ASSERT_TRUE(found) << found.error().message;
    EXPECT_EQ(found->what, "the build tree");
    // Generated content first, then the committed content/ folder.
    ASSERT_EQ(found->roots.size(), 2u);
    EXPECT_EQ(found->roots[0], std::string(ZUV_BINARY_DIR) + "/content");
    EXPECT_TRUE(std::filesystem::exists(found->roots[1] + "/Level.json"));
}

TEST_F(ContentSearchTest, UseSetsTheRootsOnlyWhenContentIsFound) {
    // The roots belong to the process, not to this fixture, so they are saved here and set again
    // below for later tests.
    std::vector<std::string> saved = Resources::ContentRoots();
    Catalogue(elsewhere.path);
    ASSERT_TRUE(ContentSearch::Use(elsewhere.path));
    EXPECT_EQ(Resources::ContentRoots(), std::vector<std::string>{elsewhere.path});
    // A failed Use must leave the roots of the last successful one in place.
    EXPECT_FALSE(ContentSearch::Use(elsewhere.File("nothing")));
    EXPECT_EQ(Resources::ContentRoots(), std::vector<std::string>{elsewhere.path});
    Resources::SetContentRoots(saved);
    // The test program runs from the build's folder.
    EXPECT_TRUE(std::filesystem::equivalent(ContentSearch::ProgramDir(), ZUV_BINARY_DIR));
}

}  // namespace

// Song delivery against a loopback content server: level 1 from the app, first downloads with their
// progress, cache hits, every kind of failure and the error panel's retry and home.
#include <httplib.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>

#include "DeliveryFixture.h"
#include "platform/app/InputScript.h"
#include "platform/input/Input.h"
#include "platform/io/FileUrl.h"
#include "platform/io/Sha256.h"

namespace {

using contentserver::Fault;

// The archive the server folder holds for a level, byte for byte. The tests compare cache files
// and reported sizes against it, and write it into the cache themselves to stand for an earlier
// download.
std::vector<uint8_t> ServerFile(int id) {
    return *zuv::Files::ReadBytes(DeliveryFixture::ServerDir() + "/song_" + std::to_string(id));
}

// N of "Downloading: N% (Just The First Time)", or -1 for any other text.
int ShownPercent(const std::string& text) {
    // Head and tail are 13 and 23 characters, so a text of 36 or fewer has no room for a digit
    // between them and is turned away before the length is subtracted below, which could otherwise
    // wrap. "Downloading: 42% (Just The First Time)" has 38, leaves "42" and gives 42.
    const std::string head = "Downloading: ", tail = "% (Just The First Time)";
    if (text.size() <= head.size() + tail.size() || text.rfind(head, 0) != 0 || !text.ends_with(tail)) return -1;
    const std::string digits = text.substr(head.size(), text.size() - head.size() - tail.size());
    // At most three characters, all of them digits, so stoi can neither throw nor overflow; "7.5"
    // or "-1" gives -1. A number such as 250 still passes, which is why the caller checks the
    // upper bound of 100 itself.
    if (digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(digits);
}

// [SECTION] Level 1, first downloads and cache hits

TEST_F(DeliveryFixture, LevelOneComesFromTheAppWithoutNetworkOrFiles) {
    bundle->DownLoadLevel(1);
    // The whole list is compared before a frame has run: level 1 must be complete when the call
    // returns, with no LOADING or Downloading text on the way.
    EXPECT_EQ(StatusTexts(), std::vector<std::string>{"100% Complete!"});
    EXPECT_EQ(SongName(), bundle->Song_1->Name());
    EXPECT_TRUE(LevelBuilt());
    EXPECT_TRUE(bundle->Loading->gameObject()->activeSelf());
    // A request or file write started by the call but carried out later would show up during these
    // frames.
    zuv::Headless::Frames(5);
    EXPECT_EQ(server.Requests(), 0);
    EXPECT_TRUE(SongFiles().empty());
    EXPECT_TRUE(Events("download").empty());
}

TEST_F(DeliveryFixture, FirstDownloadShowsRisingPercentagesThenTheNextIsAHitWithTheServerGone) {
    server.SetRate(1500 * 1000);  // about a second for a song: many frames of progress
    bundle->DownLoadLevel(2);
    ASSERT_EQ(StatusTexts().size(), 2u) << "the first check replaces LOADING in the same frame";
    EXPECT_EQ(StatusTexts()[0], "LOADING: 0%");
    EXPECT_EQ(StatusTexts()[1], "Downloading: 0% (Just The First Time)");
    EXPECT_FALSE(LevelBuilt());
    // Ended() is awaited rather than Delivered(), so a failed download stops the wait too and the
    // next line reports it as an open error panel.
    ASSERT_TRUE(RunUntil([this] { return Ended(); }));
    ASSERT_TRUE(Delivered()) << "error panel open";

    std::vector<std::string> texts = StatusTexts();
    EXPECT_EQ(texts.back(), "100% Complete!");
    // Starting at -1 lets the first percentage, 0, count as a rise. After that a repeated or
    // falling number fails the test.
    int last = -1;
    size_t percentages = 0;
    // Skips the first text, "LOADING: 0%", and the last, "100% Complete!"; with 8 texts it looks
    // at indexes 1 to 6. Writing i + 1 on the left keeps the unsigned size from being decremented
    // below zero.
    for (size_t i = 1; i + 1 < texts.size(); ++i) {
        int percent = ShownPercent(texts[i]);
        ASSERT_GE(percent, 0) << texts[i];
        EXPECT_GT(percent, last) << "each change of the label shows a higher whole percentage";
        EXPECT_LE(percent, 100);
        last = percent;
        ++percentages;
    }
    EXPECT_GE(percentages, 5u);
    EXPECT_EQ(SongName(), "song_2.ogg");
    EXPECT_TRUE(LevelBuilt());
    // The exact list matters: a temporary file left beside the finished song would be a second
    // entry.
    EXPECT_EQ(SongFiles(), std::vector<std::string>{"song_2"});
    EXPECT_EQ(*zuv::Files::ReadBytes(data.File("song_2")), ServerFile(2));
    auto downloads = Events("download");
    ASSERT_GE(downloads.size(), 2u);
    EXPECT_EQ(downloads.front()["state"], "start");
    EXPECT_EQ(downloads.back()["state"], "done");
    EXPECT_EQ(downloads.back()["bytes"], ServerFile(2).size());

    // With the server stopped, the second delivery can succeed from the cache file alone.
    server.Stop();
    events.clear();
    // The first delivery left song_2.ogg here. Clearing it means the name check further down
    // passes only if the hit assigns the clip again.
    MUSIC::instance->SongPlay = nullptr;
    const long long frame = zuv::Engine::Get().frameCount();
    bundle->DownLoadLevel(2);
    EXPECT_EQ(zuv::Engine::Get().frameCount(), frame) << "a hit completes within the call";
    EXPECT_EQ(StatusTexts(), std::vector<std::string>{"100% Complete!"});
    EXPECT_EQ(SongName(), "song_2.ogg");
    ASSERT_EQ(Events("download").size(), 1u);
    EXPECT_EQ(Events("download")[0]["state"], "hit");
}

// Whatever the server holds, a cached song is used as it is.
TEST_F(DeliveryFixture, ACachedSongIsDeliveredWithoutARequest) {
    // The cache file is placed by hand, so this test depends on no earlier download. The server is
    // then set to fail, and a delivery that asked it first would not get its song there.
    ASSERT_TRUE(zuv::Files::WriteBytes(data.File("song_5"), ServerFile(5)));
    server.SetFault(Fault::ServerError);
    bundle->DownLoadLevel(5);
    EXPECT_TRUE(Delivered());
    EXPECT_EQ(SongName(), "song_5.ogg");
    zuv::Headless::Frames(3);
    EXPECT_EQ(server.Requests(), 0);
}

// [SECTION] Failures

struct FaultCase {
    const char* name;
    Fault fault;
    bool refused;  // no server listening at all
};

// Joins the delivery fixture with a test parameter, so every fault runs against a newly set up
// scene and server.
class DeliveryFaults : public DeliveryFixture, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DeliveryFaults, EndInTheErrorPanelAfterTheWaitWithNothingWritten) {
    const FaultCase& c = GetParam();
    // The refused case carries Fault::None because a stopped server has no answer to spoil; the
    // other cases leave the server running and choose how it misbehaves.
    if (c.refused) server.Stop();
    server.SetFault(c.fault);
    // Kept to show later that a failed download leaves the current song in place instead of
    // clearing it or putting a broken clip there.
    const std::string before = SongName();
    bundle->DownLoadLevel(3);
    // Waiting for either outcome lets a wrongly accepted body end the wait at once. The next line
    // then tells the two apart.
    ASSERT_TRUE(RunUntil([this] { return ErrorPanelOpen() || Delivered(); }, 30));
    ASSERT_TRUE(ErrorPanelOpen()) << "delivered in spite of the fault";

    EXPECT_EQ(Status(), "Download Error!");
    EXPECT_FALSE(LevelBuilt());
    EXPECT_EQ(SongName(), before);
    EXPECT_TRUE(SongFiles().empty()) << "no cache file and no temporary file";
    auto downloads = Events("download");
    ASSERT_FALSE(downloads.empty());
    EXPECT_EQ(downloads.back()["state"], "error");
    double failedAt = downloads.back()["t"];
    auto panels = Events("panel");
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0]["name"], "ErrorNetwork");
    // The panel must open 1.5 after the error event, give or take one frame of a sixtieth and a
    // little rounding. An error at 2.0 allows the panel from about 3.483 to 3.517.
    EXPECT_NEAR(double(panels[0]["t"]) - failedAt, 1.5, 1.0 / 60 + 1e-6);
    EXPECT_EQ(StatusTexts().back(), "Download Error!");
}

// The lambda turns the name field into the test's suffix. GoogleTest takes letters, digits and
// underscores there and needs each name to be unique within the suite, so a new row must keep to
// that.
INSTANTIATE_TEST_SUITE_P(Kinds, DeliveryFaults,
                         ::testing::Values(FaultCase{"Refused", Fault::None, true},
                                           FaultCase{"NotFound", Fault::NotFound, false},
                                           FaultCase{"ServerError", Fault::ServerError, false},
                                           FaultCase{"CutWithLength", Fault::Cut, false},
                                           FaultCase{"CutWithoutLength", Fault::CutNoLength, false},
                                           FaultCase{"SlowPastTheStallLimit", Fault::Slow, false},
                                           FaultCase{"NeverAnswers", Fault::Silent, false},
                                           FaultCase{"WrongBytes", Fault::WrongBytes, false},
                                           FaultCase{"NotAZip", Fault::NotZip, false},
                                           FaultCase{"ZipWithoutTheClip", Fault::NoClip, false},
                                           FaultCase{"BadOggInside", Fault::BadOgg, false},
                                           FaultCase{"WrongSizeAndHash", Fault::Repacked, false},
                                           FaultCase{"LongerThanPublished", Fault::Endless, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The published size bounds the body: a server that sends more is cut off at that size and a
// byte, not after the platform's limit of many songs.
TEST_F(DeliveryFixture, ABodyLongerThanThePublishedSongIsCutAtItsSize) {
    server.SetFault(Fault::Endless);
    bundle->DownLoadLevel(3);
    ASSERT_TRUE(RunUntil([this] { return ErrorPanelOpen() || Delivered(); }, 30));
    ASSERT_TRUE(ErrorPanelOpen());
    const uint64_t published = ServerFile(3).size();
    auto downloads = Events("download");
    ASSERT_FALSE(downloads.empty());
    EXPECT_EQ(downloads.back()["state"], "error");
    // The count in the error event may reach the published size but not pass it, even though more
    // bytes were on offer.
    EXPECT_LE(downloads.back()["bytes"].get<uint64_t>(), published);
    const std::string why = downloads.back()["why"];
    // The reason must quote the published size itself: for a song of 5000 bytes the search is for
    // "larger than 5000 bytes". This tells the cut at the song's own size from one at some general
    // limit.
    EXPECT_NE(why.find("larger than " + std::to_string(published) + " bytes"), std::string::npos) << why;
    EXPECT_TRUE(SongFiles().empty());
}

TEST_F(DeliveryFixture, RetryStartsOverFromZeroAndSucceedsOnceTheServerIsMended) {
    server.SetFault(Fault::ServerError);
    bundle->DownLoadLevel(4);
    ASSERT_TRUE(RunUntil([this] { return ErrorPanelOpen(); }));

    // Still failing: every retry ends in the panel again.
    events.clear();
    // The events were cleared just before the click, so the first status text found below belongs
    // to the retry and not to the first attempt.
    Click("RetryButton");
    EXPECT_FALSE(ErrorPanelOpen());
    ASSERT_FALSE(StatusTexts().empty());
    EXPECT_EQ(StatusTexts()[0], "LOADING: 0%");
    ASSERT_TRUE(RunUntil([this] { return ErrorPanelOpen(); }));
    EXPECT_EQ(Status(), "Download Error!");

    // The fault is lifted while the panel is open, so it is the next click's request that meets
    // the working server.
    server.SetFault(Fault::None);
    events.clear();
    Click("RetryButton");
    EXPECT_EQ(StatusTexts()[0], "LOADING: 0%");
    ASSERT_TRUE(RunUntil([this] { return Ended(); }));
    EXPECT_TRUE(Delivered());
    EXPECT_EQ(SongName(), "song_4.ogg");
    EXPECT_TRUE(LevelBuilt());
    EXPECT_EQ(SongFiles(), std::vector<std::string>{"song_4"});
    // One request for the first attempt, one for the failing retry and one for the successful
    // retry. A higher count would mean that the delivery repeats requests by itself.
    EXPECT_EQ(server.Requests(), 3);
}

TEST_F(DeliveryFixture, HomeFromTheErrorPanelReturnsToTheMenuWithNothingCached) {
    server.SetFault(Fault::NotFound);
    bundle->DownLoadLevel(6);
    ASSERT_TRUE(RunUntil([this] { return ErrorPanelOpen(); }));
    Click("ButtonHome");
    EXPECT_FALSE(bundle->ErrorNetwork->activeSelf());
    EXPECT_TRUE(menu->activeSelf());
    EXPECT_FALSE(world.screen->gameObject()->activeSelf());
    EXPECT_EQ(homes, 1);
    EXPECT_FALSE(LevelBuilt());
    // Gives a late retry or file write time to appear after the menu is back.
    zuv::Headless::Frames(120);
    EXPECT_TRUE(SongFiles().empty());
    auto panels = Events("panel");
    // One event for the panel opening and one for its closing; a third would mean that it came
    // back after the player had left.
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[1]["open"], false);
}

// A cache file that does not hold the published song is deleted and the song downloaded again.
TEST_F(DeliveryFixture, ADamagedCacheFileIsDeletedAndDownloadedAgain) {
    std::vector<uint8_t> good = ServerFile(7);
    // Keeps the first half of the archive, rounded down: 1001 bytes become 500.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<uint8_t> flipped = good;
    // Changes the lowest bit of the middle byte and keeps the length, so a comparison of sizes
    // alone would accept this file.
    flipped[flipped.size() / 2] ^= 1;
    // The damages differ in what they can slip past: the flipped bit keeps the right size, while
    // the other level's archive is a sound file that holds the wrong song.
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> damages = {
        {"garbage", {'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'}},
        {"truncated", truncated},
        {"one bit flipped", flipped},
        {"another level's archive", ServerFile(8)},
        {"empty", {}},
    };
    for (const auto& [what, bytes] : damages) {
        SCOPED_TRACE(what);
        // Overwrites the good file the previous round left behind, so the rounds do not depend on
        // their order.
        ASSERT_TRUE(zuv::Files::WriteBytes(data.File("song_7"), bytes));
        events.clear();
        bundle->DownLoadLevel(7);
        // A hit would show "100% Complete!" as its first text; "LOADING: 0%" shows that the
        // damaged file was refused before anything was delivered.
        EXPECT_EQ(StatusTexts().front(), "LOADING: 0%") << "not taken as a hit";
        ASSERT_TRUE(RunUntil([this] { return Ended(); }));
        EXPECT_TRUE(Delivered());
        EXPECT_EQ(*zuv::Files::ReadBytes(data.File("song_7")), good);
        EXPECT_EQ(SongFiles(), std::vector<std::string>{"song_7"});
    }
}

// Stopping the routine (its object deactivated) ends the request and leaves no partial file.
TEST_F(DeliveryFixture, AStoppedDownloadReleasesItsRequestAndItsPartialFile) {
    // Slow enough that the transfer is still running when the routine is stopped some 20 frames
    // later.
    server.SetRate(200 * 1000);
    bundle->DownLoadLevel(9);
    ASSERT_TRUE(RunUntil([this] { return SongFiles().size() == 1 && server.Requests() == 1; }));
    zuv::Headless::Frames(20);
    // The partial file has a name of its own, so an unfinished transfer is never found under the
    // cache name song_9.
    EXPECT_EQ(SongFiles(), std::vector<std::string>{"song_9.download"});
    bundle->gameObject()->SetActive(false);
    // No frame runs between the deactivation and this check, so the clean-up has to happen inside
    // SetActive(false) itself.
    EXPECT_TRUE(SongFiles().empty());
    EXPECT_FALSE(LevelBuilt());
}

// The overlay's cancel button shows only while a song downloads; it ends the transfer, leaves no
// partial file, keeps what was cached and stored, and goes back to the menu.
TEST_F(DeliveryFixture, CancelOnTheOverlayStopsTheDownloadAndGoesHomeWithNothingLost) {
    ASSERT_TRUE(zuv::Files::WriteBytes(data.File("song_3"), ServerFile(3)));
    bundle->DownLoadLevel(3);
    EXPECT_FALSE(bundle->CancelDownload->activeSelf()) << "a cache hit has nothing to cancel";
    bundle->DownLoadLevel(1);
    EXPECT_FALSE(bundle->CancelDownload->activeSelf()) << "level 1 comes with the app";
    // The two deliveries above built a level. It is removed here so that LevelBuilt() at the end
    // speaks for level 9 alone.
    SpawnNode::instance->DestroyMap();

    server.SetRate(200 * 1000);
    bundle->DownLoadLevel(9);
    // Two files are the cached song_3 and the partial song_9; together with the one request they
    // show that the transfer is under way.
    ASSERT_TRUE(RunUntil([this] { return SongFiles().size() == 2 && server.Requests() == 1; }));
    zuv::Headless::Frames(10);
    EXPECT_TRUE(bundle->CancelDownload->activeSelf());
    EXPECT_EQ(bundle->CancelDownload->name(), "ButtonCancelDownload");
    // As a script clicks it: by name, the one active button there, not covered.
    auto script = zuv::InputScript::Parse(R"({"click":"ButtonCancelDownload"})");
    ASSERT_TRUE(script.ok()) << script.error().message;
    // Replaces the engine's input polling: the frame's input is opened first and the script then
    // adds its pointer events to it. The script is captured by reference, so it has to live as
    // long as frames are run with this callback.
    zuv::Engine::Get().pollInput = [&script] {
        zuv::Input::BeginFrame();
        script->BeforeInput();
    };
    script->Start();
    // Stops as soon as the script finishes or fails, and after ten frames in any case, so a button
    // that cannot be clicked ends in the checks below instead of an endless loop.
    for (int i = 0; i < 10 && !script->finished() && !script->failed(); ++i) zuv::Headless::Frame();
    EXPECT_FALSE(script->failed());
    EXPECT_TRUE(script->finished());
    zuv::Headless::Frame();
    EXPECT_FALSE(bundle->CancelDownload->activeSelf());
    EXPECT_EQ(SongFiles(), std::vector<std::string>{"song_3"}) << "the partial file is gone, the cache kept";
    EXPECT_EQ(*zuv::Files::ReadBytes(data.File("song_3")), ServerFile(3));
    EXPECT_TRUE(menu->activeSelf());
    EXPECT_FALSE(world.screen->gameObject()->activeSelf());
    EXPECT_EQ(homes, 1);
    EXPECT_FALSE(ErrorPanelOpen());
    ASSERT_FALSE(Events("download").empty());
    // A cancel has a state of its own, distinct from the "error" that a failed transfer reports.
    EXPECT_EQ(Events("download").back()["state"], "cancelled");
    zuv::Headless::Frames(120);  // nothing of the cancelled download comes back later
    EXPECT_FALSE(LevelBuilt());
    EXPECT_FALSE(ErrorPanelOpen());
    EXPECT_EQ(SongFiles(), std::vector<std::string>{"song_3"});

    // The next try downloads the song whole.
    server.SetRate(0);
    bundle->DownLoadLevel(9);
    ASSERT_TRUE(RunUntil([this] { return Ended(); }));
    EXPECT_TRUE(Delivered());
    EXPECT_FALSE(bundle->CancelDownload->activeSelf());
    // Equal bytes show that nothing of the cancelled transfer was mixed into the new file.
    EXPECT_EQ(*zuv::Files::ReadBytes(data.File("song_9")), ServerFile(9));
}

// [SECTION] Songs from a folder (file: addresses)

// The content address names a folder of this machine: the archive goes through the delivery as a
// download does, checks and cache alike, and the server is never asked.
TEST_F(DeliveryFixture, ASongFromAFolderIsCheckedAndCachedAsADownloadThenIsAHit) {
    zuv::test::TempDir folder;
    ASSERT_TRUE(zuv::Files::WriteBytes(folder.File("song_5"), ServerFile(5)));
    // The address is a prefix to which the delivery appends the level number: a folder path ending
    // in "song_" plus "5" names the file song_5. The check of the start event's url below relies
    // on this.
    bundle->urlAndroid = zuv::FileUrl::FromPath(folder.File("song_"));
    bundle->DownLoadLevel(5);
    ASSERT_FALSE(StatusTexts().empty());
    EXPECT_EQ(StatusTexts()[0], "LOADING: 0%");
    ASSERT_TRUE(RunUntil([this] { return Ended(); }));
    ASSERT_TRUE(Delivered()) << "error panel open";
    EXPECT_EQ(SongName(), "song_5.ogg");
    EXPECT_TRUE(LevelBuilt());
    EXPECT_EQ(SongFiles(), std::vector<std::string>{"song_5"});
    EXPECT_EQ(*zuv::Files::ReadBytes(data.File("song_5")), ServerFile(5));
    auto downloads = Events("download");
    ASSERT_GE(downloads.size(), 2u);
    EXPECT_EQ(downloads.front()["state"], "start");
    EXPECT_EQ(downloads.front()["url"], bundle->urlAndroid + "5");
    EXPECT_EQ(downloads.back()["state"], "done");
    EXPECT_EQ(downloads.back()["bytes"], ServerFile(5).size());
    EXPECT_EQ(server.Requests(), 0);

    // The folder may go: the cache holds the song.
    std::filesystem::remove(folder.File("song_5"));
    events.clear();
    bundle->DownLoadLevel(5);
    EXPECT_EQ(StatusTexts(), std::vector<std::string>{"100% Complete!"});
    ASSERT_EQ(Events("download").size(), 1u);
    EXPECT_EQ(Events("download")[0]["state"], "hit");
}

// The name does double duty: Lay() picks the damage by it, and the test's suffix is made from it.
// Renaming a row therefore means changing Lay() as well.
struct FolderFault {
    const char* name;
    const char* why;  // a part of the logged reason
};

// Adds to the delivery fixture a way to put a faulty song 6 into a folder.
class DeliveryFromAFolder : public DeliveryFixture, public ::testing::WithParamInterface<FolderFault> {
protected:
    // What lies at song_6 in the folder.
    void Lay(const std::string& name, const std::string& path) {
        // The first three names alter this copy and fall through to the plain write at the end.
        // The special kinds create something else in its place, and "missing" matches no branch
        // and leaves the path empty.
        std::vector<uint8_t> good = ServerFile(6);
        if (name == "damaged") good[good.size() / 2] ^= 0x10;
        // One byte short, and one byte long on the next line: the smallest errors in size, each
        // with its own expected reason in the list of cases.
        if (name == "truncated") good.resize(good.size() - 1);
        if (name == "longer") good.push_back(0);
        if (name == "fifo") {
            // Opening a named pipe for reading normally blocks until someone writes to it. The
            // delivery has to refuse it by its file type, or it would hang here.
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
        } else if (name == "link-to-device") {
            // /dev/zero can be read without end and the path itself is a symbolic link, so the
            // type that counts is that of the link's target.
            std::filesystem::create_symlink("/dev/zero", path);
        } else if (name == "folder") {
            std::filesystem::create_directories(path);
        } else if (name == "another-level") {
            ASSERT_TRUE(zuv::Files::WriteBytes(path, ServerFile(8)));  // smaller than level 6's
        } else if (name != "missing") {
            ASSERT_TRUE(zuv::Files::WriteBytes(path, good));
        }
    }
};

TEST_P(DeliveryFromAFolder, AFaultyFileEndsInTheErrorPanelWithNothingCached) {
    const FolderFault& c = GetParam();
    zuv::test::TempDir folder;
    Lay(c.name, folder.File("song_6"));
    bundle->urlAndroid = zuv::FileUrl::FromPath(folder.File("song_"));
    bundle->DownLoadLevel(6);
    ASSERT_TRUE(RunUntil([this] { return ErrorPanelOpen() || Delivered(); }, 30));
    ASSERT_TRUE(ErrorPanelOpen()) << "delivered in spite of the fault";
    EXPECT_EQ(Status(), "Download Error!");
    EXPECT_FALSE(LevelBuilt());
    EXPECT_TRUE(SongFiles().empty()) << "no cache file and no temporary file";
    auto downloads = Events("download");
    ASSERT_FALSE(downloads.empty());
    EXPECT_EQ(downloads.back()["state"], "error");
    const std::string why = downloads.back()["why"];
    // The reason is matched by a fragment because the full text contains paths and sizes that
    // vary. The same fragment must also reach the log.
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_TRUE(log.Heard(c.why));
    EXPECT_EQ(server.Requests(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeliveryFromAFolder,
                         ::testing::Values(FolderFault{"missing", "song_6 does not exist"},
                                           FolderFault{"damaged", "does not match its SHA-256"},
                                           FolderFault{"truncated", "bytes where the manifest says"},
                                           FolderFault{"longer", "is larger than the"},
                                           FolderFault{"another-level", "where the manifest says"},
                                           FolderFault{"fifo", "is not a regular file"},
                                           FolderFault{"link-to-device", "is not a regular file"},
                                           FolderFault{"folder", "is not a regular file"}),
                         [](const auto& info) {
                             // GoogleTest allows no hyphens in a test name, so "link-to-device"
                             // becomes "linktodevice". The parameter itself keeps its hyphens,
                             // which Lay() compares against.
                             std::string name = info.param.name;
                             std::erase(name, '-');
                             return name;
                         });

// [SECTION] Percentages are truncated

// Serves a body of 100000 bytes: 99900 at once, the rest when the test lets it go.
class HeldServer {
public:
    // The route is registered before the server listens, and the port is bound before the thread
    // starts, so the number is known when the constructor returns. The final wait keeps a test
    // from connecting too early.
    HeldServer() {
        server.Get("/song_10", [this](const httplib::Request&, httplib::Response& res) {
            // httplib calls this provider again with a growing offset until kSize bytes have been
            // sent. At offset 0 it writes 99900 bytes; at offset 99900 it waits for the release
            // and writes the last 100.
            res.set_content_provider(kSize, "application/zip", [this](size_t offset, size_t, httplib::DataSink& sink) {
                static const std::string zeros(kSize, '\0');
                size_t end = offset < kFirst ? kFirst : kSize;
                if (offset >= kFirst) {
                    // The deadline frees the server's thread even if a test never sets release.
                    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                    while (!release && std::chrono::steady_clock::now() < deadline)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                sink.write(zeros.data() + offset, end - offset);
                return true;
            });
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        zuv::test::AwaitListening(server);
    }
    ~HeldServer() {
        // The order matters: a provider still waiting is let go first, then the server is stopped
        // so that listening returns, and then the thread is joined. Destroying a thread that is
        // still joinable would end the program.
        release = true;
        server.stop();
        thread.join();
    }
    // 99900 of 100000 is 0.999, that is 99.9 percent, which truncates to 99 but would round to
    // 100.
    static constexpr size_t kSize = 100000, kFirst = 99900;
    httplib::Server server;
    std::thread thread;
    // Atomic because the test's thread sets it while a server thread polls it.
    std::atomic<bool> release{false};
    int port = 0;
};

TEST_F(DeliveryFixture, AProgressOf0999Shows99) {
    HeldServer held;
    bundle->urlAndroid = "http://127.0.0.1:" + std::to_string(held.port) + "/song_";
    bundle->DownLoadLevel(10);
    ASSERT_TRUE(RunUntil([this] { return Status().find("99%") != std::string::npos; }, 10));
    EXPECT_EQ(Status(), "Downloading: 99% (Just The First Time)");
    // Lets the last 100 bytes go, so the transfer itself completes and the failure that follows
    // comes from the content.
    held.release = true;
    ASSERT_TRUE(RunUntil([this] { return ErrorPanelOpen(); }));  // zeros are no archive
    EXPECT_TRUE(SongFiles().empty());
}

// [SECTION] Menu music

TEST_F(DeliveryFixture, MenuMusicIsTheCachedSongOrNone) {
    bundle->PlayMainMusic(1);
    EXPECT_EQ(SongName(), bundle->Song_1->Name());

    bundle->PlayMainMusic(3);  // never downloaded
    // The song set by the call before must be cleared too: a level without a cached song gives
    // silence, not the previous level's music.
    EXPECT_EQ(MUSIC::instance->SongPlay, nullptr);

    ASSERT_TRUE(zuv::Files::WriteBytes(data.File("song_3"), ServerFile(3)));
    bundle->PlayMainMusic(3);
    EXPECT_EQ(SongName(), "song_3.ogg");

    // A damaged cache file is deleted and gives no song. Unlike DownLoadLevel, the menu does not
    // fetch a replacement, as the request count of zero at the end confirms.
    ASSERT_TRUE(zuv::Files::WriteText(data.File("song_11"), "damaged"));
    bundle->PlayMainMusic(11);
    EXPECT_EQ(MUSIC::instance->SongPlay, nullptr);
    EXPECT_FALSE(zuv::Files::Exists(data.File("song_11")));
    EXPECT_EQ(server.Requests(), 0);
}

}  // namespace

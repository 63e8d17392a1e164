// A song file opened as a streamed clip: named as asked, and a file that gives none says whether
// it could not be read or is no Ogg Vorbis song, so that each caller can word its message.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "audio/SongClip.h"
#include "authoring/SongFile.h"
#include "platform/audio/AudioClip.h"
#include "support/TestSupport.h"

using namespace zuv;

namespace {

const std::string kPacked = std::string(ZUV_BINARY_DIR) + "/content/songs/song_1.ogg";

}  // namespace

TEST(SongClip, ASongFileBecomesAStreamedClipUnderTheNameAsked) {
    SongClip::Opened opened = SongClip::Open(kPacked, "song_100001.ogg");
    ASSERT_NE(opened.clip, nullptr) << opened.why;
    EXPECT_EQ(opened.clip->Name(), "song_100001.ogg");
    EXPECT_TRUE(opened.clip->Streamed());
    EXPECT_GT(opened.clip->Length(), 1.0);
    EXPECT_TRUE(opened.why.empty());
}

TEST(SongClip, AFileThatGivesNoClipSaysWhichStepFailed) {
    test::TempDir dir;
    std::ofstream(dir.File("notes.ogg")) << "these are not the song's bytes";
    struct Case {
        std::string path;
        bool unreadable;
        std::string whyStarts;  // the reader names the file, the decoder the clip
        std::string designerWhy;
    };
    for (const Case& c :
         {Case{dir.File("missing.ogg"), true, "cannot open " + dir.File("missing.ogg"),
               "cannot open " + dir.File("missing.ogg")},
          Case{dir.File("notes.ogg"), false, "audio clip clip.ogg: ",
               dir.File("notes.ogg") + " cannot be opened as a song (the game plays Ogg Vorbis): "}}) {
        SongClip::Opened opened = SongClip::Open(c.path, "clip.ogg");
        EXPECT_EQ(opened.clip, nullptr) << c.path;
        EXPECT_EQ(opened.unreadable, c.unreadable) << c.path;
        EXPECT_FALSE(opened.why.empty()) << c.path;
        EXPECT_EQ(opened.why.rfind(c.whyStarts, 0), 0u) << opened.why;
        // The designer's --song names the file once, first.
        Result<std::shared_ptr<AudioClip>> designer = SongFile::Open(c.path);
        ASSERT_FALSE(designer.ok()) << c.path;
        EXPECT_EQ(designer.error().message.rfind(c.designerWhy, 0), 0u) << designer.error().message;
        EXPECT_EQ(designer.error().message.find("audio clip "), std::string::npos)
            << designer.error().message;
    }
}

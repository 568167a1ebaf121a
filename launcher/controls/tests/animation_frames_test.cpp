// The animation file decides all or nothing: these cases pin what makes an animation playable,
// the order its frames play in, how frame names find the folder's bitmaps and how bitmaps taken
// from the shared image table outlive one screen.
#include <gtest/gtest.h>
#include <map>
#include "animation_frames.h"
#include "image_table.h"
#include "test_support.h"

using namespace controls;

namespace {

void WriteTinyBmp(const std::wstring& path)
{
    testsupport::WriteBmp(path, 1, 1, [](int, int) { return RGB(0x30, 0x20, 0x10); });
}

void WriteFile(const std::wstring& path, const char* text)
{
    testsupport::WriteBytes(path, text, strlen(text));
}

// The keys of the ANIMATION section as the launcher's INI cache would give them.
AnimationKeyReader Keys(std::map<std::wstring, std::wstring> keys)
{
    // The lambda keeps its own copy of the map, so the reader stays usable after the parameter is
    // gone. Key names are compared exactly, case included, and an absent key reads as an empty
    // string, the same as a key with no value.
    return [keys](const wchar_t* key) {
        auto it = keys.find(key);
        return it == keys.end() ? std::wstring() : it->second;
    };
}

// One INI body with the key values handed in beside it. For an unplayable case frames stays empty
// and interval 0, because the loop compares both fields after a refusal too: a refused read must
// leave nothing half filled in the script.
struct ScriptCase {
    const char* name;
    const wchar_t* frameSection;  // body of the FRAMES section
    // Kept apart from the ANIMATION section written to the file, so a case can leave FILE out of
    // the reader while the file on disk still names it.
    std::map<std::wstring, std::wstring> keys;
    bool playable;
    std::vector<std::wstring> frames;
    int interval;
};

TEST(AnimationScript, PlayableOnlyWhenKeysSectionAndEveryFrameFileAreThere)
{
    // The rows also pin smaller rules: the value 150ms gives an interval of 150, the section name
    // frames finds FRAMES, and one missing bitmap refuses the whole list although anim01.bmp
    // beside it exists.
    const ScriptCase cases[] = {
        {"three frames", L"anim01.bmp\nanim02.bmp\nanim03.bmp\n", {{L"FILE", L"FRAMES"}, {L"INTERVAL", L"200"}},
         true, {L"anim01.bmp", L"anim02.bmp", L"anim03.bmp"}, 200},
        {"comments neither counted nor shown", L";first\nanim02.bmp\n;anim01.bmp\nanim03.bmp\n",
         {{L"FILE", L"FRAMES"}, {L"INTERVAL", L"150ms"}}, true, {L"anim02.bmp", L"anim03.bmp"}, 150},
        {"a frame may repeat", L"anim01.bmp\nanim02.bmp\nanim01.bmp\n", {{L"FILE", L"frames"}, {L"INTERVAL", L"50"}},
         true, {L"anim01.bmp", L"anim02.bmp", L"anim01.bmp"}, 50},
        {"no FILE key", L"anim01.bmp\n", {{L"INTERVAL", L"200"}}, false, {}, 0},
        {"no INTERVAL key", L"anim01.bmp\n", {{L"FILE", L"FRAMES"}}, false, {}, 0},
        {"section named by FILE missing", L"anim01.bmp\n", {{L"FILE", L"OTHER"}, {L"INTERVAL", L"200"}}, false, {}, 0},
        {"only comments", L";anim01.bmp\n", {{L"FILE", L"FRAMES"}, {L"INTERVAL", L"200"}}, false, {}, 0},
        {"a listed frame file is missing", L"anim01.bmp\nmissing.bmp\n", {{L"FILE", L"FRAMES"}, {L"INTERVAL", L"200"}},
         false, {}, 0},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir(L"kvanim");
        // The same three bitmaps exist for every case, so only the section body and the keys
        // decide the outcome; missing.bmp is never written.
        for (const wchar_t* frame : {L"anim01.bmp", L"anim02.bmp", L"anim03.bmp"})
            WriteTinyBmp(dir.file(frame));
        // The INI file sits in the folder of the bitmaps because frames are looked up beside it;
        // the script's folder is compared with this directory below.
        std::wstring ini = dir.file(L"anime.ini");
        testsupport::WriteUtf16Ini(ini, std::wstring(L"[ANIMATION]\nFILE=FRAMES\n[FRAMES]\n") + c.frameSection);
        AnimationScript script;
        ASSERT_EQ(ReadAnimationScript(ini, Keys(c.keys), script), c.playable);
        EXPECT_EQ(script.frames, c.frames);
        EXPECT_EQ(script.interval, c.interval);
        if (c.playable) {
            EXPECT_EQ(script.folder, dir.path());
        }
    }
}

// The keys are the complete pair that plays elsewhere, so the refusal has to come from the file
// name, which gives no folder to look for frames in.
TEST(AnimationScript, AFileNameWithoutFolderIsNotPlayable)
{
    AnimationScript script;
    EXPECT_FALSE(ReadAnimationScript(L"anime.ini", Keys({{L"FILE", L"FRAMES"}, {L"INTERVAL", L"200"}}), script));
}

TEST(AnimationScript, IntervalTakesLeadingDigitsWithSign)
{
    // Leading blanks are skipped, one sign is taken, and reading stops at the first character that
    // is no digit: the blanks and the x around -5 drop out, and 12 34 ends at 12. Text without
    // leading digits gives 0.
    const std::pair<const wchar_t*, int> cases[] = {
        {L"200", 200}, {L"  -5x", -5}, {L"+7", 7}, {L"abc", 0}, {L"", 0}, {L"12 34", 12},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeadingInteger(c.first), c.second) << static_cast<const void*>(c.first);
}

TEST(AnimationScript, FramesPlayInOrderAndWrapToTheFirst)
{
    // Frame numbers start at 1, not 0. Six advances after the first reading give seven entries,
    // two full rounds and the return to 1.
    FrameCursor cursor(3);
    std::vector<int> shown{cursor.current()};
    for (int i = 0; i < 6; ++i) {
        cursor.Advance();
        shown.push_back(cursor.current());
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 1, 2, 3, 1}));
    // With one frame the first advance already wraps, back to the same frame.
    FrameCursor single(1);
    single.Advance();
    EXPECT_EQ(single.current(), 1);
}

TEST(AnimationBitmaps, LoadsEveryBmpOfTheFolderAndFindsThemWithoutRegardToCase)
{
    testsupport::TempDir dir(L"kvanim");
    WriteTinyBmp(dir.file(L"Anim01.BMP"));
    WriteTinyBmp(dir.file(L"anim02.bmp"));
    WriteFile(dir.file(L"notes.txt"), "not a bitmap");
    // A directory whose name ends in .bmp must not be counted or found; the expected count of 2
    // leaves out both it and the text file.
    CreateDirectoryW(dir.file(L"folder.bmp").c_str(), nullptr);
    AnimationBitmaps bitmaps;
    EXPECT_EQ(bitmaps.Load(dir.path()), 2u);
    EXPECT_NE(bitmaps.Find(L"anim01.bmp"), nullptr);
    EXPECT_NE(bitmaps.Find(L"ANIM02.BMP"), nullptr);
    // A name that is only the beginning of a loaded one finds nothing: case is ignored, length is
    // not.
    EXPECT_EQ(bitmaps.Find(L"anim01.bm"), nullptr);
    EXPECT_EQ(bitmaps.Find(L"folder.bmp"), nullptr);
    EXPECT_EQ(bitmaps.Find(L"anim03.bmp"), nullptr);
    BITMAP info{};
    ASSERT_TRUE(GetObjectW(bitmaps.Find(L"anim01.bmp"), sizeof(info), &info));
    EXPECT_EQ(info.bmWidth, 1);
    bitmaps.Clear();
    EXPECT_EQ(bitmaps.size(), 0u);
    EXPECT_EQ(bitmaps.Find(L"anim01.bmp"), nullptr);
}

// Gives 0 for a null handle or one GDI cannot describe, so a failed Find shows up as a wrong
// width. Width also tells which version of the file a bitmap came from: 1 before the rewrite, 3
// after it.
int BitmapWidth(HBITMAP bitmap)
{
    BITMAP info{};
    return bitmap && GetObjectW(bitmap, sizeof(info), &info) ? info.bmWidth : 0;
}

TEST(AnimationBitmaps, FromTheSharedTableTheyOutliveAScreenUntilTheTableLetsThemGo)
{
    testsupport::TempDir dir(L"kvanim");
    WriteTinyBmp(dir.file(L"anim01.bmp"));
    // Declared before the bitmaps and therefore destroyed after them, also when an ASSERT leaves
    // the test early, so the table they were loaded through is still there when they go.
    CImageRCCtrl table;
    ASSERT_TRUE(table.Create());
    AnimationBitmaps bitmaps;
    ASSERT_EQ(bitmaps.Load(dir.path(), &table), 1u);
    EXPECT_EQ(BitmapWidth(bitmaps.Find(L"anim01.bmp")), 1);
    EXPECT_EQ(table.count(), 1);
    bitmaps.Clear();
    EXPECT_EQ(table.count(), 0) << "given back to the table";
    // The file changes between two screens: the next screen still shows what was loaded.
    testsupport::WriteBmp(dir.file(L"anim01.bmp"), 3, 1, [](int, int) { return RGB(0, 0, 0); });
    ASSERT_EQ(bitmaps.Load(dir.path(), &table), 1u);
    EXPECT_EQ(BitmapWidth(bitmaps.Find(L"anim01.bmp")), 1) << "taken up again, not read";
    bitmaps.Clear();
    // The order matters: the bitmaps are given back first, then the table drops what it kept.
    // Without this call the next Load would take up the old picture again, as it did above, and
    // the width would still be 1.
    table.ReleaseRetired();
    ASSERT_EQ(bitmaps.Load(dir.path(), &table), 1u);
    EXPECT_EQ(BitmapWidth(bitmaps.Find(L"anim01.bmp")), 3) << "read again once the table let it go";
    bitmaps.Clear();
    EXPECT_EQ(table.count(), 0);
}

TEST(AnimationBitmaps, AnEmptyFolderLoadsNothing)
{
    testsupport::TempDir dir(L"kvanim");
    AnimationBitmaps bitmaps;
    EXPECT_EQ(bitmaps.Load(dir.path()), 0u);
    // A folder that does not exist gives the same 0 as an empty one.
    EXPECT_EQ(bitmaps.Load(dir.file(L"missing")), 0u);
}

}  // namespace

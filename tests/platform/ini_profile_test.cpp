/*
 * Checks the profile file code: how integers are parsed from values, how sections and keys are
 * found, that a write changes only the lines it must and saves with no leftovers, and that bad
 * names, bad values and unwritable places are refused without touching anything.
 */
#include "platform/ini_profile.h"
#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace kerflow {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

TEST(ProfileInteger, ReadsLeadingDigitsLikeTheWindowsReader) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> expected;
  };
  // Leading blanks and tabs are skipped, one sign is taken, and digits are read up to the first
  // non-digit, so "1.5" gives 1 and "0x10" gives 0; text without a leading digit, or a number
  // outside the 32-bit signed range, gives nullopt rather than a wrapped value.
  const Case cases[] = {
      {"6000", 6000},
      {" 12 ", 12},
      {"\t12\t", 12},
      {"12abc", 12},
      {"12 34", 12},
      {"1.5", 1},
      {"+5", 5},
      {"-3", -3},
      {"-0", 0},
      {"007", 7},
      {"0x10", 0},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
      {"x12", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"+-5", std::nullopt},
      {"--5", std::nullopt},
      {"- 5", std::nullopt},
      {"\xD1\xF2\xEE", std::nullopt},  // Cyrillic text
  };
  for (const Case& c : cases) {
    // The text is printed between quotes so blanks show in a failure message.
    EXPECT_EQ(ParseProfileInteger(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(IniProfile, ReadsWithWindowsProfileRules) {
  TempFolder folder;
  const std::string path = folder.File("test.ini");
  // The file opens with a UTF-8 byte order mark and mixes CR LF, LF and a last line with no end,
  // so the reader must cope with all three.
  WriteBytes(path,
             "\xEF\xBB\xBF[speed]\r\n"
             "speedfree = 7000 \r\n"
             ";SpeedWork=1\r\n"
             "SPEEDFREE=1\r\n"
             "Empty=\r\n"
             "Quoted=\" M3\" ; kept\r\n"
             "no equals sign here\r\n"
             "Tab\t=\tx y\t\n"
             "[ Other ]\n"
             "Key=\xC8\xED\xE6\n"
             "[SPEED]\r\n"
             "Later=1\r\n"
             "[\xD0\xE0\xE7]\r\n"
             "A=1");
  const TIniProfile profile(path);
  EXPECT_TRUE(profile.Exists());
  EXPECT_TRUE(profile.Readable());
  // The first key of a name in the first section of a name counts.
  EXPECT_EQ(profile.ReadInteger("SPEED", "SpeedFree", 6000), 7000);
  EXPECT_EQ(profile.ReadString("Speed", "SPEEDFREE", "d"), "7000");
  // A comment is no key; a later section of the same name is never read.
  EXPECT_EQ(profile.ReadInteger("SPEED", "SpeedWork", 600), 600);
  EXPECT_EQ(profile.ReadString("SPEED", "Later", "none"), "none");
  // An empty value is a value; a default keeps its blanks.
  EXPECT_EQ(profile.ReadString("SPEED", "Empty", " M3"), "");
  EXPECT_EQ(profile.ReadString("SPEED", "Missing", " M3"), " M3");
  // An empty value is no number, so the integer default comes back.
  EXPECT_EQ(profile.ReadInteger("SPEED", "Empty", 5), 5);
  // Quotes and ';' are part of a value; blanks and tabs around it are not.
  EXPECT_EQ(profile.ReadString("SPEED", "Quoted", ""), "\" M3\" ; kept");
  // The key "Tab" followed by a tab is trimmed, so "tab" finds it.
  EXPECT_EQ(profile.ReadString("SPEED", "tab", ""), "x y");
  // A line without '=' gives no key, not even one named by its whole text.
  EXPECT_EQ(profile.ReadString("SPEED", "no equals sign here", "d"), "d");
  // LF lines, names trimmed, bytes untouched.
  EXPECT_EQ(profile.ReadString("other", "key", ""), "\xC8\xED\xE6");
  // Only the Latin letters fold: Cyrillic names compare as bytes.
  EXPECT_EQ(profile.ReadString("\xD0\xE0\xE7", "a", ""), "1");
  // This first byte differs from the stored one by 0x20, the same gap as between ASCII cases, yet
  // it does not match.
  EXPECT_EQ(profile.ReadString("\xF0\xE0\xE7", "a", "d"), "d");
  EXPECT_EQ(profile.ReadString("Missing", "A", "d"), "d");
}

TEST(IniProfile, KeysBeforeTheFirstSectionAreNotRead) {
  TempFolder folder;
  const std::string path = folder.File("test.ini");
  WriteBytes(path, "SpeedFree=1\r\n[SPEED]\r\n");
  const TIniProfile profile(path);
  // Keys above the first section belong to no section, not even the empty name.
  EXPECT_EQ(profile.ReadInteger("SPEED", "SpeedFree", 6000), 6000);
  EXPECT_EQ(profile.ReadInteger("", "SpeedFree", 6000), 6000);
}

TEST(IniProfile, WritingKeepsEveryOtherLineByteForByte) {
  TempFolder folder;
  const std::string path = folder.File("test.ini");
  WriteBytes(path,
             "; settings of the cutting table\r\n"
             "\r\n"
             "[Speed]\r\n"
             "  speedFREE =  100  ; old\r\n"
             "Foreign=\xC8\xED\xE6\xE5\xEA\xF1 \r\n"
             "; trailing comment\r\n"
             "\r\n"
             "[Table]\r\n"
             "Width=3000\r\n"
             "junk line without key\r\n");
  TIniProfile profile(path);
  // The replaced line keeps its key spelling and leading blanks but loses its old value and
  // trailing comment; a new key goes right after the section's last key line, ahead of the
  // trailing comment and blank line; a new section is added at the end after a blank line.
  ASSERT_TRUE(profile.WriteInteger("SPEED", "SpeedFree", 250));
  ASSERT_TRUE(profile.WriteInteger("SPEED", "SpeedWork", -7));
  ASSERT_TRUE(profile.WriteString("Jet", "On", " M3"));
  ASSERT_TRUE(profile.Save());
  EXPECT_EQ(ReadBytes(path),
            "; settings of the cutting table\r\n"
            "\r\n"
            "[Speed]\r\n"
            "  speedFREE =250\r\n"
            "Foreign=\xC8\xED\xE6\xE5\xEA\xF1 \r\n"
            "SpeedWork=-7\r\n"
            "; trailing comment\r\n"
            "\r\n"
            "[Table]\r\n"
            "Width=3000\r\n"
            "junk line without key\r\n"
            "\r\n"
            "[Jet]\r\n"
            "On= M3\r\n");
  // Only the target remains, so Save left no temporary file.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"test.ini"});
  // Read back, the written value loses its blank.
  EXPECT_EQ(TIniProfile(path).ReadString("jet", "on", ""), "M3");
}

TEST(IniProfile, LineEndsBecomeCrLf) {
  TempFolder folder;
  const std::string path = folder.File("test.ini");
  WriteBytes(path, "[A]\nK=1\nlone\rcr\r\nlast");
  TIniProfile profile(path);
  ASSERT_TRUE(profile.WriteString("a", "k", "2"));
  ASSERT_TRUE(profile.Save());
  // Lone LF ends become CR LF, a lone CR stays inside its line as an ordinary byte, and the
  // unended last line gets CR LF.
  EXPECT_EQ(ReadBytes(path), "[A]\r\nK=2\r\nlone\rcr\r\nlast\r\n");
}

TEST(IniProfile, MissingFileIsCreated) {
  TempFolder folder;
  const std::string path = folder.File("new.ini");
  TIniProfile profile(path);
  EXPECT_FALSE(profile.Exists());
  EXPECT_EQ(profile.ReadInteger("S", "K", 42), 42);
  ASSERT_TRUE(profile.WriteInteger("S", "K", 1));
  ASSERT_TRUE(profile.WriteString("S", "T", "x"));
  ASSERT_TRUE(profile.Save());
  // A new file gets the section header first, then its keys in the order they were written.
  EXPECT_EQ(ReadBytes(path), "[S]\r\nK=1\r\nT=x\r\n");
}

TEST(IniProfile, RefusesNamesAndValuesThatWouldBreakTheFile) {
  // Each refusal leaves the text untouched, so Text() stays empty afterwards.
  TIniProfile profile("unused.ini");  // never saved
  // Line breaks or a zero byte in a value, and '=', a leading ';' or '[', blanks only or an empty
  // name, or ']' in a section name, would all be read back differently, so each is refused.
  EXPECT_FALSE(profile.WriteString("S", "K", "a\r\n[Other]"));
  EXPECT_FALSE(profile.WriteString("S", "K", "a\nb"));
  EXPECT_FALSE(profile.WriteString("S", "K", std::string("a\0b", 3)));
  EXPECT_FALSE(profile.WriteString("S", "K=1", "v"));
  EXPECT_FALSE(profile.WriteString("S", ";K", "v"));
  EXPECT_FALSE(profile.WriteString("S", "[K", "v"));
  EXPECT_FALSE(profile.WriteString("S", " ", "v"));
  EXPECT_FALSE(profile.WriteString("S]", "K", "v"));
  EXPECT_FALSE(profile.WriteString("", "K", "v"));
  EXPECT_EQ(profile.Text(), "");
}

TEST(IniProfile, UnwritablePlaceReturnsFalseAndTouchesNothing) {
  TempFolder folder;
  const std::string blocker = folder.File("plain-file");
  WriteBytes(blocker, "not a folder\r\n");
  const std::string targets[] = {
      blocker + "/test.ini",            // a path through a regular file
      folder.File("missing/test.ini"),  // a folder that does not exist
  };
  for (const std::string& path : targets) {
    TIniProfile profile(path);
    ASSERT_TRUE(profile.WriteInteger("S", "K", 1));
    // The change in memory succeeds; only Save fails.
    EXPECT_FALSE(profile.Save()) << path;
  }
  EXPECT_EQ(ReadBytes(blocker), "not a folder\r\n");
  // The blocking file keeps its bytes and no temporary file appears beside it.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"plain-file"});
}

TEST(IniProfile, TargetThatIsAFolderIsNeitherReadNorReplaced) {
  TempFolder folder;
  const std::string path = folder.File("test.ini");
  std::filesystem::create_directory(path);
  WriteBytes(path + "/inside", "kept");
  TIniProfile profile(path);
  EXPECT_TRUE(profile.Exists());
  // The path exists but, being a folder, cannot be read as a profile.
  EXPECT_FALSE(profile.Readable());
  ASSERT_TRUE(profile.WriteInteger("S", "K", 1));
  EXPECT_FALSE(profile.Save());
  // The atomic writer refuses too, so the folder and its contents stay.
  EXPECT_FALSE(WriteFileAtomically(path, "x"));
  EXPECT_EQ(ReadBytes(path + "/inside"), "kept");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"test.ini"});
}

TEST(WriteFileAtomically, LeavesOtherFilesBesideTheTargetAlone) {
  TempFolder folder;
  const std::string path = folder.File("test.ini");
  WriteBytes(path, "old");
  // A neighbour whose name looks like a temporary file's must survive the write untouched.
  WriteBytes(path + ".~0", "someone else's");
  ASSERT_TRUE(WriteFileAtomically(path, "new"));
  EXPECT_EQ(ReadBytes(path), "new");
  EXPECT_EQ(ReadBytes(path + ".~0"), "someone else's");
  EXPECT_EQ(folder.Names(),
            (std::vector<std::string>{"test.ini", "test.ini.~0"}));
}

}  // namespace
}  // namespace kerflow

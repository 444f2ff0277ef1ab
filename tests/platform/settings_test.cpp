#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace kerflow {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

void ExpectSettings(const TSettings& s, std::int32_t idle, std::int32_t work,
                    const std::string& onText, double on,
                    const std::string& offText, double off,
                    const std::string& onWord, const std::string& offWord) {
  EXPECT_EQ(s.IdleSpeed, idle);
  EXPECT_EQ(s.WorkSpeed, work);
  EXPECT_EQ(s.JetOnDelayText, onText);
  EXPECT_EQ(s.JetOnDelay, on);
  EXPECT_EQ(s.JetOffDelayText, offText);
  EXPECT_EQ(s.JetOffDelay, off);
  EXPECT_EQ(s.JetOnWord, onWord);
  EXPECT_EQ(s.JetOffWord, offWord);
}

// The jet words keep their leading blank from one start to the next: a
// program converted after the second start is the one of the first.
TEST(Settings, FirstStartWritesDefaultsAndTheJetWordsKeepTheirBlank) {
  TempFolder folder;
  const std::string path = folder.File(kSettingsFileName);

  const TSettings first = ReadSettings(path);
  ExpectSettings(first, 6000, 600, "4.32", 4.32, "1.23", 1.23, " M3", " M5");

  ASSERT_TRUE(WriteSettings(path, first));
  const std::string written =
      "[SPEED]\r\n"
      "SpeedFree=6000\r\n"
      "SpeedWork=600\r\n"
      "TimeInJet=4.32\r\n"
      "TimeOutJet=1.23\r\n"
      "\r\n"
      "[INOUTJET]\r\n"
      "InJet=\" M3\"\r\n"
      "OutJet=\" M5\"\r\n";
  EXPECT_EQ(ReadBytes(path), written);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{kSettingsFileName});

  const TSettings second = ReadSettings(path);
  ExpectSettings(second, 6000, 600, "4.32", 4.32, "1.23", 1.23, " M3", " M5");
  ASSERT_TRUE(WriteSettings(path, second));
  EXPECT_EQ(ReadBytes(path), written);
}

// Words without blanks at their ends are written bare; a quoted word keeps
// its quotes inside the file's own; a file of the older tools, unquoted,
// reads trimmed as it always did.
TEST(Settings, JetWordsRoundTripThroughTheFile) {
  const char* words[] = {"M3", " M3", "M3 ",   "\tM07",  "\"M3\"",
                         "\"", "",    "M3 M8", " \"X\" "};
  for (const char* word : words) {
    TempFolder folder;
    const std::string path = folder.File(kSettingsFileName);
    TSettings s;
    s.JetOnWord = word;
    s.JetOffWord = word;
    ASSERT_TRUE(WriteSettings(path, s));
    const TSettings back = ReadSettings(path);
    EXPECT_EQ(back.JetOnWord, word) << ReadBytes(path);
    EXPECT_EQ(back.JetOffWord, word);
  }
  TempFolder folder;
  const std::string path = folder.File(kSettingsFileName);
  WriteBytes(path, "[INOUTJET]\r\nInJet= M3\r\nOutJet= \r\n");
  EXPECT_EQ(ReadSettings(path).JetOnWord, "M3");
  EXPECT_EQ(ReadSettings(path).JetOffWord, "");
}

TEST(Settings, DelayTextsAreWrittenAsTypedAndSpeedsAsKept) {
  TempFolder folder;
  const std::string path = folder.File(kSettingsFileName);
  TSettings s;
  s.IdleSpeed = 70000;  // the caller limits; the file keeps what it is given
  s.WorkSpeed = -1;
  s.JetOnDelayText = "1,5";  // a text left in the field at exit
  s.JetOnDelay = 99;         // not written
  s.JetOffDelayText = " 2.50 ";
  s.JetOnWord = "M07";
  s.JetOffWord = "";
  ASSERT_TRUE(WriteSettings(path, s));
  EXPECT_EQ(ReadBytes(path),
            "[SPEED]\r\n"
            "SpeedFree=70000\r\n"
            "SpeedWork=-1\r\n"
            "TimeInJet=1,5\r\n"
            "TimeOutJet= 2.50 \r\n"
            "\r\n"
            "[INOUTJET]\r\n"
            "InJet=M07\r\n"
            "OutJet=\r\n");
  // Next start: the bad delay takes its default, the rest is read.
  ExpectSettings(ReadSettings(path), 70000, -1, "4.32", 4.32, "2.50", 2.5,
                 "M07", "");
}

// A delay outside the fields' range, written by hand or by an older
// version, is read as its default: -1 would drop the dwell after the jet
// word, 999 would hold the torch for a quarter of an hour.
TEST(Settings, DelaysOutOfRangeTakeTheirDefaults) {
  TempFolder folder;
  const std::string path = folder.File(kSettingsFileName);
  WriteBytes(path, "[SPEED]\r\nTimeInJet=-1\r\nTimeOutJet=999\r\n");
  ExpectSettings(ReadSettings(path), 6000, 600, "4.32", 4.32, "1.23", 1.23,
                 " M3", " M5");
  WriteBytes(path, "[SPEED]\r\nTimeInJet=0\r\nTimeOutJet=60\r\n");
  ExpectSettings(ReadSettings(path), 6000, 600, "0", 0.0, "60", 60.0, " M3",
                 " M5");
}

// Material presets live in [PRESETS], one key each, beside everything
// else of the file; a preset the fields would refuse is not offered.
TEST(Settings, PresetsRoundTripBesideTheRestOfTheFile) {
  TempFolder folder;
  const std::string path = folder.File(kSettingsFileName);
  WriteBytes(path,
             "[SPEED]\r\nSpeedWork=700\r\n"
             "[PRESETS]\r\n"
             "\xD1\xF2\xE0\xEB\xFC 10=450;1.5;0.5;2.2;5;3\r\n"
             "Bad speed=99999;1;1;;;\r\n"
             "Bad delay=600;-1;1;;;\r\n"
             "Short=800;2;1\r\n");
  const std::vector<TPreset> presets = ReadPresets(path);
  ASSERT_EQ(presets.size(), 2u);
  EXPECT_EQ(presets[0], (TPreset{"\xD1\xF2\xE0\xEB\xFC 10", 450, "1.5", "0.5",
                                 "2.2", "5", "3"}));
  EXPECT_EQ(presets[1], (TPreset{"Short", 800, "2", "1", "", "", ""}));

  // A new preset joins, one of the same name (in any case) is replaced.
  ASSERT_TRUE(WritePreset(path, {"Alu 3", 1200, "0.5", "0.2", "1.4", "", ""}));
  ASSERT_TRUE(WritePreset(path, {"short", 900, "2.5", "1", "", "", ""}));
  const std::vector<TPreset> again = ReadPresets(path);
  ASSERT_EQ(again.size(), 3u);
  EXPECT_EQ(again[1].WorkSpeed, 900);
  EXPECT_EQ(again[2].Name, "Alu 3");
  EXPECT_EQ(FindPreset(path, "ALU 3")->WorkSpeed, 1200);
  EXPECT_FALSE(FindPreset(path, "Bad speed").has_value());
  EXPECT_FALSE(FindPreset(path, "none").has_value());
  EXPECT_EQ(ReadSettings(path).WorkSpeed, 700);
  EXPECT_NE(ReadBytes(path).find("Bad speed=99999;1;1;;;\r\n"),
            std::string::npos);

  for (const char* name : {"", "  ", ";x", "[x]", "a=b", "a\nb"}) {
    EXPECT_FALSE(PresetNameFits(name)) << '"' << name << '"';
    EXPECT_FALSE(WritePreset(path, {name, 600, "1", "1", "", "", ""}));
  }
  EXPECT_TRUE(PresetNameFits("Сталь 10 мм, плазма 85 А"));
}

TEST(Settings, ForeignSectionsKeysAndCommentsAreKeptByteForByte) {
  TempFolder folder;
  const std::string path = folder.File(kSettingsFileName);
  const std::string before =
      "; \xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE8 \xF1\xF2\xE0\xED\xEA\xE0\r\n"
      "[Printer]\r\n"
      "Port=COM2\r\n"
      "\r\n"
      "[speed]\r\n"
      "SpeedFree=3000\r\n"
      "Table=\xC1\xEE\xEB\xFC\xF8\xEE\xE9 \r\n"
      ";SpeedWork=1\r\n"
      "timeinjet = 0.5\r\n"
      "\r\n"
      "[Extra]\r\n"
      "InJet=not ours\r\n"
      "free text line\r\n";
  WriteBytes(path, before);

  TSettings s = ReadSettings(path);
  ExpectSettings(s, 3000, 600, "0.5", 0.5, "1.23", 1.23, " M3", " M5");
  s.IdleSpeed = 12000;
  s.JetOnDelayText = "0.75";
  ASSERT_TRUE(WriteSettings(path, s));
  EXPECT_EQ(
      ReadBytes(path),
      "; \xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE8 \xF1\xF2\xE0\xED\xEA\xE0\r\n"
      "[Printer]\r\n"
      "Port=COM2\r\n"
      "\r\n"
      "[speed]\r\n"
      "SpeedFree=12000\r\n"
      "Table=\xC1\xEE\xEB\xFC\xF8\xEE\xE9 \r\n"
      ";SpeedWork=1\r\n"
      "timeinjet =0.75\r\n"
      "SpeedWork=600\r\n"
      "TimeOutJet=1.23\r\n"
      "\r\n"
      "[Extra]\r\n"
      "InJet=not ours\r\n"
      "free text line\r\n"
      "\r\n"
      "[INOUTJET]\r\n"
      "InJet=\" M3\"\r\n"
      "OutJet=\" M5\"\r\n");
}

TEST(Settings, NamesAreCaseInsensitiveAndValuesTrimmed) {
  TempFolder folder;
  const std::string path = folder.File(kSettingsFileName);
  WriteBytes(path,
             "[Speed]\n"
             "SPEEDFREE= 8000 \n"
             "speedwork=\t250\n"
             "TIMEINJET=  .5 \n"
             "timeOutJet=2e-1\n"
             "[InOutJet]\n"
             "injet=  M07  \n"
             "OUTJET=\tM08\n");
  ExpectSettings(ReadSettings(path), 8000, 250, ".5", 0.5, "2e-1", 0.2, "M07",
                 "M08");
}

TEST(Settings, BadValuesTakeTheirDefaultsAndTheReadGoesOn) {
  TempFolder folder;
  const std::string path = folder.File(kSettingsFileName);
  WriteBytes(path,
             "[SPEED]\r\n"
             "SpeedFree=fast\r\n"
             "SpeedWork=450mm\r\n"
             "TimeInJet=abc\r\n"
             "TimeOutJet=1,5\r\n"
             "[INOUTJET]\r\n"
             "InJet=M3\r\n"
             "OutJet=M5\r\n");
  ExpectSettings(ReadSettings(path), 6000, 450, "4.32", 4.32, "1.23", 1.23,
                 "M3", "M5");
}

TEST(Settings, ParseDelayText) {
  struct Case {
    const char* text;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {"1.5", 1.5},
      {"4.32", 4.32},
      {"0.005", 0.005},
      {"0", 0.0},
      {"-0.5", -0.5},
      {"+2", 2.0},
      {"5.", 5.0},
      {".25", 0.25},
      {"1e3", 1000.0},
      {"1.5E-2", 0.015},
      {"2e+1", 20.0},
      {" 1.5 ", 1.5},
      {"\t3\t", 3.0},
      {"1,5", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"+.", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"e5", std::nullopt},
      {"--1", std::nullopt},
      {"1 5", std::nullopt},
      {"1.5s", std::nullopt},
      {"0x10", std::nullopt},
      {"nan", std::nullopt},
      {"inf", std::nullopt},
      {"-inf", std::nullopt},
      {"1e400", std::nullopt},
      {"1e-400", std::nullopt},
      {"\xB3", std::nullopt},  // a Cyrillic letter
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseDelayText(c.text), c.expected) << '"' << c.text << '"';
  }
  // The sign of zero and the smallest values survive.
  EXPECT_TRUE(std::signbit(ParseDelayText("-0").value()));
  EXPECT_EQ(ParseDelayText("4.9e-324"),
            std::numeric_limits<double>::denorm_min());
}

TEST(Settings, UnwritablePlaceReturnsFalseAndLeavesTheOldFile) {
  TempFolder folder;
  const std::string blocker = folder.File("plain-file");
  WriteBytes(blocker, "[SPEED]\r\nSpeedFree=1\r\n");
  const TSettings s;
  EXPECT_FALSE(WriteSettings(blocker + "/" + kSettingsFileName, s));
  EXPECT_FALSE(WriteSettings(folder.File("missing/Parvolin.ini"), s));
  EXPECT_EQ(ReadBytes(blocker), "[SPEED]\r\nSpeedFree=1\r\n");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"plain-file"});
}

TEST(Settings, ValueWithLineBreakIsRefusedAndTheOldFileKept) {
  TempFolder folder;
  const std::string path = folder.File(kSettingsFileName);
  const std::string before = "[SPEED]\r\nSpeedFree=1000\r\n";
  WriteBytes(path, before);
  TSettings s;
  s.IdleSpeed = 2000;
  s.JetOnWord = "M3\r\n[SPEED]\r\nSpeedFree=1";
  EXPECT_FALSE(WriteSettings(path, s));
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{kSettingsFileName});
}

}  // namespace
}  // namespace kerflow

namespace kerflow {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// The operator's options join the file only once used, so that a file of
// the standard settings stays byte for byte; once there they are kept, also
// when turned off again.
TEST(Settings, OptionsAreWrittenOnlyOnceUsed) {
  TempFolder folder;
  const std::string path = folder.File(kSettingsFileName);
  TSettings s;
  ASSERT_TRUE(WriteSettings(path, s));
  const std::string standard = ReadBytes(path);
  EXPECT_EQ(standard.find("OPTIONS"), std::string::npos);

  s.CutOrder = true;
  s.SkipLayers = "HELPER, Center";
  ASSERT_TRUE(WriteSettings(path, s));
  EXPECT_EQ(ReadBytes(path), standard +
                                 "\r\n[OPTIONS]\r\n"
                                 "CutOrder=1\r\n"
                                 "SkipLayers=HELPER, Center\r\n");
  const TSettings read = ReadSettings(path);
  EXPECT_FALSE(read.FullGeometry);
  EXPECT_TRUE(read.CutOrder);
  EXPECT_EQ(read.SkipLayers, "HELPER, Center");

  s.CutOrder = false;
  s.FullGeometry = true;
  s.SkipLayers.clear();
  ASSERT_TRUE(WriteSettings(path, s));
  const TSettings again = ReadSettings(path);
  EXPECT_TRUE(again.FullGeometry);
  EXPECT_FALSE(again.CutOrder);
  EXPECT_EQ(again.SkipLayers, "");
  EXPECT_NE(ReadBytes(path).find("CutOrder=0\r\n"), std::string::npos);
}

// The drawing's units: millimetres as ever until the operator chooses the
// drawing's own; only then does the key join the file.
TEST(Settings, UnitsAreWrittenOnlyOnceChosen) {
  TempFolder folder;
  const std::string path = folder.File(kSettingsFileName);
  TSettings s;
  ASSERT_TRUE(WriteSettings(path, s));
  const std::string standard = ReadBytes(path);
  EXPECT_FALSE(ReadSettings(path).DrawingUnits);
  s.DrawingUnits = true;
  ASSERT_TRUE(WriteSettings(path, s));
  EXPECT_EQ(ReadBytes(path), standard + "\r\n[OPTIONS]\r\nUnits=drawing\r\n");
  EXPECT_TRUE(ReadSettings(path).DrawingUnits);
  s.DrawingUnits = false;
  ASSERT_TRUE(WriteSettings(path, s));
  EXPECT_EQ(ReadBytes(path), standard + "\r\n[OPTIONS]\r\nUnits=mm\r\n");
  EXPECT_FALSE(ReadSettings(path).DrawingUnits);
  // A value that is neither gives millimetres.
  WriteBytes(path, "[options]\r\nunits = Drawing \r\n");
  EXPECT_TRUE(ReadSettings(path).DrawingUnits);
  WriteBytes(path, "[OPTIONS]\r\nUnits=inch\r\n");
  EXPECT_FALSE(ReadSettings(path).DrawingUnits);

  const struct {
    const char* text;
    std::optional<bool> drawing;
  } texts[] = {{"mm", false},
               {"drawing", true},
               {" MM ", false},
               {"Drawing", true},
               {"inch", std::nullopt},
               {"", std::nullopt},
               {"mm,drawing", std::nullopt}};
  for (const auto& c : texts)
    EXPECT_EQ(ParseUnitsText(c.text), c.drawing) << c.text;
}

// The kerf and the leads join the file only once a kerf is set; a kerf
// above 20 mm, a negative length and a text that is no number are refused
// as the delay fields refuse them, and read as their defaults.
TEST(Settings, KerfAndLeadsAreWrittenOnlyOnceAKerfIsSet) {
  TempFolder folder;
  const std::string path = folder.File(kSettingsFileName);
  TSettings s;
  s.LeadInText = "5";  // a lead without a kerf means nothing yet
  ASSERT_TRUE(WriteSettings(path, s));
  const std::string standard = ReadBytes(path);
  EXPECT_EQ(standard.find("OPTIONS"), std::string::npos);
  EXPECT_EQ(ReadSettings(path).Kerf, 0.0);

  s.KerfText = "1.5";
  s.LeadOutText = "0";
  ASSERT_TRUE(WriteSettings(path, s));
  EXPECT_EQ(ReadBytes(path), standard +
                                 "\r\n[OPTIONS]\r\n"
                                 "Kerf=1.5\r\nLeadIn=5\r\nLeadOut=0\r\n");
  const TSettings read = ReadSettings(path);
  EXPECT_EQ(read.Kerf, 1.5);
  EXPECT_EQ(read.LeadIn, 5.0);
  EXPECT_EQ(read.LeadOut, 0.0);
  EXPECT_EQ(read.KerfText, "1.5");

  // Once there, the keys stay when the kerf is turned off again.
  s.KerfText = "0";
  ASSERT_TRUE(WriteSettings(path, s));
  EXPECT_NE(ReadBytes(path).find("Kerf=0\r\n"), std::string::npos);
  EXPECT_EQ(ReadSettings(path).Kerf, 0.0);

  WriteBytes(path, "[OPTIONS]\r\nKerf=25\r\nLeadIn=-1\r\nLeadOut=1,5\r\n");
  const TSettings bad = ReadSettings(path);
  EXPECT_EQ(bad.KerfText, "0");
  EXPECT_EQ(bad.Kerf, 0.0);
  EXPECT_EQ(bad.LeadIn, 3.0);
  EXPECT_EQ(bad.LeadOut, 1.0);

  const struct {
    const char* text;
    std::optional<double> kerf, lead;
  } texts[] = {{"0", 0.0, 0.0},
               {"1.5", 1.5, 1.5},
               {" 20 ", 20.0, 20.0},
               {"20.001", std::nullopt, 20.001},
               {"100", std::nullopt, 100.0},
               {"100.5", std::nullopt, std::nullopt},
               {"-1", std::nullopt, std::nullopt},
               {"1,5", std::nullopt, std::nullopt},
               {"nan", std::nullopt, std::nullopt},
               {"", std::nullopt, std::nullopt}};
  for (const auto& c : texts) {
    EXPECT_EQ(ParseKerfText(c.text), c.kerf) << c.text;
    EXPECT_EQ(ParseLeadText(c.text), c.lead) << c.text;
  }
}

TEST(Settings, SpeedTextsAndLayerLists) {
  const struct {
    const char* text;
    std::optional<std::int32_t> speed;
  } speeds[] = {{"600", 600},
                {" 60000 ", 60000},
                {"+5", 5},
                {"1", 1},
                {"0", std::nullopt},
                {"60001", std::nullopt},
                {"-5", std::nullopt},
                {"12abc", std::nullopt},
                {"", std::nullopt},
                {"1.5", std::nullopt},
                {"99999999999", std::nullopt}};
  for (const auto& c : speeds) {
    EXPECT_EQ(ParseSpeedText(c.text), c.speed) << c.text;
  }
  EXPECT_EQ(SplitLayerList(" HELPER,center ,, 0-FRAME,"),
            (std::vector<std::string>{"HELPER", "center", "0-FRAME"}));
  EXPECT_TRUE(SplitLayerList("").empty());
  EXPECT_EQ(ClampSpeed(0), 1);
  EXPECT_EQ(ClampSpeed(70000), 60000);
}

// What the window's fields take as typed: a speed with its digits grouped
// by spaces, a delay within its range; anything else is refused, never
// turned into another value.
TEST(Settings, FieldInputs) {
  const struct {
    const char* text;
    std::optional<std::int32_t> speed;
  } speeds[] = {{"6000", 6000},
                {"6 000", 6000},
                {" 60 000 ", 60000},
                {"1", 1},
                {"+600", 600},
                {"abc", std::nullopt},
                {"99999", std::nullopt},
                {"60 001", std::nullopt},
                {"0", std::nullopt},
                {"6 00", std::nullopt},
                {"6000 0", std::nullopt},
                {"6  000", std::nullopt},
                {"1,5", std::nullopt},
                {"1.5", std::nullopt},
                {"-5", std::nullopt},
                {"", std::nullopt},
                {"1234 567", std::nullopt}};
  for (const auto& c : speeds) {
    EXPECT_EQ(ParseSpeedInput(c.text), c.speed) << '"' << c.text << '"';
  }
  const struct {
    const char* text;
    std::optional<double> delay;
  } delays[] = {{"0", 0.0},
                {"4.32", 4.32},
                {"60", 60.0},
                {" 1.5 ", 1.5},
                {"-1", std::nullopt},
                {"999", std::nullopt},
                {"60.01", std::nullopt},
                {"1,5", std::nullopt},
                {"abc", std::nullopt},
                {"", std::nullopt}};
  for (const auto& c : delays) {
    EXPECT_EQ(ParseDelayInput(c.text), c.delay) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace kerflow

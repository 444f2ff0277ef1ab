/*
 * Checks DumpLineTable, which writes the filled rows of the preview's line table to _Lines.txt in
 * a given folder. The fixture gives each test a fresh folder named after it and removes it
 * afterwards; ReadDump returns the file's bytes. The cases cover the field layout, how many rows
 * are written and how a file is replaced, a folder that cannot be created in, and a write that
 * fails.
 */
#include "edit/line_dump.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "tests/support/recording_desktop.h"
#include "tests/support/window_fields.h"

namespace kerflow::testing {
namespace {

namespace fs = std::filesystem;

class LineDumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Naming the folder after the test keeps tests from sharing a dump; removing it first clears
    // anything left by an earlier run.
    dir = fs::temp_directory_path() /
          (std::string("kerflow_edit_dump_") + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    folder = dir.string() + "/";
    path = folder + "_Lines.txt";
  }
  void TearDown() override {
    // The error_code overload keeps teardown from throwing when removal fails.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  std::string ReadDump() const {
    std::ifstream in(path, std::ios::binary);
    // Binary mode keeps the \r\n endings as written.
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path dir;
  std::string folder;
  std::string path;
  testing::RecordingDesktop desktop;
};

TEST_F(LineDumpTest, RowsAsRightAlignedFieldsWithCrLf) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  Preview preview({{12, 340, 57, 298, 1, 3},
                   {-5, 0, 0, 0, 0, 4},
                   {kMin, 1234567890, 0, 0, 7, 5}});
  EXPECT_TRUE(DumpLineTable(folder, desktop, preview.fields));
  // Each value takes a right-aligned field of ten characters. The 11 characters of −2147483648
  // overflow its field, so the next value follows with no space.
  EXPECT_EQ(
      ReadDump(),
      "        12       340        57       298         1         3\r\n"
      "        -5         0         0         0         0         4\r\n"
      "-21474836481234567890         0         0         7         5\r\n");
  EXPECT_TRUE(desktop.messages.empty());
  // One pump before each value: 3 rows times 6 values.
  EXPECT_EQ(desktop.pumps, 3 * 6);  // before every value
}

TEST_F(LineDumpTest, OnlyFilledRowsAndAnEmptyTableGivesAnEmptyFile) {
  Preview preview({{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
  // Only the first LineTableCount rows are written, although the table holds two.
  preview.LineTableCount = 1;
  EXPECT_TRUE(DumpLineTable(folder, desktop, preview.fields));
  EXPECT_EQ(ReadDump(),
            "         1         2         3         4         5         6\r\n");

  // A second dump replaces the first.
  preview.Load({});
  EXPECT_TRUE(DumpLineTable(folder, desktop, preview.fields));
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(ReadDump(), "");
  EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(LineDumpTest, FileThatCannotBeCreated) {
  Preview preview({{1, 2, 3, 4, 5, 6}});
  // The missing folder makes creation fail with ENOENT, whose text closes the message.
  const std::string missing = folder + "no such folder/";
  EXPECT_FALSE(DumpLineTable(missing, desktop, preview.fields));
  EXPECT_EQ(desktop.messages,
            (std::vector<testing::RecordedMessage>{
                {"Не могу создать файл\n\r" + missing + "_Lines.txt\n\r" +
                     std::generic_category().message(ENOENT),
                 "Внимание", 48}}));
}

TEST_F(LineDumpTest, WriteFailureIsReportedOnce) {
  // Writes to /dev/full fail with ENOSPC, and the dump reaches it through a symlink at the dump's
  // own path.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  fs::create_symlink("/dev/full", path);
  // Enough rows to fill the stream's buffer several times.
  Preview preview(std::vector<TLineRow>(2000, TLineRow{1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(DumpLineTable(folder, desktop, preview.fields));
  EXPECT_EQ(desktop.messages,
            (std::vector<testing::RecordedMessage>{
                {"Не могу записать в файл \n\r" + path + "\n\r" +
                     std::generic_category().message(ENOSPC),
                 "Ошибка", 48}}));
  // No further rows after the failure.
  EXPECT_LT(desktop.pumps, 2000 * 6);

  // A failure that shows only when the last rows leave the buffer.
  testing::RecordingDesktop small;
  Preview one({{1, 2, 3, 4, 5, 6}});
  // A single row fits in the buffer, so its failure appears only when the file is flushed, and it
  // must still be reported exactly once.
  EXPECT_FALSE(DumpLineTable(folder, small, one.fields));
  EXPECT_EQ(small.messages.size(), 1u);
}

}  // namespace
}  // namespace kerflow::testing

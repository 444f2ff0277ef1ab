/*
 * Checks the atomic file writer in a private scratch folder per test: a fresh write and a
 * replacement leave only the target with the new bytes, and a failed write keeps the old file and
 * the blocking folder, leaves no extra entry and fills the error text.
 */
#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kerflow {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own folder named after the test, and remove_all first clears anything
    // already at that path, so the entry counts below start from nothing.
    dir_ =
        fs::temp_directory_path() /
        ("kerflow_atomic_" +
         std::string(
             ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void Put(const fs::path& p, const std::string& s) {
    std::ofstream(p, std::ios::binary) << s;
  }
  std::size_t EntryCount() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  fs::path dir_;
};

TEST_F(AtomicFileTest, CreatesAndReplacesWithoutLeftovers) {
  const fs::path target = dir_ / "part.iso";
  ASSERT_TRUE(WriteFileAtomically(target.string(), "N1\r\n"));
  EXPECT_EQ(Slurp(target), "N1\r\n");
  // A three-byte string with a zero in the middle checks that the content is written whole and not
  // cut at the zero.
  ASSERT_TRUE(WriteFileAtomically(target.string(), std::string("a\0b", 3)));
  EXPECT_EQ(Slurp(target), std::string("a\0b", 3));
  // One entry means no temporary file stayed beside the target after either write.
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(AtomicFileTest, FailureLeavesTheOldFileAndSaysWhy) {
  const fs::path plain = dir_ / "plain";
  Put(plain, "old");
  // A folder in place of the target, and a target below a regular file.
  const fs::path folder = dir_ / "folder.iso";
  fs::create_directory(folder);
  for (const fs::path& target : {folder, plain / "x.iso"}) {
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(target.string(), "new", &error)) << target;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_EQ(Slurp(plain), "old");
  EXPECT_TRUE(fs::is_directory(folder));
  // Two entries, the plain file and the folder: neither failed write left a temporary file behind.
  EXPECT_EQ(EntryCount(), 2u);
}

}  // namespace
}  // namespace kerflow

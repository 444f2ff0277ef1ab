/*
 * Checks where the program keeps its settings, scratch, dump, guide and dialog files: beside
 * itself for a portable copy, or under the user's home and XDG folders for an installed one.
 * Environment lookups come through an injected TEnvironment function, so no real variables are
 * read. It also checks which folders count as portable, how MakeFolder creates folders and reports
 * failure, and the per-process trace file name.
 */
#include "platform/file_places.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "tests/support/temp_folder.h"
#include "trace/trace_file.h"

namespace kerflow {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Builds a lookup over a fixed map; a missing name and an empty value both give nullopt, which the
// case with empty values below relies on.
TEnvironment Environment(std::map<std::string, std::string> values) {
  return [values](const char* name) -> std::optional<std::string> {
    const auto found = values.find(name);
    if (found == values.end() || found->second.empty()) return std::nullopt;
    return found->second;
  };
}

TEST(FilePlaces, APortableCopyKeepsEverythingBesideItself) {
  // The folder is passed without a trailing slash, yet every folder comes back ending in one and
  // every file is joined with one.
  const TFilePlaces places = PlacesBeside("/opt/shop/kerflow");
  EXPECT_TRUE(places.Portable);
  EXPECT_EQ(places.SettingsFile, "/opt/shop/kerflow/Parvolin.ini");
  EXPECT_EQ(places.ScratchFolder, "/opt/shop/kerflow/");
  EXPECT_EQ(places.DumpFolder, "/opt/shop/kerflow/");
  EXPECT_EQ(places.InstructionsFile, "/opt/shop/kerflow/KERFLOW.DOC");
  EXPECT_EQ(places.DialogFolder, "/opt/shop/kerflow/");
}

struct UserCase {
  const char* name;
  std::map<std::string, std::string> env;
  const char* settings;
  const char* scratch;
  const char* dump;
  const char* dialogs;
};

TEST(FilePlaces, AnInstalledCopyKeepsEachUsersFilesAtHome) {
  // Each case shows one rule: HOME with or without a trailing slash gives the same paths, XDG
  // folders replace the HOME defaults, XDG_RUNTIME_DIR wins over XDG_CACHE_HOME for scratch, and
  // relative or empty values fall back to the HOME defaults. Dialogs always start in HOME.
  const UserCase cases[] = {
      {"defaults under HOME",
       {{"HOME", "/home/op"}},
       "/home/op/.config/kerflow/Parvolin.ini",
       "/home/op/.cache/kerflow/",
       "/home/op/.local/state/kerflow/",
       "/home/op/"},
      {"the XDG folders",
       {{"HOME", "/home/op/"},
        {"XDG_CONFIG_HOME", "/cfg"},
        {"XDG_CACHE_HOME", "/cache/"},
        {"XDG_STATE_HOME", "/state"}},
       "/cfg/kerflow/Parvolin.ini",
       "/cache/kerflow/",
       "/state/kerflow/",
       "/home/op/"},
      {"the runtime folder comes before the cache",
       {{"HOME", "/home/op"},
        {"XDG_CACHE_HOME", "/cache"},
        {"XDG_RUNTIME_DIR", "/run/user/1000"}},
       "/home/op/.config/kerflow/Parvolin.ini",
       "/run/user/1000/kerflow/",
       "/home/op/.local/state/kerflow/",
       "/home/op/"},
      {"relative and empty values are ignored",
       {{"HOME", "/home/op"},
        {"XDG_CONFIG_HOME", "cfg"},
        {"XDG_RUNTIME_DIR", ""},
        {"XDG_STATE_HOME", "./state"}},
       "/home/op/.config/kerflow/Parvolin.ini",
       "/home/op/.cache/kerflow/",
       "/home/op/.local/state/kerflow/",
       "/home/op/"},
  };
  for (const UserCase& c : cases) {
    const TFilePlaces places = PlacesForUser("/usr/bin/", Environment(c.env));
    EXPECT_FALSE(places.Portable) << c.name;
    EXPECT_EQ(places.SettingsFile, c.settings) << c.name;
    EXPECT_EQ(places.ScratchFolder, c.scratch) << c.name;
    EXPECT_EQ(places.DumpFolder, c.dump) << c.name;
    EXPECT_EQ(places.DialogFolder, c.dialogs) << c.name;
  }
}

TEST(FilePlaces, TheInstalledGuideLiesInShareUnlessOneIsBesideTheProgram) {
  TempFolder folder;
  fs::create_directories(folder.path() / "bin");
  const std::string bin = folder.File("bin") + "/";
  const TEnvironment env = Environment({{"HOME", "/home/op"}});
  // With no guide beside the program, it is expected in share/kerflow beside the bin folder, that
  // is, under bin's parent.
  EXPECT_EQ(PlacesForUser(bin, env).InstructionsFile,
            folder.File("share/kerflow/KERFLOW.DOC"));
  testing::WriteBytes(bin + "KERFLOW.DOC", "{\\rtf1}");
  // Once a guide exists in bin, that copy is chosen instead.
  EXPECT_EQ(PlacesForUser(bin, env).InstructionsFile, bin + "KERFLOW.DOC");
}

TEST(FilePlaces, OnlyAWritableFolderOutsideTheSystemsIsPortable) {
  TempFolder folder;
  // Both spellings, with and without a trailing slash, must count as the same portable folder.
  EXPECT_TRUE(IsPortableFolder(folder.File("")));
  EXPECT_TRUE(IsPortableFolder(folder.path().string()));
  EXPECT_FALSE(IsPortableFolder(folder.File("missing")));
  // Even for root, who may write there, the system's folders are not.
  for (const char* system :
       {"/usr/bin", "/usr/local/bin/", "/bin", "/sbin/", "/usr/bin/../bin"}) {
    // The spelling with ".." must still be recognised as a system folder, so the check cannot rest
    // on the text alone.
    EXPECT_FALSE(IsPortableFolder(system)) << system;
  }
  // Skipped for root, who can write into a read-only folder; the rights are restored so the folder
  // is writable again before it is removed.
  if (::geteuid() != 0) {
    fs::permissions(folder.path(),
                    fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(IsPortableFolder(folder.path().string()));
    fs::permissions(folder.path(), fs::perms::owner_all);
  }
}

TEST(FilePlaces, MakeFolderMakesPrivateFoldersAndSaysWhyItCannot) {
  TempFolder folder;
  const std::string deep = folder.File("a/b/kerflow") + "/";
  ASSERT_TRUE(MakeFolder(deep));
  EXPECT_TRUE(fs::is_directory(deep));
  struct stat made {};
  ASSERT_EQ(::stat(deep.c_str(), &made), 0);
  // New folders get owner-only rights, 0700.
  EXPECT_EQ(made.st_mode & 0777, 0700u);
  // Making a folder that already exists still succeeds.
  EXPECT_TRUE(MakeFolder(deep));  // already there

  testing::WriteBytes(folder.File("plain"), "a regular file");
  std::string reason;
  EXPECT_FALSE(MakeFolder(folder.File("plain/kerflow/"), &reason));
  // The reason is the plain system message for ENOTDIR, with no path in it.
  EXPECT_EQ(reason, std::generic_category().message(ENOTDIR));
  reason.clear();
  // A path naming an existing regular file is not a folder, so this fails too with some reason.
  EXPECT_FALSE(MakeFolder(folder.File("plain"), &reason));
  EXPECT_FALSE(reason.empty());
}

TEST(FilePlaces, EachRunHasATraceFileNameOfItsOwn) {
  EXPECT_EQ(TraceFileNameFor("123"), "_Parvolin.123.$$$");
  EXPECT_EQ(TraceFileNameFor("7-2"), "_Parvolin.7-2.$$$");
  EXPECT_EQ(ProcessTag(), std::to_string(::getpid()));
  EXPECT_EQ(ExecutableFolder().back(), '/');
  // The folder of the running binary ends with a slash and must hold the test program itself.
  EXPECT_TRUE(fs::exists(ExecutableFolder() + "platform_tests"));
}

}  // namespace
}  // namespace kerflow

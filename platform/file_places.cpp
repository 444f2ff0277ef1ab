/*
 * Decides where the program's settings, trace files, line table, instructions and dialogs live. A
 * writable executable folder outside /usr, /bin and /sbin keeps everything beside the executable.
 * Otherwise each path is built from XDG variables with home-folder defaults. MakeFolder creates
 * the chosen folders level by level, private to the user.
 */
#include "platform/file_places.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace kerflow {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSettingsName = "Parvolin.ini";
constexpr const char* kInstructionsName = "KERFLOW.DOC";
constexpr const char* kOwnFolder = "kerflow/";

// Folder strings always end with '/', so file names can be appended directly; an empty string
// becomes "/".
std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// The user's home: $HOME, or else the password database.
std::string HomeFolder(const TEnvironment& env) {
  if (auto home = env("HOME")) return WithSlash(*home);
  if (const passwd* entry = ::getpwuid(::getuid())) {
    if (entry->pw_dir != nullptr && *entry->pw_dir != '\0') {
      return WithSlash(entry->pw_dir);
    }
  }
  // Used only when neither HOME nor the password database gives a home.
  return "/tmp/";
}

// An XDG base folder: the variable when it holds an absolute path (the
// rules say a relative one is to be ignored), or else the home's default.
std::string BaseFolder(const TEnvironment& env, const char* variable,
                       const std::string& fallback) {
  // Calling front() is valid here because ProcessEnvironment never returns an empty value.
  if (auto value = env(variable); value && value->front() == '/') {
    return WithSlash(*value);
  }
  return fallback;
}

}  // namespace

TEnvironment ProcessEnvironment() {
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
  };
}

TFilePlaces PlacesBeside(const std::string& folder) {
  const std::string beside = WithSlash(folder);
  TFilePlaces places;
  places.Portable = true;
  places.SettingsFile = beside + kSettingsName;
  places.ScratchFolder = beside;
  places.DumpFolder = beside;
  places.InstructionsFile = beside + kInstructionsName;
  places.DialogFolder = beside;
  return places;
}

TFilePlaces PlacesForUser(const std::string& exe_folder,
                          const TEnvironment& env) {
  const std::string home = HomeFolder(env);
  TFilePlaces places;
  places.Portable = false;
  places.SettingsFile = BaseFolder(env, "XDG_CONFIG_HOME", home + ".config/") +
                        kOwnFolder + kSettingsName;
  const std::string cache = BaseFolder(env, "XDG_CACHE_HOME", home + ".cache/");
  // A runtime folder is preferred for trace files; without one they go to the cache base.
  places.ScratchFolder = BaseFolder(env, "XDG_RUNTIME_DIR", cache) + kOwnFolder;
  places.DumpFolder =
      BaseFolder(env, "XDG_STATE_HOME", home + ".local/state/") + kOwnFolder;
  const std::string beside = WithSlash(exe_folder) + kInstructionsName;
  std::error_code ec;
  // For "/usr/bin/", the fallback is "/usr/bin/../share/kerflow/", normalised to
  // "/usr/share/kerflow/KERFLOW.DOC".
  places.InstructionsFile =
      fs::exists(beside, ec)
          ? beside
          : (fs::path(WithSlash(exe_folder) + "../share/kerflow/")
                 .lexically_normal() /
             kInstructionsName)
                .string();
  places.DialogFolder = home;
  return places;
}

bool IsPortableFolder(const std::string& exe_folder) {
  const fs::path folder = fs::path(exe_folder).lexically_normal();
  // The trailing slash makes the prefix test match whole folder names: "/usr/local/bin" becomes
  // "/usr/local/bin/" and matches "/usr/", while "/usrx/" does not.
  for (const char* system : {"/usr/", "/bin/", "/sbin/"}) {
    const std::string text = WithSlash(folder.string());
    if (text.rfind(system, 0) == 0) return false;
  }
  std::error_code ec;
  return fs::is_directory(folder, ec) &&
         ::access(folder.c_str(), W_OK | X_OK) == 0;
}

TFilePlaces PlacesForExecutable(const std::string& exe_folder) {
  return IsPortableFolder(exe_folder)
             ? PlacesBeside(exe_folder)
             : PlacesForUser(exe_folder, ProcessEnvironment());
}

std::string ExecutableFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Without /proc, the current folder is taken as the executable's folder; the appended name is
  // dropped again by parent_path.
  if (ec) exe = fs::current_path(ec) / "kerflow";
  return WithSlash(exe.parent_path().string());
}

bool MakeFolder(const std::string& folder, std::string* reason) {
  // Each missing level is made private to the user: these folders hold one
  // user's own files.
  fs::path made;
  // For "/home/u/a/", the parts are "/", "home", "u", "a" and an empty trailing part. The root and
  // empty parts are skipped, and mkdir runs on "/home", "/home/u" and "/home/u/a".
  for (const fs::path& part : fs::path(folder)) {
    made /= part;
    if (part.empty() || part == "/") continue;
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
      if (reason) *reason = std::generic_category().message(errno);
      return false;
    }
  }
  std::error_code ec;
  // EEXIST is also returned when a plain file has the name, so the result is checked to be a
  // folder.
  if (!fs::is_directory(folder, ec)) {
    if (reason) *reason = std::generic_category().message(ENOTDIR);
    return false;
  }
  return true;
}

std::string ProcessTag() { return std::to_string(::getpid()); }

}  // namespace kerflow

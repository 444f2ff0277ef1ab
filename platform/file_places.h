// Where the program keeps its own files. A copy whose folder the user can
// write (a portable copy, or the build folder) keeps everything beside the
// executable. An installed copy keeps each user's files in that user's home,
// after the XDG base directory rules:
//   settings "Parvolin.ini"   $XDG_CONFIG_HOME/kerflow/  (~/.config/kerflow/)
//   trace files               $XDG_RUNTIME_DIR/kerflow/, or else
//                             $XDG_CACHE_HOME/kerflow/   (~/.cache/kerflow/)
//   line table "_Lines.txt"   $XDG_STATE_HOME/kerflow/
//   (~/.local/state/kerflow/) instructions "KERFLOW.DOC"  beside the
//   executable, or else
//                             ../share/kerflow/ from the executable's folder
// The core never asks: the window and kerflow-cli take their folders from
// here and hand them to it.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace kerflow {

struct TFilePlaces {
  bool Portable = true;
  std::string SettingsFile;      // full path of "Parvolin.ini"
  std::string ScratchFolder;     // trace files are made here ('/' at end)
  std::string DumpFolder;        // "_Lines.txt" goes here ('/' at end)
  std::string InstructionsFile;  // full path of "KERFLOW.DOC"
  std::string DialogFolder;      // where the file dialogs start ('/' at end)
};

// Reads an environment variable; nothing when it is unset or empty.
using TEnvironment =
    std::function<std::optional<std::string>(const char* name)>;
TEnvironment ProcessEnvironment();

// Every file beside `folder` (which ends with '/'), as a portable copy.
TFilePlaces PlacesBeside(const std::string& folder);

// The places of an installed copy whose executable lies in `exe_folder`,
// for the user whose variables `env` gives (HOME at least).
TFilePlaces PlacesForUser(const std::string& exe_folder,
                          const TEnvironment& env);

// Whether the copy in `exe_folder` is portable: the folder exists, the user
// may write it, and it is not one of the system's program folders (under
// /usr, /bin or /sbin), which even root's runs must not fill.
bool IsPortableFolder(const std::string& exe_folder);

// The places for the running executable.
TFilePlaces PlacesForExecutable(const std::string& exe_folder);

// The folder of the running executable, with its trailing separator.
std::string ExecutableFolder();

// Makes the folder and its parents (private to the user when new). False,
// with the system's reason, when it cannot be made.
bool MakeFolder(const std::string& folder, std::string* reason = nullptr);

// A tag that no other running process has: the process id.
std::string ProcessTag();

}  // namespace kerflow

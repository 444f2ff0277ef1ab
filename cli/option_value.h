// The value of a command-line option, given as "--name=value" or as
// "--name value": the one reading both subcommands share.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kerflow {

struct TOptionValue {
  std::string_view name;
  std::optional<std::string_view> inline_value;  // after "=", if any
};

// Splits "--name=value"; any other argument is a name alone.
inline TOptionValue SplitOption(std::string_view arg) {
  if (arg.size() > 2 && arg.substr(0, 2) == "--") {
    if (const auto eq = arg.find('='); eq != std::string_view::npos) {
      return {arg.substr(0, eq), arg.substr(eq + 1)};
    }
  }
  return {arg, std::nullopt};
}

// The option's value: the part after "=", or else the next argument (and
// `i` steps over it). Nothing when the option is the last argument.
inline std::optional<std::string_view> TakeOptionValue(
    const TOptionValue& option, int argc, char** argv, int& i) {
  if (option.inline_value) return option.inline_value;
  if (i + 1 >= argc) return std::nullopt;
  return std::string_view(argv[++i]);
}

inline std::string MissingValueText(std::string_view name) {
  return "у параметра " + std::string(name) + " нет значения";
}

inline std::string BadValueText(std::string_view name, std::string_view value) {
  return "неверное значение параметра " + std::string(name) + ": \"" +
         std::string(value) + "\"";
}

}  // namespace kerflow

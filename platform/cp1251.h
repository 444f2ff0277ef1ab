// Windows-1251, the code page of the program text, the drawings and the
// operator's files, converted to and from UTF-8 with a table of our own.
#pragma once

#include <string>
#include <string_view>

namespace kerflow {

// Every byte maps to one character, so decoding never fails; 0x98, which
// the code page leaves unassigned, maps to U+0098 so that any file survives
// a load and a save byte for byte.
std::string Cp1251ToUtf8(std::string_view bytes);

// Characters outside the code page become '?'. Malformed UTF-8 sequences
// become '?' too.
std::string Utf8ToCp1251(std::string_view utf8);

}  // namespace kerflow

#include "convert/dxf/pair_cursor.h"

#include <string>

namespace kerflow {

void TPairCursor::FailBadNumber() {
  // The value line is the last line read.
  std::string text = "Неверное число в файле *.dxf\n\rНомер строки = ";
  text += std::to_string(line_no_);
  desktop_.MessageBox(text, "Внимание", kMbExclamationOk);
  throw TPairsFailed{};
}

}  // namespace kerflow

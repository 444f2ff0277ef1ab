#include "convert/dxf/pair_cursor.h"

#include <string>

namespace kerflow {

void TPairCursor::FailUnread(TPairRead read) const {
  if (read == TPairRead::kReadError) {
    throw TConvertFailure{
        {TConvertStatus::kReadError, "Не могу прочитать файл", 0}};
  }
  // The lines read before the broken pair.
  throw TConvertFailure{{TConvertStatus::kBrokenFormat,
                         "Нарушен формат файла *.dxf\n\rНомер строки = " +
                             std::to_string(line_no_),
                         line_no_}};
}

void TPairCursor::FailBadNumber() const {
  // The value line is the last line read.
  throw TConvertFailure{{TConvertStatus::kBadNumber,
                         "Неверное число в файле *.dxf\n\rНомер строки = " +
                             std::to_string(line_no_),
                         line_no_}};
}

}  // namespace kerflow

// Stands in for the conversion until its module is built.
#include "convert/convert_dxf.h"

namespace kerflow {

bool ConvertDxf(const TConvertParams&, Desktop& desktop, ProgramText&,
                std::int32_t& TraceDrawn, std::int32_t& DxfLineNo) {
  TraceDrawn = 0;
  DxfLineNo = 0;
  desktop.MessageBox("Конвертация ещё не собрана.", "Ошибка", kMbExclamationOk);
  return true;
}

}  // namespace kerflow

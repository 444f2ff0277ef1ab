// A look inside the main window for the tests.
#pragma once

#include "app/program_view.h"
#include "app/qt_desktop.h"
#include "app/unit1.h"

namespace kerflow {

// Hands the tests references into TForm1's fields, so a test can read a field and also overwrite
// it, as refreshReleasesModeButtonsAndRetraces does with TraceDrawn. The remaining calls forward
// straight to the form's own methods. The probe holds no state of its own, and every call needs a
// live form.
struct TForm1Probe {
  static std::int32_t& TraceDrawn(TForm1& f) { return f.TraceDrawn; }
  static std::int32_t& LineTableCount(TForm1& f) { return f.LineTableCount; }
  static std::vector<bool>& LeadRows(TForm1& f) { return f.LeadRows; }
  static TLineTable& LineTable(TForm1& f) { return f.LineTable; }
  static std::int32_t& IdleSpeed(TForm1& f) { return f.IdleSpeed; }
  static std::int32_t& WorkSpeed(TForm1& f) { return f.WorkSpeed; }
  static double& JetOnDelay(TForm1& f) { return f.JetOnDelay; }
  static double& JetOffDelay(TForm1& f) { return f.JetOffDelay; }
  static std::string& JetOnWord(TForm1& f) { return f.JetOnWord; }
  static std::string& JetOffWord(TForm1& f) { return f.JetOffWord; }
  static std::int32_t& FollowSelection(TForm1& f) { return f.FollowSelection; }
  static std::int32_t& HighlightLine(TForm1& f) { return f.HighlightLine; }
  static std::int32_t& HighlightContour(TForm1& f) {
    return f.HighlightContour;
  }
  static bool& ExitNormalShown(TForm1& f) { return f.ExitNormalShown; }
  static bool& ExitHoverShown(TForm1& f) { return f.ExitHoverShown; }
  static TProgramBuffer& Lines(TForm1& f) { return f.ProgramLines(); }
  static TQtCanvas& Canvas(TForm1& f) { return f.ImageCanvas(); }
  // Lets a test switch the window's busy state on and off directly, as
  // busyWindowRefusesCommandsAndClose does, without starting a conversion.
  static void SetBusy(TForm1& f, bool busy) { f.SetBusy(busy); }
  static void PutTextAside(TForm1& f) { f.PutTextAside(); }
  static void PutTableAside(TForm1& f) { f.PutTableAside(); }
  static std::size_t HeldTableRows(TForm1& f) { return f.HeldTableRows(); }
};

}  // namespace kerflow

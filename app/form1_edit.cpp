// The inspection and editing commands of the main window: the selection
// highlight, contour picking, edit mode, mark mode and the line table dump.
// Their logic lands here; until then they do nothing.
#include "app/unit1.h"

namespace kerflow {

void TForm1::RichEdit1SelectionChange() {}

void TForm1::Image1MouseDown(int x, int y) {
  (void)x;
  (void)y;
}

void TForm1::SpeedButton1Click() {}

void TForm1::SpeedButton2Click() {}

void TForm1::Label1DblClick() {}

}  // namespace kerflow

// Qt's own texts (the file dialogs, the buttons of its message boxes) in
// Russian, like every other text of the window, whatever language the
// desktop is set to.
#pragma once

class QCoreApplication;

namespace kerflow {

// Loads Qt's Russian translations from where Qt keeps them. False when they
// are not installed; the dialogs then keep Qt's own English texts.
bool InstallRussianQtTranslations(QCoreApplication& app);

}  // namespace kerflow

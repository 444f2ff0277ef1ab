// A main window with its own program folder and a scripted operator, and
// the small file helpers the window tests share.
#pragma once

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "form1_probe.h"
#include "scripted_dialogs.h"

namespace kerflow::window_test {

inline QString Fixture(const char* name) {
  return QStringLiteral(KERFLOW_APP_FIXTURES "/") + QString::fromLatin1(name);
}

inline QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

inline void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// A window with its own program folder and a scripted operator.
struct TWindow {
  QTemporaryDir dir;
  QString folder;
  std::shared_ptr<TDialogScript> script = std::make_shared<TDialogScript>();
  std::unique_ptr<TForm1> form;

  explicit TWindow(bool show = true) {
    folder = dir.path() + "/";
    Create(show);
  }
  // Only the folder: the window is made by Open, once the test has laid its
  // files there.
  struct TNotYet {};
  explicit TWindow(TNotYet) { folder = dir.path() + "/"; }
  void Open() { Create(); }
  // Ends the run as closing the window does.
  void Close() {
    form->close();
    form.reset();
  }
  void Create(bool show = true) {
    form = std::make_unique<TForm1>(folder);
    form->SetDialogs(std::make_unique<TScriptedDialogs>(script));
    form->resize(1200, 800);
    if (show) form->show();
  }
  // Ends the run as closing the window does, and starts a new one.
  void Restart() {
    Close();
    Create();
  }
  QString File(const QString& name) const { return folder + name; }
  bool Shown(const QString& text, const QString& caption, int flags) const {
    for (const auto& m : script->Messages)
      if (m.Text == text && m.Caption == caption && m.Flags == flags)
        return true;
    return false;
  }
  bool ImageHasColour(QRgb colour) const {
    const QImage& image = form->Image1->Picture();
    for (int y = 0; y < image.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x)
        if ((line[x] & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
    }
    return false;
  }
};

inline const QByteArray kProgram =
    "N1 G90\r\nN2 G0 X0 Y0\r\nN3 M3\r\nN4 G1 X10 Y0 F600\r\nN5 G1 X10 Y10\r\n"
    "N6 M5\r\nN7 M30\r\n";

}  // namespace kerflow::window_test

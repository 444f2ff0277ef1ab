// The window when memory runs out: a command that cannot get the memory it
// needs ends in a message, and the window goes on with the drawing and the
// text it showed before. Tested twice: with a command that throws, and with
// a large drawing opened by a window under an address-space limit (a child
// process of this test, started through the shell with "ulimit -v").
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "platform/program_buffer.h"
#include "app/unit1.h"
#include "tests/app/form1_probe.h"

using namespace kerflow;

namespace {

constexpr const char* kChildVariable = "KERFLOW_MEMORY_TEST_FOLDER";
const QByteArray kSmallProgram =
    "N1 G90 F6000\r\nN2 G1 X10 Y10\r\nN3  M3\r\nN4 G1 X60 Y10 F600\r\n"
    "N5 G1 X60 Y40\r\nN6  M5\r\nN7 G1 X0 Y0 F6000\r\nN8 M30\r\n";
const QString kNoMemory = QStringLiteral(
    "Недостаточно памяти для этой команды.\n\rПрежний чертёж и текст "
    "программы оставлены.");

struct TShown {
  QString Text, Caption;
  int Flags = 0;
};

class TRecordingDialogs final : public TDialogs {
 public:
  explicit TRecordingDialogs(std::shared_ptr<std::vector<TShown>> shown)
      : shown_(std::move(shown)) {}
  int MessageBox(QWidget*, const QString& text, const QString& caption,
                 int flags) override {
    shown_->push_back({text, caption, flags});
    return 1;
  }
  std::optional<QString> OpenFile(QWidget*, const TFileDialogSpec&) override {
    return std::nullopt;
  }
  std::optional<QString> SaveFile(QWidget*, const TFileDialogSpec&) override {
    return std::nullopt;
  }
  int OpenDocument(const QString&) override { return 42; }

 private:
  std::shared_ptr<std::vector<TShown>> shown_;
};

bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         file.write(bytes) == bytes.size();
}

// A window with its own folder, showing the small program.
struct TWindow {
  explicit TWindow(const QString& folder)
      : form(std::make_unique<TForm1>(folder + "/")) {
    form->SetDialogs(std::make_unique<TRecordingDialogs>(shown));
    form->resize(1000, 700);
    form->show();
    WriteAll(folder + "/small.nc", kSmallProgram);
    form->OpenFile(folder + "/small.nc");
  }
  std::shared_ptr<std::vector<TShown>> shown =
      std::make_shared<std::vector<TShown>>();
  std::unique_ptr<TForm1> form;
};

// The child: opens the small program, then the large drawing, and tells
// on standard output what it saw. Nothing else reaches standard output.
int RunChild(const QString& folder) {
  TWindow w(folder);
  TForm1& f = *w.form;
  // The small text line by line: the whole of a large one as a single
  // string might itself not fit in the limit.
  const auto lines_now = [&f] {
    std::vector<std::string> lines;
    const TProgramBuffer& buffer = TForm1Probe::Lines(f);
    if (buffer.LineCount() > 100) return lines;
    for (std::size_t i = 0; i < buffer.LineCount(); ++i) {
      lines.emplace_back(buffer.Line(i));
    }
    return lines;
  };
  const std::vector<std::string> text = lines_now();
  const QImage picture = f.Image1->Picture();
  const std::int32_t rows = TForm1Probe::LineTableCount(f);
  const std::size_t before = w.shown->size();
  f.OpenFile(folder + "/large.dxf");
  QApplication::processEvents();
  std::printf("messages %d\n", int(w.shown->size() - before));
  for (std::size_t i = before; i < w.shown->size(); ++i) {
    std::printf("message %s\n", (*w.shown)[i].Text.toUtf8().constData());
  }
  std::printf("text kept %d\n", !text.empty() && lines_now() == text);
  std::printf("rows kept %d\n", TForm1Probe::LineTableCount(f) == rows);
  std::printf("picture kept %d\n", f.Image1->Picture() == picture);
  std::printf("window shown %d\n", f.isVisible());
  std::fflush(stdout);
  return 0;
}

// A drawing of `lines` LINE entities, far more than a small address space
// holds once converted, traced and shown.
QByteArray LargeDrawing(int lines) {
  QByteArray dxf = "0\nSECTION\n2\nENTITIES\n";
  dxf.reserve(lines * 60);
  for (int i = 0; i < lines; ++i) {
    const QByteArray x = QByteArray::number(i % 1000);
    const QByteArray y = QByteArray::number(i / 1000);
    dxf += "0\nLINE\n10\n" + x + "\n20\n" + y + "\n11\n" + x + ".5\n21\n" + y +
           ".5\n";
  }
  return dxf + "0\nENDSEC\n0\nEOF\n";
}

}  // namespace

class TestWindowMemory : public QObject {
  Q_OBJECT
 private slots:
  // A command that throws: the message, and everything as it was.
  void commandThatRunsOutOfMemory() {
    QTemporaryDir dir;
    TWindow w(dir.path());
    TForm1& f = *w.form;
    const QString text = f.RichEdit1->toPlainText();
    const QString size = f.Label3->text();
    const std::int32_t rows = TForm1Probe::LineTableCount(f);
    QVERIFY(rows > 0);
    const std::size_t before = w.shown->size();
    // As an open does: the text and the table are put aside before they
    // are replaced.
    f.Guarded(
        [&] {
          TForm1Probe::PutTextAside(f);
          TForm1Probe::Lines(f).Clear();
          TForm1Probe::PutTableAside(f);
          TForm1Probe::LineTableCount(f) = 0;
          f.Label3->setText(QStringLiteral("changed"));
          throw std::bad_alloc();
        },
        TForm1::TKeep::kPictureAndText);
    QCOMPARE(int(w.shown->size() - before), 1);
    QCOMPARE(w.shown->back().Text, kNoMemory);
    QCOMPARE(w.shown->back().Caption, QStringLiteral("Ошибка"));
    QCOMPARE(w.shown->back().Flags, 48);
    QCOMPARE(f.RichEdit1->toPlainText(), text);
    QCOMPARE(TForm1Probe::LineTableCount(f), rows);
    QCOMPARE(f.Label3->text(), size);
    QVERIFY(!f.Busy());

    // Any other exception: its own message, and the window goes on.
    f.Guarded([] { throw std::runtime_error("disk gone"); });
    QCOMPARE(w.shown->back().Text,
             QStringLiteral("Команда прервана ошибкой:\n\rdisk gone"));
    f.BitBtn3Click();
    QCOMPARE(TForm1Probe::LineTableCount(f), rows);
  }

  // A large drawing opened under an address-space limit.
  void largeDrawingUnderAMemoryLimit() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("an address-space limit cannot hold a sanitizer's shadow");
#endif
    QTemporaryDir dir;
    QVERIFY(WriteAll(dir.path() + "/large.dxf", LargeDrawing(800000)));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildVariable, dir.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.start("/bin/sh",
                {"-c", "ulimit -v " KERFLOW_MEMORY_LIMIT_KB "; exec \"$0\"",
                 QCoreApplication::applicationFilePath()});
    QVERIFY(child.waitForFinished(120000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == 0, qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("messages 1\n")), qPrintable(out));
    // Memory runs out either in the conversion, which fails as any failed
    // conversion does (its blocks so far shown, the drawing kept), or later,
    // where the guard puts the earlier text back as well.
    const bool in_conversion = out.contains(
        QStringLiteral("message Недостаточно памяти для преобразования\n"));
    QVERIFY2(in_conversion ||
                 out.contains(QStringLiteral("message ") + kNoMemory + "\n"),
             qPrintable(out));
    if (!in_conversion) {
      QVERIFY2(out.contains(QStringLiteral("text kept 1\n")), qPrintable(out));
    }
    QVERIFY2(out.contains(QStringLiteral("rows kept 1\n")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("picture kept 1\n")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("window shown 1\n")), qPrintable(out));
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QByteArray folder = qgetenv(kChildVariable);
  if (!folder.isEmpty()) return RunChild(QString::fromLocal8Bit(folder));
  TestWindowMemory test;
  return QTest::qExec(&test, argc, argv);
}

#include "app_memory_test.moc"

// The window's own files in hostile places: a save target that cannot be
// written and a settings file that cannot be replaced. Each says so, and
// the earlier file stays byte for byte.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include "app/dialogs.h"
#include "app/program_view.h"
#include "app/unit1.h"
#include "platform/atomic_file.h"
#include "tests/hostile/file_size_limit.h"

using namespace kerflow;

namespace {

// A file that cannot be opened reads as empty, so the comparisons below fail instead of stopping
// the test.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// True only when the file opened and every byte was written.
bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         file.write(bytes) == bytes.size();
}

struct TShown {
  QString Text;
  QString Caption;
  int Flags = 0;
};

// The operator: opens and saves the names given, answers Yes.
struct TScript {
  std::vector<TShown> Messages;
  QString OpenName;
  QString SaveName;
};

class TOperator final : public TDialogs {
 public:
  explicit TOperator(std::shared_ptr<TScript> script)
      : script_(std::move(script)) {}
  int MessageBox(QWidget*, const QString& text, const QString& caption,
                 int flags) override {
    script_->Messages.push_back({text, caption, flags});
    return flags == 36 ? 6 : 1;
  }
  std::optional<QString> OpenFile(QWidget*, const TFileDialogSpec&) override {
    return script_->OpenName;
  }
  std::optional<QString> SaveFile(QWidget*, const TFileDialogSpec&) override {
    return script_->SaveName;
  }
  int OpenDocument(const QString&) override { return 42; }

 private:
  std::shared_ptr<TScript> script_;
};

// `dir` is declared before `folder`, so its path exists when `folder` is initialised. Members are
// destroyed in reverse order, so the form, and whatever it writes while closing, goes before the
// temporary folder is removed.
struct TWindow {
  QTemporaryDir dir;
  QString folder = dir.path() + "/";
  std::shared_ptr<TScript> script = std::make_shared<TScript>();
  std::unique_ptr<TForm1> form;
  TWindow() {
    form = std::make_unique<TForm1>(folder);
    // The operator fake shares `script` with the test, so messages stay readable after the form is
    // destroyed.
    form->SetDialogs(std::make_unique<TOperator>(script));
    form->show();
  }
  QString File(const QString& name) const { return folder + name; }
};

const QByteArray kProgram =
    "N1 G90\r\nN2 M3\r\nN3 G1 X10 Y0 F600\r\nN4 G1 X10 Y10\r\nN5 M5\r\n"
    "N6 M30\r\n";
const QByteArray kEarlier = "N1 G90\r\nN2 G1 X5 Y5 F600\r\nN3 M30\r\n";

}  // namespace

class TestHostileWindow : public QObject {
  Q_OBJECT
 private slots:
  void saveThatFails_data() {
    QTest::addColumn<QString>("target");  // relative to the program folder
    QTest::addColumn<bool>("diskFull");
    QTest::addColumn<QString>("reason");  // the line after the file name
    // `system` builds the expected reason: the action, a colon, then the system's text for the
    // error number.
    const auto system = [](const char* what, int error_number) {
      return QString::fromStdString(what + (": " + SystemReason(error_number)));
    };
    QTest::newRow("target is a folder")
        << QStringLiteral("folder") << false
        << QStringLiteral("это папка, а не файл");
    QTest::newRow("path through a regular file")
        << QStringLiteral("plain/part.nc") << false
        << system("нельзя создать файл в этой папке", ENOTDIR);
    QTest::newRow("missing folder")
        << QStringLiteral("missing/part.nc") << false
        << system("нельзя создать файл в этой папке", ENOENT);
    // The disk-full row writes to an ordinary target but under a 16-byte file size limit, which
    // fails with EFBIG.
    QTest::newRow("disk full while writing")
        << QStringLiteral("part.nc") << true << system("ошибка записи", EFBIG);
  }

  void saveThatFails() {
    QFETCH(QString, target);
    QFETCH(bool, diskFull);
    QFETCH(QString, reason);
    TWindow w;
    TForm1& f = *w.form;
    QVERIFY(WriteAll(w.File("p.txt"), kProgram));
    w.script->OpenName = w.File("p.txt");
    // With OpenName set, the fake hands p.txt to the open dialog, so a program is loaded before
    // saving.
    f.BitBtn1Click();
    QVERIFY(WriteAll(w.File("plain"), "a regular file"));
    QVERIFY(QDir(w.folder).mkdir("folder"));
    QVERIFY(WriteAll(w.File("folder/inside"), "kept"));
    QVERIFY(WriteAll(w.File("part.nc"), kEarlier));
    // The folder listing taken before the save lets the test prove that no new or temporary file
    // is left behind.
    const QStringList before = QDir(w.folder).entryList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    const QString name = w.File(target);
    w.script->SaveName = name;
    const QString text = f.RichEdit1->toPlainText();
    if (diskFull) {
      // The limit holds only inside this block, during the save itself.
      testing::FileSizeLimit limit(16);
      f.BitBtn4Click();
    } else {
      f.BitBtn4Click();
    }
    QCOMPARE(int(w.script->Messages.size()), 2);  // the question, the failure
    // The expected path uses native separators, followed by the row's reason.
    QCOMPARE(w.script->Messages[1].Text,
             QStringLiteral("Не могу открыть файл :\n\r") +
                 QDir::toNativeSeparators(name) + QStringLiteral("\n\r") +
                 reason);
    QCOMPARE(w.script->Messages[1].Caption, QStringLiteral("Внимание"));
    QCOMPARE(w.script->Messages[1].Flags, 48);
    // A failed save must leave the editor's text unchanged.
    QCOMPARE(f.RichEdit1->toPlainText(), text);
    // The earlier program and the unrelated files must keep their exact bytes.
    QCOMPARE(ReadAll(w.File("part.nc")), kEarlier);
    QCOMPARE(ReadAll(w.File("plain")), QByteArray("a regular file"));
    QCOMPARE(ReadAll(w.File("folder/inside")), QByteArray("kept"));
    QCOMPARE(QDir(w.folder).entryList(QDir::Files | QDir::Dirs |
                                      QDir::NoDotAndDotDot),
             before);
  }

  // The settings file cannot be replaced at the end of the run: the window
  // says so and the shop's file stays as it was.
  void settingsThatCannotBeReplaced() {
    TWindow w;
    // The settings file carries a comment line and a section the form does not know, both of which
    // must survive.
    const QString path = w.File("Parvolin.ini");
    const QByteArray old =
        "; the shop's notes\r\n[SPEED]\r\nSpeedFree=4000\r\nSpeedWork=450\r\n"
        "TimeInJet=2.5\r\nTimeOutJet=0.75\r\n[INOUTJET]\r\nInJet=M7\r\n"
        "OutJet=M9\r\n[MINE]\r\nOther=kept\r\n";
    QVERIFY(WriteAll(path, old));
    w.form->Edit1->setText(QStringLiteral("3.5"));
    {
      // The 32-byte limit is far below the size of the old file, so rewriting it while the form
      // closes and is destroyed fails with EFBIG.
      testing::FileSizeLimit limit(32);
      w.form->close();
      w.form.reset();
    }
    QCOMPARE(int(w.script->Messages.size()), 1);
    QCOMPARE(
        w.script->Messages[0].Text,
        QStringLiteral("Не могу записать файл настроек :\n\r") +
            QDir::toNativeSeparators(path) + QStringLiteral("\n\r") +
            QString::fromStdString("ошибка записи: " + SystemReason(EFBIG)));
    QCOMPARE(w.script->Messages[0].Caption, QStringLiteral("Внимание"));
    QCOMPARE(w.script->Messages[0].Flags, 48);
    QCOMPARE(ReadAll(path), old);
    // Only the settings file remains, so no partial or temporary file was left beside it.
    QCOMPARE(QDir(w.folder).entryList(QDir::Files | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Parvolin.ini")});
  }

  void settingsFileThatIsAFolder() {
    TWindow w;
    const QString path = w.File("Parvolin.ini");
    // A folder stands where the settings file should be, so it cannot be read and is not replaced.
    QVERIFY(QDir(w.folder).mkdir("Parvolin.ini"));
    w.form->close();
    w.form.reset();
    QCOMPARE(int(w.script->Messages.size()), 1);
    QCOMPARE(w.script->Messages[0].Text,
             QStringLiteral("Не могу записать файл настроек :\n\r") +
                 QDir::toNativeSeparators(path) +
                 QStringLiteral("\n\rфайл не читается, он не будет заменён"));
    // The folder is still there after the failed write.
    QVERIFY(QFileInfo(path).isDir());
  }
};

// QTEST_MAIN supplies main with a QApplication, and the .moc include builds the Q_OBJECT class
// declared in this file.
QTEST_MAIN(TestHostileWindow)
#include "app_hostile_test.moc"

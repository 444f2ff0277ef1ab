// The pieces of the desktop program one by one: the canvas, the text box's
// lines, the progress window, the about window and the message texts.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <string>

#include "app/about.h"
#include "app/dialogs.h"
#include "app/program_view.h"
#include "app/qt_desktop.h"
#include "app/splash.h"
#include "app/translations.h"

using namespace kerflow;

namespace {

// A drawing area of a known size, as the window holds it.
struct TArea {
  // The parent widget whose size the image takes: the layout below has no margins, so the canvas's
  // size is the panel's size.
  QWidget panel;
  // Created with the panel as its Qt parent, so the panel deletes it and no one else must.
  TImage1* image;
  // Declared after image, so it is built after image is set; swapping the two members would hand
  // the canvas an uninitialised pointer.
  TQtCanvas canvas;
  explicit TArea(int w = 40, int h = 30)
      : image(new TImage1(&panel)), canvas(image) {
    auto* layout = new QVBoxLayout(&panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(image);
    // Resized before show, so the layout gives the image the full 40 x 30 (or whatever was asked)
    // before any test reads the canvas size.
    panel.resize(w, h);
    panel.show();
  }
  QRgb At(int x, int y) const {
    // Masks off the alpha byte so a pixel compares equal to the plain 0xRRGGBB constants below.
    return image->Picture().pixel(x, y) & 0xFFFFFF;
  }
  // Scans every pixel of the bitmap; a fresh 40 x 30 white picture gives 1200 for kWhite.
  int Count(QRgb colour) const {
    int n = 0;
    const QImage& p = image->Picture();
    for (int y = 0; y < p.height(); ++y)
      for (int x = 0; x < p.width(); ++x)
        n += (p.pixel(x, y) & 0xFFFFFF) == colour;
    return n;
  }
};

// Colours without alpha, matching the masked values that At and Count return.
constexpr QRgb kBlack = 0x000000;
constexpr QRgb kWhite = 0xFFFFFF;
constexpr QRgb kRed = 0xFF0000;
constexpr QRgb kBlue = 0x0000FF;

}  // namespace

class TestParts : public QObject {
  Q_OBJECT

 private slots:
  // A "\n\r" pair counts as one break, and so does "\r\n"; "\n\r\n\r" is two pairs and so gives
  // two breaks.
  void messageLineBreaks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("lf cr") << "a\n\rb\n\rc"
                           << "a\nb\nc";
    QTest::newRow("cr lf") << "a\r\nb"
                           << "a\nb";
    QTest::newRow("lone lf") << "a\nb"
                             << "a\nb";
    QTest::newRow("two breaks") << "a\n\r\n\rb"
                                << "a\n\nb";
    QTest::newRow("none") << "abc"
                          << "abc";
  }
  void messageLineBreaks() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(MessageTextForDisplay(text), shown);
  }

  void canvasTakesTheAreaSizeAndStartsWhite() {
    TArea area(40, 30);
    QCOMPARE(area.canvas.Width(), 40);
    QCOMPARE(area.canvas.Height(), 30);
    // RemovePicture makes a bitmap of the area's current size, in RGB32 and all white.
    area.canvas.RemovePicture();
    QCOMPARE(area.image->Picture().size(), QSize(40, 30));
    QCOMPARE(area.image->Picture().format(), QImage::Format_RGB32);
    QCOMPARE(area.Count(kWhite), 40 * 30);
    // A new area size gives a new bitmap only when the picture is removed.
    area.panel.resize(50, 20);
    // Width follows the panel at once, while the bitmap keeps its old 40 x 30 until the next
    // RemovePicture.
    QCOMPARE(area.canvas.Width(), 50);
    QCOMPARE(area.image->Picture().size(), QSize(40, 30));
    area.canvas.RemovePicture();
    QCOMPARE(area.image->Picture().size(), QSize(50, 20));
  }

  void lineLeavesOutItsEndPixel() {
    TArea area;
    area.canvas.RemovePicture();
    area.canvas.SetPenColor(clBlack);
    area.canvas.MoveTo(2, 5);
    // From (2, 5) to (10, 5) the pixels in columns 2 to 9 are set: 8 pixels, and the end point is
    // left out.
    area.canvas.LineTo(10, 5);
    QCOMPARE(area.Count(kBlack), 8);
    QCOMPARE(area.At(2, 5), kBlack);
    QCOMPARE(area.At(9, 5), kBlack);
    QCOMPARE(area.At(10, 5), kWhite);
    // The pen moved to the end: the next line starts there.
    area.canvas.SetPenColor(clBlue);
    // Starts at the pen's position (10, 5) and sets (10, 5) to (10, 8), drawing over the white end
    // pixel of the last line.
    area.canvas.LineTo(10, 9);
    QCOMPARE(area.At(10, 5), kBlue);
    QCOMPARE(area.At(10, 8), kBlue);
    QCOMPARE(area.At(10, 9), kWhite);
    // A diagonal, drawn backwards, and a line of no length.
    area.canvas.SetPenColor(clRed);
    area.canvas.MoveTo(8, 20);
    // Drawn from (8, 20) towards (4, 16): the start and the diagonal's pixels such as (5, 17) are
    // set, and the end pixel is again left out.
    area.canvas.LineTo(4, 16);
    QCOMPARE(area.At(8, 20), kRed);
    QCOMPARE(area.At(5, 17), kRed);
    QCOMPARE(area.At(4, 16), kWhite);
    const int red = area.Count(kRed);
    area.canvas.MoveTo(30, 3);
    // A line of no length sets no pixel, so the red count stays as it was.
    area.canvas.LineTo(30, 3);
    QCOMPARE(area.Count(kRed), red);
  }

  void linesOutsideTheAreaAreClipped() {
    TArea area;
    area.canvas.RemovePicture();
    area.canvas.SetPenColor(clBlack);
    area.canvas.MoveTo(-100, 10);
    // Only row 10's 40 pixels inside the area are set; the parts at x below 0 and at x 40 or more
    // are dropped.
    area.canvas.LineTo(100, 10);
    QCOMPARE(area.Count(kBlack), 40);
    area.canvas.MoveTo(-2000000000, -2000000000);
    area.canvas.LineTo(2000000000, 2000000000);  // no hang, no crash
    // The clipped diagonal passes near the corner; rounding may put its first pixel at (0, 0) or
    // at (1, 1), so either one is accepted.
    QVERIFY(area.At(0, 0) == kBlack || area.At(1, 1) == kBlack);
  }

  void ellipseOutlineWithWhiteInside() {
    TArea area;
    area.canvas.RemovePicture();
    area.canvas.FillRect(0, 0, 40, 30);
    area.canvas.SetPenColor(clBlack);
    area.canvas.MoveTo(0, 15);
    area.canvas.LineTo(40, 15);  // under the ellipse
    area.canvas.SetPenColor(clRed);
    // The box's right and bottom edges are excluded: the outline lies in columns 10 and 20, and
    // column 21 keeps the black line underneath.
    area.canvas.Ellipse(10, 10, 21, 21);
    QCOMPARE(area.At(15, 15), kWhite);  // filled with the brush
    QCOMPARE(area.At(10, 15), kRed);
    QCOMPARE(area.At(20, 15), kRed);
    QCOMPARE(area.At(21, 15), kBlack);  // right edge excluded
    QCOMPARE(area.At(15, 10), kRed);
    QCOMPARE(area.At(15, 20), kRed);
  }

  void fillAndTextOut() {
    TArea area;
    area.canvas.RemovePicture();
    area.canvas.SetPenColor(clBlack);
    // Every row is painted black first, so any white seen later can only come from the fill or the
    // text.
    for (int y = 0; y < 30; ++y) {
      area.canvas.MoveTo(0, y);
      area.canvas.LineTo(40, y);
    }
    // Fills x from 5 to 9 and y from 5 to 7; (10, 7) and (9, 8) lie just outside and stay black.
    area.canvas.FillRect(5, 5, 10, 8);
    QCOMPARE(area.At(5, 5), kWhite);
    QCOMPARE(area.At(9, 7), kWhite);
    QCOMPARE(area.At(10, 7), kBlack);
    QCOMPARE(area.At(9, 8), kBlack);
    area.canvas.TextOut(2, 12, "12");
    // Black digits on an opaque white box.
    const int white = area.Count(kWhite);
    // The fill alone leaves 5 x 3 = 15 white pixels, so more than 15 means TextOut painted a white
    // box of its own.
    QVERIFY(white > 15);
    QCOMPARE(area.At(2 + 1, 12), kWhite);
  }

  void hideAndShowTheImage() {
    TArea area;
    area.canvas.Hide();
    QVERIFY(!area.image->isVisible());
    area.canvas.Show();
    QVERIFY(area.image->isVisible());
  }

  void programLinesLoadAsATextFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    // CR LF, LF and CR each end a line, and an end at the very end adds no empty line after it.
    QTest::newRow("crlf") << QByteArray("A\r\nB\r\n") << QStringList{"A", "B"};
    QTest::newRow("lf") << QByteArray("A\nB") << QStringList{"A", "B"};
    QTest::newRow("cr") << QByteArray("A\rB\r") << QStringList{"A", "B"};
    QTest::newRow("blank lines")
        << QByteArray("A\r\n\r\nB") << QStringList{"A", "", "B"};
    // No bytes give no lines at all, not one empty line.
    QTest::newRow("empty") << QByteArray() << QStringList{};
  }
  void programLinesLoadAsATextFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    TProgramView edit;
    TProgramBuffer& text = edit.Lines();
    text.SetText(std::string_view(bytes.constData(), bytes.size()));
    // The widget's text is compared only after TextReplaced, and it must equal the lines joined
    // with LF.
    edit.TextReplaced();
    QCOMPARE(int(text.LineCount()), lines.size());
    for (int i = 0; i < lines.size(); ++i)
      QCOMPARE(QString::fromStdString(std::string(text.Line(i))), lines[i]);
    QCOMPARE(edit.toPlainText(), lines.join('\n'));
  }

  void programLinesFollowTheOperatorsEdits() {
    TProgramView edit;
    TProgramBuffer& text = edit.Lines();
    text.Append("N1 G90");
    // The buffer holds these raw bytes; the view shows them as the Cyrillic text compared on the
    // next line.
    text.Append("N2 (\xD0\xE5\xE7)");  // Windows-1251 bytes
    edit.TextReplaced();
    QCOMPARE(edit.toPlainText(), QStringLiteral("N1 G90\nN2 (Рез)"));
    // Text typed into the widget flows back into the buffer as Windows-1251, so Ж is stored as the
    // byte checked below.
    edit.appendPlainText(QStringLiteral("N3 Ж"));
    QCOMPARE(int(text.LineCount()), 3);
    QCOMPARE(std::string(text.Line(2)), std::string("N3 \xC6"));
    // Every line, the last one included, ends in CR LF.
    QCOMPARE(text.TextWithCrLf(),
             std::string("N1 G90\r\nN2 (\xD0\xE5\xE7)\r\nN3 \xC6\r\n"));
    text.Clear();
    edit.TextReplaced();
    QCOMPARE(int(text.LineCount()), 0);
    QVERIFY(edit.toPlainText().isEmpty());
  }

  void programLinesSpanManyBlocks() {
    TProgramBuffer text;
    // Enough lines to fill several blocks of bytes, a blank line every
    // thousand, and one line longer than a block.
    const int count = 100003;
    // 3 << 20 is 3145728 bytes of 'X'.
    const std::string long_line(3 << 20, 'X');
    for (int i = 0; i < count; ++i) {
      if (i == 50000) {
        text.Append(long_line);
      } else if (i % 1000 == 0) {
        text.Append({});
      } else {
        const QByteArray line = "N" + QByteArray::number(i);
        text.Append(std::string_view(line.constData(), line.size()));
      }
    }
    QCOMPARE(int(text.LineCount()), count);
    QCOMPARE(std::string(text.Line(0)), std::string());
    QCOMPARE(std::string(text.Line(1)), std::string("N1"));
    QCOMPARE(std::string(text.Line(32768)), std::string("N32768"));
    QCOMPARE(text.Line(50000).size(), long_line.size());
    QCOMPARE(std::string(text.Line(50001)), std::string("N50001"));
    QCOMPARE(std::string(text.Line(count - 1)), std::string("N100002"));
    QCOMPARE(text.LongestLine(), long_line.size());
    // An edit in the middle: a line split in two, then joined again.
    const TTextPos end = text.Replace({7, 1}, {7, 1}, "\n");
    QCOMPARE(end, (TTextPos{8, 0}));
    QCOMPARE(int(text.LineCount()), count + 1);
    QCOMPARE(std::string(text.Line(7)), std::string("N"));
    QCOMPARE(std::string(text.Line(8)), std::string("7"));
    QCOMPARE(std::string(text.Line(9)), std::string("N8"));
    // Removing the text from {7, 1} to {8, 0} takes out only the line break and joins "N" and "7"
    // back into "N7".
    text.Replace({7, 1}, {8, 0}, "");
    QCOMPARE(int(text.LineCount()), count);
    QCOMPARE(std::string(text.Line(7)), std::string("N7"));
    // From column 1 of "N1" ("1"), through the whole of "N2", to column 2 of "N3" ("N3"), joined
    // with LF.
    QCOMPARE(text.TextBetween({1, 1}, {3, 2}), std::string("1\nN2\nN3"));
    text.Clear();
    QCOMPARE(int(text.LineCount()), 0);
    QCOMPARE(text.TextWithCrLf(), std::string());
  }

  void qtsOwnDialogsSpeakRussian() {
    // Whatever the desktop's language: the locale is named outright.
    const QLocale before;
    // An English default locale is set around the install, then restored, so the Russian choice
    // cannot come from the desktop and later tests keep their locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const bool installed = InstallRussianQtTranslations(*qApp);
    QLocale::setDefault(before);
    // The install reports false when Qt's Russian files cannot be found, and then the test is
    // skipped rather than failed.
    if (!installed)
      QSKIP(
          "Qt's Russian translations are not installed "
          "(qt6-translations-l10n)");
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"),
             QStringLiteral("Перейти к:"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
             QStringLiteral("Отмена"));
  }

  void splashWindowLooksAndAborts() {
    TSplashProgress progress;
    TSplashForm* form = SplashForm;
    QVERIFY(form);
    QVERIFY(form->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(form->size(), QSize(299, 239));
    progress.SetJobLines("создания файла", "в G-кодах");
    progress.ShowNow();
    QVERIFY(form->isVisible());
    // The gauge stays hidden until SetGaugeVisible(true).
    QVERIFY(!form->Gauge1->isVisible());
    // From top to bottom: the gauge, the five lines, the abort panel.
    const QLabel* order[] = {form->Label3, form->Label2, form->Label1,
                             form->Label4, form->Label5};
    const QString texts[] = {"Подождите,", "пожалуйста", "Идёт процесс",
                             "создания файла", "в G-кодах"};
    // Each label's top must lie below the one before, starting from the gauge's bottom, which
    // proves the top-to-bottom order.
    int last = form->Gauge1->geometry().bottom();
    for (int i = 0; i < 5; ++i) {
      QCOMPARE(order[i]->text(), texts[i]);
      QVERIFY(order[i]->geometry().top() > last);
      last = order[i]->geometry().top();
      QVERIFY(order[i]->font().bold());
    }
    QVERIFY(form->Panel2->geometry().top() > last);
    QCOMPARE(form->Panel2->text(), QStringLiteral("Прервать"));
    // The maximum is larger than an int, so the test checks only that half the job shows as half
    // the bar's own maximum, however the bar scales it.
    progress.SetGaugeMax(3000000000LL);
    progress.SetGaugePos(1500000000LL);
    progress.SetGaugeVisible(true);
    QVERIFY(form->Gauge1->isVisible());
    QCOMPARE(form->Gauge1->value(), form->Gauge1->maximum() / 2);
    QCOMPARE(progress.AbortTag(), 0);
    // A click on the abort panel sets the tag to 1 and hides the window.
    QTest::mouseClick(form->Panel2, Qt::LeftButton);
    QCOMPARE(progress.AbortTag(), 1);
    QVERIFY(!form->isVisible());
  }

  // The global SplashForm is set while a TSplashProgress lives and is reset to null when it is
  // destroyed.
  void splashIsForgottenWhenDestroyed() {
    {
      TSplashProgress progress;
      QVERIFY(SplashForm);
    }
    QVERIFY(SplashForm == nullptr);
  }

  void aboutWindowPages() {
    TForm12 about;
    QCOMPARE(about.size(), QSize(421, 270));
    QVERIFY(!about.TabSheet3Visible());
    QCOMPARE(about.PageControl1->currentWidget(), about.TabSheet2);
    QCOMPARE(about.PageControl1->tabText(0), QStringLiteral("О программе"));
    QCOMPARE(about.PageControl1->tabText(1), QStringLiteral("О ..."));
    QCOMPARE(about.BitBtn1->text(), QStringLiteral("Закрыть"));
    QCOMPARE(about.BitBtn1->toolTip(),
             QStringLiteral("Закрыть окно с информацией ..."));
    QCOMPARE(about.Panel1->height(), 41);
    const QStringList memo = about.Memo1->toPlainText().split('\n');
    QVERIFY(memo.size() >= 7);
    QCOMPARE(memo[0], QString());
    QCOMPARE(memo[1], QStringLiteral("Программа конвертации (перекодировки)"));
    QCOMPARE(memo[2], QStringLiteral("AutoCAD-х файлов формата DXF в"));
    QCOMPARE(memo[3], QStringLiteral("формат ISO-файлов (G-коды)."));
    QCOMPARE(memo[4], QStringLiteral("Версия 1.3.2"));
    QCOMPARE(memo[5],
             QStringLiteral("Выводит на экран чертеж, масштабирует его."));
    QCOMPARE(memo[6], QString());
    QVERIFY(about.Memo1->isReadOnly());
    about.show();
    // Each double-click on the static text toggles the third tab sheet, shown and then hidden.
    QTest::mouseDClick(about.StaticText1, Qt::LeftButton);
    QVERIFY(about.TabSheet3Visible());
    QTest::mouseDClick(about.StaticText1, Qt::LeftButton);
    QVERIFY(!about.TabSheet3Visible());
    // Escape closes the dialog with the Rejected result.
    QTest::keyClick(&about, Qt::Key_Escape);
    QCOMPARE(about.result(), int(QDialog::Rejected));
    QVERIFY(!about.isVisible());
  }

  void shellErrorTexts() {
    // Each of these codes has no message text; every code in the second list has one.
    for (int code : {1, 4, 7, 9, 17, 18, 22, 23, 24, 25})
      QVERIFY2(ShellErrorText(code).isEmpty(),
               qPrintable(QString::number(code)));
    for (int code : {0,  2,  3,  5,  6,  8,  10, 11, 12, 13, 14, 15,
                     16, 19, 20, 21, 26, 27, 28, 29, 30, 31, 32})
      QVERIFY(!ShellErrorText(code).isEmpty());
    // The text carries the same "\n\r" pair that MessageTextForDisplay turns into one break.
    QCOMPARE(ShellErrorText(16),
             QStringLiteral("Попытка запустить второй экземпляр приложения,\n\r"
                            "содержащего сегменты данных, не помеченные "
                            "\"только для чтения\"."));
    QCOMPARE(ShellErrorText(27),
             QStringLiteral("Файл, связанный с указанной операцией, не полный "
                            "или ошибочный."));
  }
};

// Makes a main that builds the application object and runs every private slot as a test.
QTEST_MAIN(TestParts)
#include "parts_test.moc"

// "Lumora Image Editor" on the offscreen platform: every command through its QAction with
// scripted dialogs, one level of undo, the zoom tool, drops, the gauge, the geometry in
// the settings store, saving over the open file, the GIF export and the question before
// unsaved changes are dropped.
#include <QtTest>

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "editor/color_resolution_dialog.h"
#include "editor/editor_dialogs.h"
#include "editor/editor_rules.h"
#include "editor/editor_scan.h"
#include "editor/editor_window.h"
#include "editor/resize_dialog.h"
#include "editor/rotate_dialog.h"
#include "editor/screen_picture.h"
#include "imaging/core/codec_settings.h"
#include "imaging/core/color_resolution.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/dialogs/border_dialog.h"
#include "imaging/dialogs/effect_dialog.h"
#include "imaging/dialogs/filter_dialog.h"
#include "imaging/dialogs/gaussian_blur_dialog.h"
#include "imaging/dialogs/radial_dialog.h"
#include "imaging/dialogs/run_filter_dialog.h"
#include "imaging/processing/effect_registry.h"
#include "imaging/processing/picture_job.h"
#include "imaging/processing/upright_load.h"
#include "imaging/view/zoom_steps.h"
#include "imaging/widgets/pg_file_dialogs.h"
#include "imaging/widgets/pg_image.h"
#include "platform/message_box.h"
#include "platform/screen_capture.h"
#include "platform/screen_info.h"
#include "platform/settings.h"
#include "tests/qt/editor_test_support.h"
#include "tests/qt/paint_counter.h"
#include "tests/qt/qt_screenshots.h"
#include "tests/qt/qt_test_support.h"
#include "tests/support/test_files.h"
#include "ui/file_list_view.h"
#include "ui/status_bar.h"

using namespace lumora;
using namespace lumora::editor;

namespace {

// Answers every dialog the editor opens, as a user would with the values set here.
class TScriptedDialogs : public TEditorDialogs {
 public:
  bool Run(QDialog& dialog) override {
    ran << dialog.metaObject()->className();
    if (auto* rotate = qobject_cast<TRotateDialog*>(&dialog)) rotate->AngleEdit()->setText(angle);
    if (auto* resize = qobject_cast<TResizeDialog*>(&dialog)) {
      resize->WidthEdit()->setText(resizeWidth);
      resize->WidthLeft();
      if (!resizeHeight.isNull()) resize->HeightEdit()->setText(resizeHeight);
    }
    if (auto* rez = qobject_cast<TfrmColorRez*>(&dialog)) {
      entered << QStringLiteral("colour resolution %1").arg(int(rez->Choice()));
      rez->ChoiceButton(TColorRezChoice::Gray16)->click();
    }
    if (auto* blur = qobject_cast<TGaussianBlurDialog*>(&dialog)) {
      entered << QStringLiteral("gaussian %1").arg(blur->Slider()->value());
      blur->Slider()->setValue(55);
    }
    if (auto* border = qobject_cast<TBorderDialog*>(&dialog)) {
      entered << QStringLiteral("border %1").arg(border->WidthEdit()->text());
      border->WidthEdit()->setText(QStringLiteral("7"));
    }
    if (auto* effect = qobject_cast<TEffectDialog*>(&dialog)) {
      entered << QStringLiteral("effect %1 %2").arg(int(effect->Effect())).arg(effect->Slider()->value());
      effect->Slider()->setValue(40);
    }
    if (auto* radial = qobject_cast<TRadialDialog*>(&dialog)) {
      radial->Edit(0)->setText(QStringLiteral("-0.2"));
      radial->Apply();
    }
    if (pressHelp)
      if (auto* box = dialog.findChild<QDialogButtonBox*>()) box->button(QDialogButtonBox::Help)->click();
    // A user cannot press an OK button that is off.
    if (auto* box = dialog.findChild<QDialogButtonBox*>())
      if (QPushButton* ok = box->button(QDialogButtonBox::Ok); ok && !ok->isEnabled()) return false;
    return answer;
  }
  bool RunFilter(TFilterDialog& dialog, TPixelGraphic&, QWidget*) override {
    entered << QStringLiteral("%1 %2").arg(QString::fromStdString(dialog.Title)).arg(dialog.Sliders[0].Position);
    if (answer) dialog.Sliders[0].Position = 77;  // as the user left the first slider
    return answer;
  }
  QString AskOpenFileName(TPGOpenDialog&) override { return openPath; }
  QString AskSaveFileName(TPGSaveDialog& dialog) override {
    savedFrom = dialog.FileName();
    return savePath;
  }
  QString AskGifFileName(QWidget*, const QString&) override { return gifPath; }
  platform::TScreenGrab GrabScreen() override { return grab ? grab() : TEditorDialogs::GrabScreen(); }
  void SaveOptions(QWidget*) override { ran << "SaveOptions"; }
  bool Print(const TPixelGraphic& picture, QWidget*) override {
    printedWidth = picture.Width();
    return true;
  }

  bool answer = true;
  bool pressHelp = false;
  QString angle = QStringLiteral("30");
  QString resizeWidth = QStringLiteral("20"), resizeHeight;
  QString openPath, savePath, gifPath, savedFrom;
  QStringList ran;
  QStringList entered;  // the values the kept dialogs showed when they opened
  std::function<platform::TScreenGrab()> grab;  // the screen; unset: the real one
  int printedWidth = 0;
};

// Recorded messages; `onAsk` runs as a question is answered.
class TMessages : public platform::TRecordingMessageBoxes {
 public:
  bool AskYesNo(QWidget* parent, const QString& text) override {
    if (onAsk) onAsk();
    return platform::TRecordingMessageBoxes::AskYesNo(parent, text);
  }
  std::function<void()> onAsk;
};

// A browser that records the help topics asked of it.
class TRecordingLink : public ui::TBrowserLink {
 public:
  void ShowFileInBrowser(const QString&) override {}
  void RelistFolder() override {}
  QString ShownFolder() const override { return {}; }
  void ShowHelpTopic(int topic) override { topics << topic; }
  QList<int> topics;
};

// 40 x 30, every pixel different and nothing symmetric.
std::unique_ptr<TPixelGraphic> Fixture(int w = 40, int h = 30) {
  auto p = std::make_unique<TPixelGraphic>();
  p->Allocate(w, h, 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->SetRGBPixel(x, y, RGBColor(x * 6, y * 8, (x * 3 + y * 5) & 255));
  return p;
}

// Size, depth and every pixel's colour.
QByteArray Fingerprint(const TPixelGraphic* p) {
  if (!p) return "none";
  QByteArray out = QByteArray::number(p->Width()) + "x" + QByteArray::number(p->Height()) + "@" +
                   QByteArray::number(p->BitCount()) + ":";
  for (int y = 0; y < p->Height(); ++y)
    for (int x = 0; x < p->Width(); ++x) out += QByteArray::number(p->GetRGBPixel(x, y), 16) + ",";
  return out;
}

QByteArray FileFingerprint(const QString& path) {
  TPixelGraphic p;
  p.LoadFromFile(path.toStdString());
  return Fingerprint(&p);
}

}  // namespace

class EditorWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TTempDir> dir_;
  std::shared_ptr<TScriptedDialogs> dialogs_;
  std::shared_ptr<TMessages> messages_;
  platform::TMemorySettingsStore settings_;
  QString fixture_;

  ui::TToolInputs Inputs() {
    ui::TToolInputs in;
    in.Folder = QString::fromStdString(dir_->path().string());
    in.Settings = &settings_;
    in.Messages = messages_.get();
    return in;
  }
  QString File(const char* name) const { return QString::fromStdString(dir_->file(name)); }
  // An editor holding the fixture file, unmodified.
  std::unique_ptr<TfrmAcquire> Editor() {
    auto e = std::make_unique<TfrmAcquire>(Inputs());
    if (!test::EditAndWait(*e, fixture_)) qFatal("fixture not loaded");
    return e;
  }
  // Runs the command as a click does and waits until its work (if any) is taken in.
  static void Trigger(TfrmAcquire& e, const char* name) {
    QAction* a = e.Command(QString::fromLatin1(name));
    if (!a) qFatal("no action %s", name);
    a->trigger();
    e.WaitForWork();
  }
  static QByteArray Shown(TfrmAcquire& e) { return Fingerprint(e.Viewer().PeekPixelGraphic()); }
  void Drop(TfrmAcquire& e, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    data.setData(QString::fromLatin1(ui::kListTagMimeType), "1");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(e.Viewer().viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(e.Viewer().viewport(), &drop);
    e.WaitForWork();  // the file is read on the worker
  }

 private slots:
  void init() {
    dir_ = std::make_unique<test::TTempDir>();
    fixture_ = File("fixture.bmp");
    Fixture()->SaveToFile(fixture_.toStdString());
    dialogs_ = std::make_shared<TScriptedDialogs>();
    SetEditorDialogs(dialogs_);
    messages_ = std::make_shared<TMessages>();
    settings_.Clear();
  }
  void cleanup() {
    SetEditorDialogs(nullptr);
    dir_.reset();
  }

  void startsEmptyWithItsMenusOff() {
    TfrmAcquire e(Inputs());
    QCOMPARE(e.windowTitle(), QStringLiteral("Lumora Image Editor"));
    QVERIFY(e.Viewer().IsEmpty());
    QVERIFY(!e.Command("Crop1")->isEnabled());
    QVERIFY(!e.Command("Negative1")->isEnabled());
    QVERIFY(!e.Command("Undo1")->isEnabled());
    QVERIFY(e.Command("tbPointer")->isChecked());
    QVERIFY(test::EditAndWait(e, fixture_));
    QVERIFY(e.Command("Crop1")->isEnabled());
    QVERIFY(e.Command("Negative1")->isEnabled());
    QCOMPARE(e.StatusBar().PanelText(0), QStringLiteral("40 X 30"));
    QCOMPARE(e.SaveFileName(), fixture_);
    QVERIFY(!test::EditAndWait(e, File("missing.bmp")));
  }

  void everyCommandStoresItsUndoName_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("changes");
    QTest::addColumn<QSize>("size");  // the size after, (0, 0) for "unchanged"
    QTest::newRow("180") << "N180Degrees1" << "Undo Rotate" << true << QSize();
    QTest::newRow("90 cw") << "N90DegreesCW1" << "Undo Rotate" << true << QSize(30, 40);
    QTest::newRow("90 ccw") << "N90DegreesCCW1" << "Undo Rotate" << true << QSize(30, 40);
    QTest::newRow("rotate left button") << "tbRotateLeft" << "Undo Rotate" << true << QSize(30, 40);
    QTest::newRow("rotate right button") << "tbRotateRight" << "Undo Rotate" << true << QSize(30, 40);
    QTest::newRow("arbitrary 30") << "Arbitrary1" << "Undo Rotate" << true << QSize(50, 46);
    QTest::newRow("flip horizontal") << "FlipHorizontal1" << "Undo Flip Horizontal" << true << QSize();
    QTest::newRow("flip vertical") << "FlipVertical1" << "Undo Flip Vertical" << true << QSize();
    QTest::newRow("crop") << "Crop1" << "Undo Crop" << true << QSize(10, 8);
    QTest::newRow("drop shadow") << "DropShadow1" << "Undo Drop Shadow" << true << QSize(41, 31);
    QTest::newRow("white border") << "WhiteDS1" << "Undo White Border" << true << QSize();
    QTest::newRow("gradient") << "Gradient1" << "Undo Gradient Border" << true << QSize();
    QTest::newRow("bevel") << "Bevel1" << "Undo 3D Bevel" << true << QSize();
    QTest::newRow("colour resolution") << "ChangeColorResolution1" << "Undo Color Resolution" << true << QSize();
    QTest::newRow("resize") << "Resize1" << "Undo Resize" << true << QSize(20, 15);
    QTest::newRow("radial") << "RadialAdjustment1" << "Undo Radial Adjust" << true << QSize();
    QTest::newRow("rgb") << "RGB2" << "Undo RGB" << false << QSize();
    QTest::newRow("cmy") << "CMY2" << "Undo CMY" << false << QSize();
    QTest::newRow("ycbcr") << "YCbCr1" << "Undo YCbCr" << false << QSize();
    QTest::newRow("hsl") << "HSL2" << "Undo HSL" << false << QSize();
    QTest::newRow("hsv") << "HSV2" << "Undo HSV" << false << QSize();
    QTest::newRow("bcg") << "BCG1" << "Undo BCG" << false << QSize();
    QTest::newRow("red eye") << "RedEyeReduction1" << "Undo Red Eye Reduction" << false << QSize();
    QTest::newRow("red eye button") << "tbRedEye" << "Undo Red Eye Reduction" << false << QSize();
    QTest::newRow("greyscale") << "ConvertToGreyscale1" << "Undo Greyscale" << true << QSize();
    QTest::newRow("negative") << "Negative1" << "Undo Negative" << true << QSize();
    QTest::newRow("sharpen") << "Sharpen1" << "Undo Sharpen" << true << QSize();
    QTest::newRow("detail") << "Detail1" << "Undo Detail" << true << QSize();
    QTest::newRow("smooth") << "Smooth1" << "Undo Smooth" << true << QSize();
    QTest::newRow("blur") << "Blur1" << "Undo Blur" << true << QSize();
    QTest::newRow("contour") << "Contour1" << "Undo Contour" << true << QSize();
    QTest::newRow("gaussian") << "GaussianBlur1" << "Undo Gaussian Blur" << true << QSize();
    QTest::newRow("emboss") << "Emboss1" << "Undo Emboss" << true << QSize();
    QTest::newRow("fisheye") << "Fisheye1" << "Undo Fisheye" << true << QSize();
    QTest::newRow("swirl") << "Swirl1" << "Undo Swirl" << true << QSize();
    QTest::newRow("spray") << "SprayPaint1" << "Undo Spray Paint" << true << QSize();
    QTest::newRow("b/w noise") << "BWNoise1" << "Undo Monochrome Noise" << true << QSize();
    QTest::newRow("colour noise") << "ColorNoise1" << "Undo Color Noise" << true << QSize();
    QTest::newRow("mosaic") << "Mosaic1" << "Undo Mosaic" << true << QSize();
    QTest::newRow("pencil") << "PencilDraw1" << "Undo Pencil Draw" << true << QSize();
    QTest::newRow("posterize") << "Posterize1" << "Undo Posterize" << true << QSize();
    QTest::newRow("antique") << "Antique1" << "Undo Greyscale" << true << QSize();
  }
  void everyCommandStoresItsUndoName() {
    QFETCH(QString, action);
    QFETCH(QString, caption);
    QFETCH(bool, changes);
    QFETCH(QSize, size);
    auto e = Editor();
    e->Viewer().SetSelectionBounds(5, 6, 10, 8);
    e->Viewer().SetSelection(true);
    const QByteArray before = Shown(*e);
    Trigger(*e, action.toLatin1().constData());
    QVERIFY2(messages_->shown.isEmpty(), qPrintable(messages_->shown.join('\n')));
    QCOMPARE(e->Command("Undo1")->text(), caption);
    QVERIFY(e->Command("Undo1")->isEnabled());
    QVERIFY(e->Modified());
    if (changes) QVERIFY(Shown(*e) != before);
    if (size.isValid()) QCOMPARE(QSize(e->Viewer().ImageWidth(), e->Viewer().ImageHeight()), size);
    QCOMPARE(e->StatusBar().PanelText(0),
             QStringLiteral("%1 X %2").arg(e->Viewer().ImageWidth()).arg(e->Viewer().ImageHeight()));
    Trigger(*e, "Undo1");
    QCOMPARE(Shown(*e), before);
    QCOMPARE(e->Command("Undo1")->text(), QStringLiteral("Undo"));
    QVERIFY(!e->Command("Undo1")->isEnabled());
  }

  // The viewer announces a command's new picture once (each announcement re-lays out the
  // window and rebuilds the display copy).
  void eachChangeIsAnnouncedOnce_data() {
    QTest::addColumn<QString>("action");
    for (const char* a : {"Sharpen1", "Negative1", "N90DegreesCW1", "FlipHorizontal1", "Crop1", "GaussianBlur1",
                          "Posterize1", "Emboss1", "Resize1", "RadialAdjustment1"})
      QTest::newRow(a) << QString::fromLatin1(a);
  }
  void eachChangeIsAnnouncedOnce() {
    QFETCH(QString, action);
    auto e = Editor();
    e->Viewer().SetSelectionBounds(5, 6, 10, 8);
    e->Viewer().SetSelection(true);
    int announced = 0;
    const TPGImage::TEvent announce = e->Viewer().OnPixelGraphicChange;
    e->Viewer().OnPixelGraphicChange = [&](TPGImage& viewer) {
      ++announced;
      announce(viewer);
    };
    Trigger(*e, action.toLatin1().constData());
    QVERIFY(e->Command("Undo1")->isEnabled());
    QCOMPARE(announced, 1);
  }

  // The menu's effects give what lumora-cli --effect gives (the effect registry) on the
  // same picture, true colour and indexed; mosaic with the scripted slider's 40.
  void effectCommandsMatchTheCommandLine_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("effect");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<int>("depth");
    for (int depth : {24, 8}) {
      const QByteArray bits = " " + QByteArray::number(depth) + "-bit";
      QTest::newRow("emboss" + bits) << "Emboss1" << "emboss" << QList<double>{} << depth;
      // The scripted dialog's slider at 40: an amount of 0.40 and of 40 pixels.
      QTest::newRow("fisheye" + bits) << "Fisheye1"
                                      << "fisheye" << QList<double>{0.4} << depth;
      QTest::newRow("swirl" + bits) << "Swirl1"
                                    << "swirl" << QList<double>{40} << depth;
      QTest::newRow("pencil" + bits) << "PencilDraw1" << "pencil" << QList<double>{} << depth;
      QTest::newRow("posterize" + bits) << "Posterize1" << "posterize" << QList<double>{} << depth;
      QTest::newRow("antique" + bits) << "Antique1" << "antique" << QList<double>{} << depth;
      QTest::newRow("mosaic" + bits) << "Mosaic1" << "mosaic" << QList<double>{40, 40} << depth;
    }
  }
  void effectCommandsMatchTheCommandLine() {
    QFETCH(QString, action);
    QFETCH(QString, effect);
    QFETCH(QList<double>, values);
    QFETCH(int, depth);
    if (depth == 8) {
      const std::unique_ptr<TPixelGraphic> colours = Fixture();
      TPixelGraphic indexed;
      indexed.Allocate(colours->Width(), colours->Height(), 2);
      indexed.SetPaletteIdent(pSpecial216);
      indexed.StretchFrom(*colours);
      indexed.SaveToFile(fixture_.toStdString());
    }
    TPixelGraphic expected;
    expected.LoadFromFile(fixture_.toStdString());
    QCOMPARE(expected.BitCount(), depth);
    const TEffectEntry* entry = FindEffect(effect.toStdString());
    QVERIFY(entry);
    const std::vector<double> parameters(values.begin(), values.end());
    entry->apply(expected, parameters);
    auto e = Editor();
    Trigger(*e, action.toLatin1().constData());
    QVERIFY2(messages_->shown.isEmpty(), qPrintable(messages_->shown.join('\n')));
    QCOMPARE(e->Viewer().PeekPixelGraphic()->BitCount(), expected.BitCount());
    QCOMPARE(Shown(*e), Fingerprint(&expected));
  }

  void cancelledDialogsChangeNothing_data() {
    QTest::addColumn<QString>("action");
    for (const char* a : {"Arbitrary1", "Gradient1", "ChangeColorResolution1", "Resize1", "RadialAdjustment1",
                          "Negative1", "Sharpen1", "GaussianBlur1", "SprayPaint1", "RedEyeReduction1"})
      QTest::newRow(a) << QString::fromLatin1(a);
  }
  void cancelledDialogsChangeNothing() {
    QFETCH(QString, action);
    auto e = Editor();
    e->Viewer().SetSelectionBounds(5, 6, 10, 8);
    e->Viewer().SetSelection(true);
    const QByteArray before = Shown(*e);
    dialogs_->answer = false;
    Trigger(*e, action.toLatin1().constData());
    QCOMPARE(Shown(*e), before);
    QVERIFY(!e->Command("Undo1")->isEnabled());
    QVERIFY(!e->Modified());
  }

  // One dialog of each kind per editor: the values of the last OK are shown again.
  void dialogsKeepTheValuesOfTheirLastOk() {
    const std::unique_ptr<TFilterDialog> fresh = MakeFilterDialog("sharpen");
    const QString sharpen = QString::fromStdString(fresh->Title) + QLatin1Char(' ');
    QVERIFY(fresh->Sliders[0].Position != 77);
    auto e = Editor();
    const TEffectDialog freshMosaic(*e->Viewer().PeekPixelGraphic(), TDialogEffect::Mosaic);
    QVERIFY(freshMosaic.Slider()->value() != 40);
    const QString mosaic = QStringLiteral("effect %1 ").arg(int(TDialogEffect::Mosaic));
    for (const char* action : {"GaussianBlur1", "Gradient1", "ChangeColorResolution1", "Sharpen1", "Mosaic1"}) {
      Trigger(*e, action);
      Trigger(*e, action);
    }
    QCOMPARE(dialogs_->entered,
             (QStringList{"gaussian 30", "gaussian 55", "border 20", "border 7",
                          QStringLiteral("colour resolution %1").arg(int(TColorRezChoice::TrueColor24)),
                          QStringLiteral("colour resolution %1").arg(int(TColorRezChoice::Gray16)),
                          sharpen + QString::number(fresh->Sliders[0].Position), sharpen + "77",
                          mosaic + QString::number(freshMosaic.Slider()->value()), mosaic + "40"}));
  }

  void quarterTurnsAreExact() {
    auto e = Editor();
    const std::unique_ptr<TPixelGraphic> source = Fixture();
    Trigger(*e, "N90DegreesCW1");
    const TPixelGraphic& turned = *e->Viewer().PeekPixelGraphic();
    QCOMPARE(turned.Width(), 30);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 30; ++x) QCOMPARE(turned.GetRGBPixel(x, y), source->GetRGBPixel(y, 29 - x));
    // 360 counter-clockwise is entered as 0: unchanged.
    Trigger(*e, "Undo1");
    dialogs_->angle = QStringLiteral("0");
    Trigger(*e, "Arbitrary1");
    QCOMPARE(Shown(*e), Fingerprint(source.get()));
  }

  void palettePicturesKeepTheirIndices() {
    auto indexed = std::make_unique<TPixelGraphic>();
    indexed->Allocate(6, 4, 2);
    indexed->SetPaletteIdent(pGray256);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) indexed->SetPixel(x, y, std::uint32_t(x * 40 + y));
    TfrmAcquire e(Inputs());
    e.Viewer().TakePixelGraphic(std::move(indexed));
    e.Viewer().SetSelectionBounds(1, 1, 3, 2);
    e.Viewer().SetSelection(true);
    Trigger(e, "Crop1");
    const TPixelGraphic& crop = *e.Viewer().PeekPixelGraphic();
    QCOMPARE(crop.BitCount(), 8);
    QCOMPARE(crop.GetPixel(0, 0), std::uint32_t(41));
    QCOMPARE(crop.GetPixel(2, 1), std::uint32_t(122));
    QVERIFY(!e.Viewer().Selection());
    Trigger(e, "N90DegreesCCW1");
    QCOMPARE(e.Viewer().PeekPixelGraphic()->BitCount(), 8);
    // A quarter turn to the left: the top-left pixel was the top-right one.
    QCOMPARE(e.Viewer().PeekPixelGraphic()->GetPixel(0, 0), std::uint32_t(121));
  }

  void aSelectionGoesWhenThePictureChangesSize() {
    auto e = Editor();
    e->Viewer().SetSelectionBounds(25, 2, 10, 8);
    e->Viewer().SetSelection(true);
    Trigger(*e, "FlipHorizontal1");  // same size: the selection stays
    QVERIFY(e->Viewer().Selection());
    Trigger(*e, "N90DegreesCW1");  // 30 x 40: columns 25..34 are no longer there
    QVERIFY(!e->Viewer().Selection());
    const QByteArray turned = Shown(*e);
    Trigger(*e, "Crop1");
    QCOMPARE(messages_->shown, QStringList{QStringLiteral("You need to select an area first")});
    QCOMPARE(Shown(*e), turned);
  }

  // Users drag from inside the picture to beyond its corner to crop up to the edge.
  void cropPastTheEdgeTakesThePartInside() {
    auto e = Editor();  // 40 x 30
    const std::unique_ptr<TPixelGraphic> source = Fixture();
    e->show();
    QVERIFY(QTest::qWaitForWindowExposed(e.get()));
    Trigger(*e, "tbSelector");
    e->Viewer().Arrange(true);
    const QPoint box = e->Viewer().PicBoxViewportRect().topLeft();
    QWidget* viewport = e->Viewer().viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, box + QPoint(30, 20));
    QTest::mouseMove(viewport, box + QPoint(60, 45));
    QTest::mouseMove(viewport, box + QPoint(90, 70));  // well beyond the bottom-right corner
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, box + QPoint(90, 70));
    QVERIFY(e->Viewer().Selection());
    QCOMPARE(e->Viewer().SelectionBounds(), (TSelectionBounds{30, 20, 10, 10}));
    Trigger(*e, "Crop1");
    QVERIFY2(messages_->shown.isEmpty(), qPrintable(messages_->shown.join('\n')));
    const TPixelGraphic& crop = *e->Viewer().PeekPixelGraphic();
    QCOMPARE(QSize(crop.Width(), crop.Height()), QSize(10, 10));
    QCOMPARE(crop.GetRGBPixel(0, 0), source->GetRGBPixel(30, 20));
    QCOMPARE(crop.GetRGBPixel(9, 9), source->GetRGBPixel(39, 29));
    // Set from outside too (a selection made before the picture shrank).
    Trigger(*e, "Undo1");
    e->Viewer().SetSelection(true);
    e->Viewer().SetSelectionBounds(-5, 25, 20, 301);
    QCOMPARE(e->Viewer().SelectionBounds(), (TSelectionBounds{0, 25, 15, 5}));
  }

  // Without a selection, or with a click (a 1 x 1 selection, which is none).
  void commandsThatNeedASelectionSaySo_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("click");
    QTest::addColumn<QString>("message");
    for (bool click : {false, true}) {
      const char* how = click ? ", a click" : ", none";
      QTest::addRow("crop%s", how) << "Crop1" << click << "You need to select an area first";
      QTest::addRow("red eye%s", how) << "RedEyeReduction1" << click << "Select an eye area first";
    }
  }
  void commandsThatNeedASelectionSaySo() {
    QFETCH(QString, action);
    QFETCH(bool, click);
    QFETCH(QString, message);
    auto e = Editor();
    const QByteArray before = Shown(*e);
    if (click) {
      e->Viewer().SetSelection(true);
      e->Viewer().SetSelectionBounds(12, 7, 1, 1);
    }
    Trigger(*e, action.toLatin1().constData());
    QCOMPARE(messages_->shown, QStringList{message});
    QCOMPARE(Shown(*e), before);
    QVERIFY(!e->Command("Undo1")->isEnabled());
  }

  void failedCommandsKeepThePictureAndNoUndo() {
    // The Gaussian blur refuses palette pictures: nothing changes, and no undo copy claims
    // that something did.
    auto indexed = std::make_unique<TPixelGraphic>();
    indexed->Allocate(8, 8, 2);
    indexed->SetPaletteIdent(pGray256);
    TfrmAcquire e(Inputs());
    e.Viewer().TakePixelGraphic(std::move(indexed));
    const QByteArray before = Shown(e);
    Trigger(e, "GaussianBlur1");
    QCOMPARE(messages_->shown.size(), 1);
    QVERIFY(messages_->shown.first().startsWith(QStringLiteral("Gaussian Blur only works for 24-bit images")));
    QCOMPARE(Shown(e), before);
    QVERIFY(!e.Command("Undo1")->isEnabled());
    // Letters in the angle: the conversion error, no rotation.
    dialogs_->angle = QStringLiteral("");
    Trigger(e, "Arbitrary1");
    QCOMPARE(messages_->shown.last(), QStringLiteral("'' is not a valid floating point value"));
    QCOMPARE(Shown(e), before);
  }

  void resizeToHostileSizes_data() {
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("messages");
    // Sizes below 1 cannot be confirmed in the dialog: an empty picture never replaces
    // the edited one (it left the menus on and the next command overwrote the undo copy).
    QTest::newRow("zero width") << "0" << "0" << true << 0;
    QTest::newRow("zero height") << "20" << "0" << true << 0;
    QTest::newRow("one pixel") << "1" << "1" << false << 0;
    QTest::newRow("beyond the size limit") << "2000000000" << "2000000000" << true << 1;
    QTest::newRow("not a number") << "" << "30" << true << 0;
  }
  void resizeToHostileSizes() {
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(bool, refused);
    QFETCH(int, messages);
    auto e = Editor();
    const QByteArray before = Shown(*e);
    dialogs_->resizeWidth = width;
    dialogs_->resizeHeight = height;
    Trigger(*e, "Resize1");
    if (refused) {
      QCOMPARE(messages_->shown.size(), messages);
      QVERIFY(e->Command("Crop1")->isEnabled());
      QCOMPARE(Shown(*e), before);
      QVERIFY(!e->Command("Undo1")->isEnabled());
    } else {
      QVERIFY(messages_->shown.isEmpty());
      QCOMPARE(e->Viewer().ImageWidth(), width.toInt());
      Trigger(*e, "Undo1");
      QCOMPARE(Shown(*e), before);
    }
  }

  // A history of one step is the single undo copy of old.
  void twoFiltersThenUndoGivesThePictureBeforeTheSecond() {
    auto e = Editor();
    e->UndoHistory().SetLimits({.Steps = 1});
    Trigger(*e, "Negative1");
    const QByteArray afterFirst = Shown(*e);
    Trigger(*e, "FlipVertical1");
    QCOMPARE(e->Command("Undo1")->text(), QStringLiteral("Undo Flip Vertical"));
    Trigger(*e, "Undo1");
    QCOMPARE(Shown(*e), afterFirst);
    QCOMPARE(e->Command("Undo1")->text(), QStringLiteral("Undo"));
    QVERIFY(!e->Command("Undo1")->isEnabled());
    Trigger(*e, "Undo1");  // one level only
    QCOMPARE(Shown(*e), afterFirst);
  }

  void openResetsTheZoomAndKeepsTheUndoCopy() {
    auto e = Editor();
    Trigger(*e, "tbZoom");
    e->ZoomClick(QPoint(4, 4), false);
    e->ZoomClick(QPoint(4, 4), false);
    QCOMPARE(e->Viewer().ZoomFactor(), 1.4);
    Trigger(*e, "FlipHorizontal1");
    const QString other = File("other.bmp");
    Fixture(12, 9)->SaveToFile(other.toStdString());
    dialogs_->openPath = other;
    Trigger(*e, "Open1");
    QCOMPARE(messages_->asked, QStringList{QStringLiteral("Discard the changes to fixture.bmp?")});
    QCOMPARE(e->Viewer().ZoomFactor(), 1.0);
    QCOMPARE(e->Viewer().ImageWidth(), 12);
    QCOMPARE(e->SaveFileName(), other);
    QVERIFY(!e->Modified());
    QVERIFY(e->Command("Undo1")->isEnabled());
    QCOMPARE(e->Command("Undo1")->text(), QStringLiteral("Undo Flip Horizontal"));
  }

  // The status bar shows the scale the picture is drawn at and the selection in pixels.
  void statusBarShowsTheZoomAndTheSelection() {
    auto e = Editor();
    Trigger(*e, "tbZoom");
    e->Viewer().Arrange(true);
    QCOMPARE(e->StatusBar().PanelText(3), QStringLiteral("100%"));
    e->ZoomClick(QPoint(4, 4), false);
    e->Viewer().Arrange(true);
    QCOMPARE(e->StatusBar().PanelText(3), ZoomText(e->Viewer().ZoomFactor()));
    QVERIFY(e->StatusBar().PanelText(3) != QStringLiteral("100%"));
    QCOMPARE(e->StatusBar().PanelText(4), QString());
    e->Viewer().SetSelectionBounds(5, 6, 10, 8);
    e->Viewer().SetSelection(true);
    QCOMPARE(e->StatusBar().PanelText(4), QStringLiteral("Selection 10 X 8 at 5, 6"));
    test::CaptureScreen("editview-editor-status.png");
    // Dragged up and to the left.
    e->Viewer().SetSelectionBounds(20, 16, -4, -3);
    QCOMPARE(e->StatusBar().PanelText(4), QStringLiteral("Selection 4 X 3 at 16, 13"));
    e->Viewer().SetSelection(false);
    QCOMPARE(e->StatusBar().PanelText(4), QString());
  }

  void zoomClicksStopAtTheLimits() {
    auto e = Editor();
    Trigger(*e, "tbZoom");
    QCOMPARE(e->Viewer().Stretch(), sZoomKAR);
    QCOMPARE(e->Viewer().ActionMode(), amNone);
    // Every click, in up to the limit and past it, then out past the other limit, takes
    // the viewer to the zoom rule's next step (whose values editor_rules_test holds).
    int tenths = 10;
    for (const bool out : {false, true}) {
      for (int i = 0; i < 15; ++i) {
        tenths = ZoomClickTenths(tenths, out);
        e->ZoomClick(QPoint(10, 10), out);
        QCOMPARE(e->Viewer().ZoomFactor(), tenths / 10.0);
      }
    }
    // Clicks in the picture with the zoom tool down: the left button zooms in, the right
    // one out.
    e->Viewer().Arrange(true);
    const QPoint inside = e->Viewer().PicBoxViewportRect().center();
    QVERIFY(e->Viewer().PicBoxViewportRect().contains(inside));
    QTest::mouseClick(e->Viewer().viewport(), Qt::LeftButton, {}, inside);
    QCOMPARE(e->Viewer().ZoomFactor(), 0.4);
    QTest::mouseClick(e->Viewer().viewport(), Qt::RightButton, {}, e->Viewer().PicBoxViewportRect().center());
    QCOMPARE(e->Viewer().ZoomFactor(), 0.2);
    Trigger(*e, "tbPointer");
    QCOMPARE(e->Viewer().ActionMode(), amMoveImage);
  }

  void zoomClicksBringThePointToTheMiddle() {
    const QString big = File("big.bmp");
    Fixture(400, 300)->SaveToFile(big.toStdString());
    TfrmAcquire e(Inputs());
    QVERIFY(test::EditAndWait(e, big));
    e.setGeometry(50, 50, 300, 260);
    Trigger(e, "tbZoom");
    // Where an image point is shown in the view, and how far that is from the view's middle
    // (the window reckons the scroll bars at a fixed 21 pixels, so a few pixels off).
    const auto offMiddle = [&](QPointF imagePoint) {
      const QPointF shown = QPointF(e.Viewer().PicBoxViewportRect().topLeft()) + imagePoint * e.Viewer().ZoomFactor();
      const QPointF middle(e.Viewer().viewport()->width() / 2.0, e.Viewer().viewport()->height() / 2.0);
      return (shown - middle).manhattanLength();
    };
    QScrollBar* h = e.Viewer().horizontalScrollBar();
    QScrollBar* v = e.Viewer().verticalScrollBar();
    e.ZoomClick(QPoint(150, 100), false);  // image point (150, 100), zoom 1.2
    QCOMPARE(e.Viewer().ZoomFactor(), 1.2);
    // Not held at either end of a scroll bar: the point is truly brought to the middle.
    QVERIFY(h->value() > 0 && h->value() < h->maximum());
    QVERIFY(v->value() > 0 && v->value() < v->maximum());
    QVERIFY2(offMiddle({150, 100}) <= 12, qPrintable(QString::number(offMiddle({150, 100}))));
    // The next click is in picture-box pixels of the zoomed picture: (300, 240) at 1.2 is
    // the image point (250, 200), centred at 1.4.
    e.ZoomClick(QPoint(300, 240), false);
    QCOMPARE(e.Viewer().ZoomFactor(), 1.4);
    QVERIFY(h->value() > 0 && h->value() < h->maximum());
    QVERIFY2(offMiddle({250, 200}) <= 12, qPrintable(QString::number(offMiddle({250, 200}))));
  }

  // Ctrl + wheel zooms along the viewer's ladder with the picture point under the pointer
  // staying under it, whatever tool is down; the zoom tool goes on from the level reached.
  void wheelZoomKeepsThePointUnderThePointer_data() {
    QTest::addColumn<QString>("start");  // "100%", "fitted" or "zoom tool"
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<int>("notches");
    QTest::addColumn<double>("zoom");  // 0: the ladder's rung `notches` from the fitted scale
    QTest::newRow("100%, in, near the top left") << "100%" << QPoint(40, 30) << 1 << 1.5;
    QTest::newRow("100%, out, left") << "100%" << QPoint(120, 120) << -1 << 2.0 / 3;
    QTest::newRow("zoom tool at 1.4, in twice") << "zoom tool" << QPoint(200, 90) << 2 << 2.0;
    QTest::newRow("zoom tool at 1.4, out") << "zoom tool" << QPoint(120, 150) << -1 << 1.0;
    QTest::newRow("fitted, in three") << "fitted" << QPoint(150, 100) << 3 << 0.0;
  }
  void wheelZoomKeepsThePointUnderThePointer() {
    QFETCH(QString, start);
    QFETCH(QPoint, pointer);
    QFETCH(int, notches);
    QFETCH(double, zoom);
    const QString big = File("big.bmp");
    Fixture(800, 600)->SaveToFile(big.toStdString());
    TfrmAcquire e(Inputs());
    e.setGeometry(50, 50, 420, 360);
    QVERIFY(test::EditAndWait(e, big));
    TPGImage& v = e.Viewer();
    if (start == "zoom tool") {
      Trigger(e, "tbZoom");
      e.ZoomClick(QPoint(300, 200), false);
      e.ZoomClick(QPoint(300, 200), false);
      QCOMPARE(v.ZoomFactor(), 1.4);
    } else if (start == "fitted") {
      Trigger(e, "tbAutoSize");
      QVERIFY(v.BoxScale() < 0.5);
      zoom = StepZoom(v.BoxScale(), notches);
    }
    v.Arrange(true);
    // Scrolled away from the origin where there is room, as a user would have it.
    v.horizontalScrollBar()->setValue(v.horizontalScrollBar()->maximum() / 3);
    v.verticalScrollBar()->setValue(v.verticalScrollBar()->maximum() / 2);
    const QPointF before = v.PictureAt(pointer);
    test::WheelAt(v.viewport(), pointer, notches);
    QCOMPARE(v.BoxScale(), zoom);
    const QPointF after = v.PictureAt(pointer);
    QVERIFY2(
        qAbs(after.x() - before.x()) * zoom <= 1 && qAbs(after.y() - before.y()) * zoom <= 1,
        qPrintable(QStringLiteral("%1,%2 -> %3,%4").arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
    QCOMPARE(e.StatusBar().PanelText(3), ZoomText(zoom));
    // The level holds: Auto Size is off, so no later change fits the picture again.
    QVERIFY(!e.Command("tbAutoSize")->isChecked());
    QCOMPARE(e.Command("tbZoom")->isChecked(), start == "zoom tool");
    if (start == "zoom tool") {
      e.ZoomClick(QPoint(10, 10), false);
      QCOMPARE(v.ZoomFactor(), ZoomClickLevel(zoom, false));
    }
    // Without Ctrl the wheel scrolls and leaves the level.
    const double level = v.BoxScale();
    test::WheelAt(v.viewport(), pointer, -1, Qt::NoModifier);
    QCOMPARE(v.BoxScale(), level);
  }

  // The keys of every viewer: "+" and "-" a rung, "1" 100 %, "0" fits (Auto Size), each
  // shown in the status bar.
  void zoomKeys() {
    const QString big = File("big.bmp");
    Fixture(800, 600)->SaveToFile(big.toStdString());
    TfrmAcquire e(Inputs());
    e.setGeometry(50, 50, 420, 360);
    QVERIFY(test::EditAndWait(e, big));
    QCOMPARE(e.focusWidget(), &e.Viewer());
    struct TStep {
      Qt::Key key;
      double scale;  // 0: fitted
      const char* shown;
    };
    const TStep steps[] = {{Qt::Key_Plus, 1.5, "150%"}, {Qt::Key_Minus, 1.0, "100%"}, {Qt::Key_Minus, 2.0 / 3, "67%"},
                           {Qt::Key_1, 1.0, "100%"},    {Qt::Key_0, 0, nullptr},      {Qt::Key_Equal, 0, nullptr}};
    for (const TStep& step : steps) {
      const double fitted = e.Viewer().BoxScale();
      QTest::keyClick(&e.Viewer(), step.key);
      if (step.key == Qt::Key_0) {
        QVERIFY(e.Command("tbAutoSize")->isChecked());
        QCOMPARE(e.Viewer().Stretch(), sAlwaysKAR);
        QVERIFY(e.Viewer().BoxScale() < 0.5);
      } else if (!step.shown) {  // "=" (the unshifted "+") from the fitted scale
        QVERIFY(!e.Command("tbAutoSize")->isChecked());
        QCOMPARE(e.Viewer().BoxScale(), StepZoom(fitted, 1));
      } else {
        QCOMPARE(e.Viewer().BoxScale(), step.scale);
        QCOMPARE(e.StatusBar().PanelText(3), QString::fromLatin1(step.shown));
      }
      QCOMPARE(e.StatusBar().PanelText(3), ZoomText(e.Viewer().BoxScale()));
    }
  }

  void toolModes() {
    auto e = Editor();
    Trigger(*e, "tbSelector");
    QCOMPARE(e->Viewer().ActionMode(), amCreateSelection);
    e->Viewer().SetSelectionBounds(1, 1, 5, 5);
    e->Viewer().SetSelection(true);
    Trigger(*e, "EndSelection");  // Escape
    QVERIFY(!e->Viewer().Selection());
    Trigger(*e, "tbAutoSize");
    QCOMPARE(e->Viewer().Stretch(), sAlwaysKAR);
    QVERIFY(e->Command("tbPointer")->isChecked());
    Trigger(*e, "tbAutoSize");
    QCOMPARE(e->Viewer().Stretch(), sNeverKAR);
    Trigger(*e, "tbTile");
    QCOMPARE(e->Viewer().Tiling(), tRepeat);
    // A new picture switches tiling off.
    Trigger(*e, "FlipHorizontal1");
    QCOMPARE(e->Viewer().Tiling(), tNone);
    QVERIFY(!e->Command("tbTile")->isChecked());
  }

  void drops() {
    auto e = Editor();
    const QByteArray before = Shown(*e);
    const QString text = File("notes.txt");
    QFile(text).open(QIODevice::WriteOnly);
    Drop(*e, {QUrl::fromLocalFile(text)});
    QCOMPARE(messages_->shown, QStringList{QStringLiteral("Can't edit ") + text});
    QCOMPARE(Shown(*e), before);

    const QString other = File("other.bmp");
    Fixture(12, 9)->SaveToFile(other.toStdString());
    Drop(*e, {QUrl::fromLocalFile(other), QUrl::fromLocalFile(fixture_)});
    QCOMPARE(Shown(*e), before);
    QCOMPARE(messages_->shown.size(), 1);

    const QString broken = File("broken.bmp");
    test::WriteFileBytes(broken.toStdString(), {'B', 'M', 1, 2, 3});
    Drop(*e, {QUrl::fromLocalFile(broken)});
    QCOMPARE(messages_->shown.last(), QStringLiteral("Can't edit ") + broken);

    // A folder that looks like a picture, a file that is not there, a remote address.
    const QString folder = File("album.jpg");
    QDir().mkpath(folder);
    Drop(*e, {QUrl::fromLocalFile(folder)});
    QCOMPARE(messages_->shown.last(), QStringLiteral("Can't edit ") + folder);
    Drop(*e, {QUrl::fromLocalFile(File("gone.png"))});
    QCOMPARE(messages_->shown.last(), QStringLiteral("Can't edit ") + File("gone.png"));
    const int shownBefore = messages_->shown.size();
    Drop(*e, {QUrl(QStringLiteral("https://example.org/a.jpg"))});
    QCOMPARE(messages_->shown.size(), shownBefore);
    QCOMPARE(Shown(*e), before);  // none of them took the picture away

    Drop(*e, {QUrl::fromLocalFile(other)});
    QCOMPARE(e->Viewer().ImageWidth(), 12);
    QCOMPARE(e->SaveFileName(), other);
  }

  void editFileKeepsThePictureWhenItCannot() {
    auto e = Editor();
    Trigger(*e, "Negative1");
    const QByteArray changed = Shown(*e);
    // Unsaved changes: "No" keeps them, and there is nothing for the caller to report.
    messages_->answer = false;
    QVERIFY(test::EditAndWait(*e, File("other.bmp")));
    QCOMPARE(Shown(*e), changed);
    // A file that cannot be read leaves the picture as it was.
    messages_->answer = true;
    QVERIFY(!test::EditAndWait(*e, File("missing.bmp")));
    QCOMPARE(Shown(*e), changed);
    dialogs_->openPath = File("missing.bmp");
    Trigger(*e, "Open1");
    QCOMPARE(Shown(*e), changed);
    QCOMPARE(messages_->shown.size(), 1);
  }

  void screenPictures() {
    QImage rgb(3, 2, QImage::Format_RGB32);
    const QRgb colours[6] = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0),
                             qRgb(0, 0, 255), qRgb(1, 2, 3), qRgb(250, 128, 7)};
    for (int i = 0; i < 6; ++i) rgb.setPixel(i % 3, i / 3, colours[i]);
    const auto check = [&](const TPixelGraphic& p, int count) {
      for (int i = 0; i < count; ++i)
        QCOMPARE(p.GetRGBPixel(i % 3, i / 3), RGBColor(qRed(colours[i]), qGreen(colours[i]), qBlue(colours[i])));
    };
    const auto true24 = PictureOfScreen(rgb, 24);
    QCOMPARE(true24->BitCount(), 24);
    check(*true24, 6);
    const auto sys16 = PictureOfScreen(rgb, 4);  // the first four are system colours
    QCOMPARE(sys16->BitCount(), 4);
    QCOMPARE(sys16->Width(), 3);
    check(*sys16, 4);

    QImage indexed(3, 2, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i) table << qRgb(i, 255 - i, i / 2);
    indexed.setColorTable(table);
    for (int i = 0; i < 6; ++i) indexed.setPixel(i % 3, i / 3, uint(i * 40 + 3));
    const auto pal8 = PictureOfScreen(indexed, 8);
    QCOMPARE(pal8->BitCount(), 8);
    QCOMPARE(pal8->PaletteColor(200), RGBColor(200, 55, 100));
    for (int i = 0; i < 6; ++i) QCOMPARE(pal8->GetPixel(i % 3, i / 3), std::uint32_t(i * 40 + 3));
  }

  void screenCapture() {
    // Whether this display lets a program read the screen is the platform layer's
    // business; the editor either shows why not and keeps its picture, or takes the grab
    // as a new, unsaved picture of the screen's size.
    auto e = Editor();
    const QByteArray before = Shown(*e);
    Trigger(*e, "tbScreenCapture");
    if (!messages_->shown.isEmpty()) {
      QCOMPARE(messages_->shown.size(), 1);
      const QStringList reasons = {QString::fromLatin1(platform::kGrabNoScreen),
                                   QString::fromLatin1(platform::kGrabFailed),
                                   QString::fromLatin1(platform::kGrabWayland), QString::fromLatin1(platform::kGrabBlack)};
      QVERIFY2(reasons.contains(messages_->shown.first()), qPrintable(messages_->shown.first()));
      QCOMPARE(Shown(*e), before);
      QVERIFY(!e->Modified());
      return;
    }
    const QSize screen = QGuiApplication::primaryScreen()->size() * QGuiApplication::primaryScreen()->devicePixelRatio();
    QCOMPARE(QSize(e->Viewer().ImageWidth(), e->Viewer().ImageHeight()), screen);
    QVERIFY(e->Modified());
    QVERIFY(e->SaveFileName().isEmpty());
  }

  // After "Discard the changes...?" the grab waits until the windows the question covered
  // have repainted: the editor paints what its closing exposed before the screen is read.
  void screenCaptureWaitsForTheRepaintAfterTheQuestion() {
    auto e = Editor();
    e->show();
    QVERIFY(QTest::qWaitForWindowExposed(e.get()));
    Trigger(*e, "Negative1");
    test::TPaintCounter paints;
    e->Viewer().viewport()->installEventFilter(&paints);
    QElapsedTimer sinceAnswer;
    int paintsAtGrab = -1;
    qint64 waitedAtGrab = -1;
    messages_->onAsk = [&] {
      e->Viewer().viewport()->update();  // what the closing box uncovers
      paints.paints = 0;
      sinceAnswer.start();
    };
    dialogs_->grab = [&] {
      paintsAtGrab = paints.paints;
      waitedAtGrab = sinceAnswer.elapsed();
      QImage screen(64, 48, QImage::Format_RGB32);
      screen.fill(qRgb(10, 20, 30));
      return platform::TScreenGrab{screen, 24, QString()};
    };
    Trigger(*e, "tbScreenCapture");
    QCOMPARE(messages_->asked.size(), 1);
    QVERIFY2(paintsAtGrab > 0, "the screen was read before our window repainted");
    QVERIFY(waitedAtGrab >= kCaptureSettleMs);
    QCOMPARE(e->Viewer().ImageWidth(), 64);
    QVERIFY(e->Modified());
    // Without a question there is nothing to wait for.
    const QString saved = File("saved.bmp");
    dialogs_->savePath = saved;
    Trigger(*e, "SaveAs1");
    paintsAtGrab = -1;
    Trigger(*e, "tbScreenCapture");
    QCOMPARE(messages_->asked.size(), 1);
    QCOMPARE(paintsAtGrab, paints.paints);
  }

  void discardQuestion() {
    auto e = Editor();
    QVERIFY(e->ConfirmDiscard());  // nothing changed: no question
    QVERIFY(messages_->asked.isEmpty());
    Trigger(*e, "Negative1");
    const QByteArray changed = Shown(*e);
    messages_->answer = false;
    QVERIFY(!e->ConfirmDiscard());
    QCOMPARE(messages_->asked.last(), QStringLiteral("Discard the changes to fixture.bmp?"));
    const QString other = File("other.bmp");
    Fixture(12, 9)->SaveToFile(other.toStdString());
    dialogs_->openPath = other;
    Trigger(*e, "Open1");
    Drop(*e, {QUrl::fromLocalFile(other)});
    Trigger(*e, "tbScreenCapture");
    QCOMPARE(messages_->asked.size(), 4);
    QCOMPARE(Shown(*e), changed);
    QVERIFY(e->Modified());
  }

  // Undo back to the picture as it was opened or saved leaves nothing unsaved, so Open and
  // Quit do not ask; an undo to anything else does.
  void undoBackToTheOpenedPictureHasNothingUnsaved() {
    auto e = Editor();
    Trigger(*e, "Negative1");
    QVERIFY(e->Modified());
    Trigger(*e, "Undo1");
    QVERIFY(!e->Modified());
    QVERIFY(e->ConfirmDiscard());
    QVERIFY(messages_->asked.isEmpty());
    // Two changes: the undo copy holds the first one, which is not saved.
    Trigger(*e, "Negative1");
    Trigger(*e, "FlipVertical1");
    Trigger(*e, "Undo1");
    QVERIFY(e->Modified());
    // Saved, changed and undone: the saved picture again.
    dialogs_->savePath = File("saved.bmp");
    Trigger(*e, "SaveAs1");
    Trigger(*e, "FlipHorizontal1");
    Trigger(*e, "Undo1");
    QVERIFY(!e->Modified());
    // After Open the undo copy is the other file's picture: unsaved here.
    Trigger(*e, "FlipHorizontal1");
    Trigger(*e, "SaveAs1");
    dialogs_->openPath = fixture_;
    Trigger(*e, "Open1");
    QVERIFY(!e->Modified());
    Trigger(*e, "Undo1");
    QVERIFY(e->Modified());
  }

  void showingResetsTheJpegQuality() {
    TCodecSettings s = CodecSettings();
    s.JPEGQuality = 50;
    SetCodecSettings(s);
    auto e = Editor();
    e->hide();
    s.JPEGQuality = 50;
    SetCodecSettings(s);
    e->Present(Inputs());
    QCOMPARE(CodecSettings().JPEGQuality, 80);
  }

  void gaugeFollowsTheProgressEvents() {
    auto e = Editor();
    TPixelGraphic& shown = *e->Viewer().PixelGraphic();
    QVERIFY(!e->StatusBar().GaugeVisible());
    shown.ProgressStart();
    QVERIFY(e->StatusBar().GaugeVisible());
    QCOMPARE(e->StatusBar().GaugeValue(), 0);
    // Once 200 ms have passed the next event moves the gauge (which events within them
    // leave it: GaugeUpdate, in the rules test without a clock).
    QTest::qWait(230);
    shown.Progress(50, 200);
    QCOMPARE(e->StatusBar().GaugeValue(), 25);
    shown.Progress(7, 0);  // no maximum: ignored
    QCOMPARE(e->StatusBar().GaugeValue(), 25);
    shown.ProgressEnd();
    QVERIFY(!e->StatusBar().GaugeVisible());
  }

  void geometryRoundTrip() {
    {
      TfrmAcquire e(Inputs());
      QCOMPARE(e.geometry(), QRect(50, 50, 600, 400));
      e.setGeometry(70, 80, 500, 350);
    }
    QCOMPARE(settings_.Read(QStringLiteral("AcquireLeft")).value_or(QString()), QStringLiteral("70"));
    QCOMPARE(settings_.Read(QStringLiteral("AcquireHeight")).value_or(QString()), QStringLiteral("350"));
    TfrmAcquire again(Inputs());
    QCOMPARE(again.geometry(), QRect(70, 80, 500, 350));
    // Nonsense in the store gives the default of that value.
    settings_.Write(QStringLiteral("AcquireWidth"), QStringLiteral("wide"));
    TfrmAcquire third(Inputs());
    QCOMPARE(third.geometry(), QRect(70, 80, 600, 350));
  }

  // A place stored on a larger screen, or at another scale, opens inside today's screen.
  void storedGeometryIsFittedIntoTheScreen() {
    platform::SetScreenInfo(std::make_shared<platform::TFixedScreenInfo>(24, QList<QRect>{QRect(0, 0, 1280, 800)}));
    settings_.Write(QStringLiteral("AcquireLeft"), QStringLiteral("2400"));
    settings_.Write(QStringLiteral("AcquireTop"), QStringLiteral("-300"));
    settings_.Write(QStringLiteral("AcquireWidth"), QStringLiteral("1900"));
    settings_.Write(QStringLiteral("AcquireHeight"), QStringLiteral("600"));
    TfrmAcquire e(Inputs());
    platform::SetScreenInfo(nullptr);
    QCOMPARE(e.geometry(), QRect(0, 0, 1280, 600));
  }

  void saveAsOverTheOpenFile() {
    auto e = Editor();
    Trigger(*e, "FlipHorizontal1");
    const QByteArray flipped = Shown(*e);
    dialogs_->savePath = fixture_;
    Trigger(*e, "SaveAs1");
    QCOMPARE(dialogs_->savedFrom, fixture_);
    QVERIFY2(messages_->shown.isEmpty(), qPrintable(messages_->shown.join('\n')));
    QCOMPARE(FileFingerprint(fixture_), flipped);
    QVERIFY(!e->Modified());
    QVERIFY(e->ConfirmDiscard());
    // A save that cannot be done leaves the file as it was and says why.
    Trigger(*e, "FlipHorizontal1");
    dialogs_->savePath = File("no-such-folder/x.bmp");
    Trigger(*e, "SaveAs1");
    QCOMPARE(messages_->shown.size(), 1);
    QVERIFY(e->Modified());
    QCOMPARE(FileFingerprint(fixture_), flipped);
  }

  // Ctrl+S writes over the opened file in the format it has; the file holds the shown
  // picture and nothing is left unsaved.
  void saveWritesTheOpenedFilesFormat_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("magic");
    QTest::addColumn<bool>("lossless");
    QTest::newRow("png") << "photo.png" << QByteArray("\x89PNG") << true;
    QTest::newRow("bmp") << "photo.bmp" << QByteArray("BM") << true;
    QTest::newRow("tiff") << "photo.tif" << QByteArray() << true;
    QTest::newRow("ppm") << "photo.ppm" << QByteArray("P") << true;  // P3 or P6, as the save options say
    QTest::newRow("jpeg") << "photo.jpg" << QByteArray("\xff\xd8\xff") << false;
  }
  void saveWritesTheOpenedFilesFormat() {
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);
    QFETCH(bool, lossless);
    const QString path = File(name.toLatin1().constData());
    Fixture()->SaveToFile(path.toStdString());
    TfrmAcquire e(Inputs());
    QVERIFY(test::EditAndWait(e, path));
    QCOMPARE(e.Command("Save1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(e.Command("SaveAs1")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    Trigger(e, "FlipHorizontal1");
    QVERIFY(e.Modified());
    Trigger(e, "Save1");
    QVERIFY2(messages_->shown.isEmpty(), qPrintable(messages_->shown.join('\n')));
    QVERIFY(dialogs_->savedFrom.isEmpty());  // no name asked
    QVERIFY(!e.Modified());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(8);
    if (!magic.isEmpty()) QVERIFY2(head.startsWith(magic), head.toHex().constData());
    else QVERIFY2(head.startsWith("II*") || head.startsWith("MM"), head.toHex().constData());
    // Nothing but the file: no temporary left beside it.
    QCOMPARE(QDir(File("")).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("photo")).size(), 1);
    if (lossless) QCOMPARE(FileFingerprint(path), Shown(e));
    // Undo back past the save: the picture differs from the file again.
    Trigger(e, "Undo1");
    QVERIFY(e.Modified());
  }

  // Every way a file comes into the editor keeps what the file says about the picture, so
  // an edit saved over it still carries it.
  void everyWayInKeepsTheFilesMetadata_data() {
    QTest::addColumn<QString>("way");
    for (const char* way : {"Edit with", "Open", "drop"}) QTest::newRow(way) << way;
  }
  void everyWayInKeepsTheFilesMetadata() {
    QFETCH(QString, way);
    const QByteArray xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF/>Sunset over the bay</x:xmpmeta>";
    const QString path = File("tagged.jpg");
    auto tagged = Fixture();
    tagged->Metadata.Xmp.assign(xmp.begin(), xmp.end());
    tagged->SaveToFile(path.toStdString());
    auto e = Editor();
    if (way == "Edit with") {
      QVERIFY(test::EditAndWait(*e, path));
    } else if (way == "Open") {
      dialogs_->openPath = path;
      Trigger(*e, "Open1");
    } else {
      Drop(*e, {QUrl::fromLocalFile(path)});
    }
    QCOMPARE(e->SaveFileName(), path);
    Trigger(*e, "FlipHorizontal1");
    Trigger(*e, "Save1");
    QVERIFY2(messages_->shown.isEmpty(), qPrintable(messages_->shown.join('\n')));
    TPixelGraphic saved;
    LoadPicture(saved, path.toStdString(), {.KeepMetadata = true});
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(saved.Metadata.Xmp.data()), qsizetype(saved.Metadata.Xmp.size())),
             xmp);
  }

  // A picture without a file asks for a name, and so does a file of a format the program
  // reads but cannot write.
  void saveOfAPictureWithoutAFileAsksForAName() {
    auto e = Editor();
    dialogs_->grab = [] {
      QImage screen(32, 24, QImage::Format_RGB32);
      screen.fill(qRgb(10, 20, 30));
      return platform::TScreenGrab{screen, 24, QString()};
    };
    Trigger(*e, "tbScreenCapture");
    QVERIFY(e->Modified());
    const QString saved = File("capture.png");
    dialogs_->savePath = saved;
    Trigger(*e, "Save1");
    QCOMPARE(dialogs_->savedFrom, QString());  // asked, with no name to offer
    QVERIFY(QFile::exists(saved));
    QVERIFY(!e->Modified());
    // Now it has a file: Save goes there without asking.
    dialogs_->savePath = File("never.png");
    Trigger(*e, "FlipVertical1");
    Trigger(*e, "Save1");
    QVERIFY(!QFile::exists(dialogs_->savePath));
    QCOMPARE(FileFingerprint(saved), Shown(*e));
  }

  // The save runs on the worker; a Stop in the middle leaves the file as it was.
  void stoppedSaveLeavesTheFile() {
    const QString path = File("big.png");  // the PNG writer reports each row
    Fixture(1200, 900)->SaveToFile(path.toStdString());
    const QByteArray before = FileFingerprint(path);
    TfrmAcquire e(Inputs());
    QVERIFY(test::EditAndWait(e, path));
    Trigger(e, "FlipVertical1");
    std::atomic<bool> release{false};
    SetJobProgressProbe([&](int, int) {
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    e.Command("Save1")->trigger();
    SetJobProgressProbe({});
    QVERIFY(e.Working());
    QVERIFY(!e.Command("Save1")->isEnabled());
    e.StopWork();
    release = true;
    e.WaitForWork();
    QVERIFY(e.Modified());
    QCOMPARE(FileFingerprint(path), before);
  }

  // Open reads on the worker: the shown picture stays (and paints) until the new one is in.
  void openReadsOnTheWorker() {
    const QString big = File("big-open.png");  // the PNG reader reports each row
    Fixture(1200, 900)->SaveToFile(big.toStdString());
    auto e = Editor();
    std::atomic<bool> release{false};
    SetJobProgressProbe([&](int, int) {
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    dialogs_->openPath = big;
    e->Command("Open1")->trigger();
    SetJobProgressProbe({});
    QVERIFY(e->Working());
    QVERIFY(!e->Command("Open1")->isEnabled());
    QCOMPARE(e->Viewer().ImageWidth(), 40);
    release = true;
    e->WaitForWork();
    QCOMPARE(e->Viewer().ImageWidth(), 1200);
    QCOMPARE(e->SaveFileName(), big);
    QVERIFY(!e->Modified());
  }

  // Undo and redo over a chain of 25 steps bring back every picture; the captions name
  // the steps; Ctrl+Shift+Z and Ctrl+Y redo.
  void undoAndRedoAChainOfSteps() {
    auto e = Editor();
    QCOMPARE(e->Command("Undo1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(e->Command("Redo1")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    QCOMPARE(e->Command("RedoKey")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Y));
    struct TStep {
      const char* action;
      const char* caption;
    };
    const TStep kinds[] = {{"FlipHorizontal1", "Flip Horizontal"},
                           {"N90DegreesCW1", "Rotate"},
                           {"Negative1", "Negative"},
                           {"Posterize1", "Posterize"},
                           {"FlipVertical1", "Flip Vertical"}};
    QList<QByteArray> states{Shown(*e)};
    for (int k = 0; k < 25; ++k) {
      Trigger(*e, kinds[k % 5].action);
      states << Shown(*e);
      QCOMPARE(e->Command("Undo1")->text(), QStringLiteral("Undo ") + QLatin1String(kinds[k % 5].caption));
    }
    QVERIFY(!e->Command("Redo1")->isEnabled());
    for (int k = 24; k >= 0; --k) {
      Trigger(*e, "Undo1");
      QCOMPARE(Shown(*e), states[k]);
      QCOMPARE(e->Command("Redo1")->text(), QStringLiteral("Redo ") + QLatin1String(kinds[k % 5].caption));
    }
    QVERIFY(!e->Command("Undo1")->isEnabled());
    QVERIFY(!e->Modified());  // back to the file as opened
    for (int k = 1; k <= 25; ++k) {
      Trigger(*e, k % 2 ? "Redo1" : "RedoKey");
      QCOMPARE(Shown(*e), states[k]);
    }
    QVERIFY(!e->Command("Redo1")->isEnabled());
    QCOMPARE(e->Command("Redo1")->text(), QStringLiteral("Redo"));
    // A new step after undoing drops what was undone.
    Trigger(*e, "Undo1");
    Trigger(*e, "Negative1");
    QVERIFY(!e->Command("Redo1")->isEnabled());
  }

  // The copies stay within the bound, oldest dropped first; one step is always kept.
  void undoCopiesRespectTheMemoryBound() {
    auto e = Editor();
    const std::int64_t picture = e->Viewer().PeekPixelGraphic()->ImageByteSize();
    e->UndoHistory().SetLimits({.Bytes = 3 * picture});
    QList<QByteArray> states{Shown(*e)};
    for (int k = 0; k < 8; ++k) {
      Trigger(*e, k % 2 ? "Negative1" : "FlipHorizontal1");
      states << Shown(*e);
      QVERIFY(e->UndoHistory().Bytes() <= 3 * picture);
    }
    int undone = 0;
    while (e->Command("Undo1")->isEnabled()) {
      Trigger(*e, "Undo1");
      ++undone;
      QCOMPARE(Shown(*e), states[8 - undone]);
    }
    QCOMPARE(undone, 3);
    // A bound below one picture keeps the single undo of old.
    e->UndoHistory().SetLimits({.Bytes = 1});
    Trigger(*e, "Negative1");
    Trigger(*e, "FlipVertical1");
    Trigger(*e, "Undo1");
    QVERIFY(!e->Command("Undo1")->isEnabled());
  }

  void exportGif() {
    auto e = Editor();
    dialogs_->gifPath = File("out.gif");
    Trigger(*e, "ExportasGif89a1");
    QCOMPARE(messages_->shown,
             QStringList{QStringLiteral("GIF images can only have 256 colors. I will optimize the colors...")});
    TPixelGraphic gif;
    gif.LoadFromFile(dialogs_->gifPath.toStdString());
    QCOMPARE(gif.Width(), 40);
    QCOMPARE(gif.BitCount(), 8);
    QVERIFY(!e->Modified());  // the picture itself is as it was
    // The reduction as the editor always made it: an 8-bit picture with 252 colours
    // optimized for the picture and the 16 system colours, dithered with weighting.
    const std::unique_ptr<TPixelGraphic> colours = Fixture();
    TPixelGraphic reduced;
    reduced.Allocate(40, 30, 2);
    OptimizePalette(reduced, *colours, 252, true);
    reduced.Dither = true;
    reduced.SetRGBWeighting(true);
    reduced.StretchFrom(*colours);
    QCOMPARE(Fingerprint(&gif), Fingerprint(&reduced));

    // A palette picture goes unchanged and without the message; a failed write reports
    // the writer's code after two spaces.
    messages_->shown.clear();
    Trigger(*e, "Posterize1");
    dialogs_->gifPath = File("poster.gif");
    Trigger(*e, "ExportasGif89a1");
    QVERIFY(messages_->shown.isEmpty());
    TPixelGraphic poster;
    poster.LoadFromFile(dialogs_->gifPath.toStdString());
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x)
        QCOMPARE(poster.GetRGBPixel(x, y), e->Viewer().PeekPixelGraphic()->GetRGBPixel(x, y));
    dialogs_->gifPath.clear();  // cancelled: nothing written, nothing said
    Trigger(*e, "ExportasGif89a1");
    QVERIFY(messages_->shown.isEmpty());
    dialogs_->gifPath = File("no-such-folder/out.gif");
    Trigger(*e, "ExportasGif89a1");
    QCOMPARE(messages_->shown, QStringList{QStringLiteral("Error exporting GIF  (code 2)")});
  }

  void fileCommands() {
    SetScannerLibraryForTest("/nonexistent/libsane-missing.so.1");  // no scanner library here
    auto e = Editor();
    Trigger(*e, "SaveOptions1");
    Trigger(*e, "Print1");
    QCOMPARE(dialogs_->printedWidth, 40);
    QVERIFY(dialogs_->ran.contains(QStringLiteral("SaveOptions")));
    e->show();
    Trigger(*e, "Quit1");
    QVERIFY(e->isHidden());
    QVERIFY(!e->Viewer().IsEmpty());
    QVERIFY(!e->Command("Acquire1")->isEnabled());
    SetScannerLibraryForTest("");
  }

  // Help goes to the browser's help window, on the topic of the item or dialog.
  void helpOpensItsTopic() {
    TRecordingLink link;
    ui::TToolInputs inputs = Inputs();
    inputs.Browser = &link;
    TfrmAcquire e(inputs);
    QVERIFY(test::EditAndWait(e, fixture_));
    Trigger(e, "HelponEditing1");
    Trigger(e, "HelponAcquire1");
    dialogs_->pressHelp = true;
    Trigger(e, "RadialAdjustment1");
    QCOMPARE(link.topics, (QList<int>{380, 370, 590}));
  }
};

QTEST_MAIN(EditorWindowTest)
#include "editor_window_test.moc"

// The open and save dialogs with their preview (offscreen): debounce, preview worker,
// information lines, filters, type switching and preselection.
#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include "imaging/core/registry.h"
#include "imaging/widgets/pg_file_dialogs.h"
#include "platform/settings.h"
#include "tests/imaging/tiff_test_builder.h"
#include "tests/support/test_files.h"

using namespace lumora;

namespace {

QString WriteBmp(const QTemporaryDir& dir, const char* name, int w, int h) {
  TPixelGraphic image;
  image.Allocate(w, h, 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.SetPixel(x, y, RGBColor(x, y, 128));
  const QString path = dir.filePath(name);
  image.SaveToFile(path.toStdString());
  return path;
}

}  // namespace

class ViewerDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void registryFiltersBecomeNameFilters() {
    // The open list puts the combined image entry first and the catch-all entry last, with the BMP
    // format's own entry among them; the save list has no combined entry, so BMP comes first.
    const QStringList open = QtNameFilters(BuildOpenFilter());
    QVERIFY(open.first().startsWith("Image files ("));
    QVERIFY(open.first().contains("*.bmp"));
    QCOMPARE(open.last(), QString("All files (*.*)"));
    QVERIFY(open.contains("BMP - Bitmap (*.bmp)"));
    QCOMPARE(QtNameFilters(BuildSaveFilter()).first(), QString("BMP - Bitmap (*.bmp)"));
  }

  void previewAfterTheDebounce() {
    QTemporaryDir dir;
    const QString path = WriteBmp(dir, "big.bmp", 300, 200);
    TPGOpenDialog dialog;
    dialog.show();
    // A new selection only arms the debounce: until it runs out, no preview worker starts and no
    // information lines are valid.
    dialog.SelectionChanged(path);
    QVERIFY(dialog.DebouncePending());
    QVERIFY(!dialog.PreviewWorkerRunning());
    QVERIFY(!dialog.InfoValid());
    // The real timer is waited for here, up to 2 s; the later tests call DebounceElapsed instead
    // to skip it.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.DebouncePending(), 2000);
    QVERIFY(dialog.InfoValid());
    const QStringList lines = dialog.InfoLines();
    QCOMPARE(lines.first(), QString("Bitmap"));
    // The size line is the registry's description of the file ("300x200x16.7M 24 bit").
    TFileInfo info;
    QVERIFY(GetFileInfo(path.toStdString(), 0, info));
    QCOMPARE(lines.last(), QString::fromStdString(FileInfoSizeLine(info.Info)));
    dialog.WaitForPreview();
    QVERIFY(dialog.Preview());
    const QSize inner = dialog.PreviewInnerSize();
    QVERIFY(dialog.Preview()->Width() <= inner.width());
    QVERIFY(dialog.Preview()->Height() <= inner.height());
    // Aspect ratio kept: the limiting side fills the pane.
    QVERIFY(dialog.Preview()->Width() == inner.width() || dialog.Preview()->Height() == inner.height());
  }

  void previewAndSizeLineAreUprightUnlessPreferencesSayOtherwise() {
    QTemporaryDir dir;
    // Stored 60 x 20; orientation 6 shows it turned a quarter clockwise.
    const QString path = dir.filePath("portrait.tif");
    test::WriteFileBytes(path.toStdString(), test::OrientedTiff(60, 20, 6));
    auto store = std::make_shared<platform::TMemorySettingsStore>();
    // Installs the in-memory store globally so the "Show Upright" value written below is seen; it
    // is set back to nullptr after the loop so later tests do not share it.
    platform::SetSettingsStore(store);
    struct TRow {
      const char* upright;
      const char* sizeLine;
      int width, height;
    };
    // With "1" the orientation is applied, so the 60 x 20 picture is described and previewed as 20
    // x 60, taller than wide; with "0" it stays 60 x 20.
    for (const TRow& row : {TRow{"1", "20x60x", 20, 60}, TRow{"0", "60x20x", 60, 20}}) {
      QVERIFY(store->Write("Show Upright", row.upright));
      TPGOpenDialog dialog;
      dialog.SelectionChanged(path);
      dialog.DebounceElapsed();
      QVERIFY(dialog.InfoValid());
      QVERIFY2(dialog.InfoLines().last().startsWith(row.sizeLine), qPrintable(dialog.InfoLines().last()));
      dialog.WaitForPreview();
      const TPixelGraphic* preview = dialog.Preview();
      QVERIFY(preview);
      // Only the shape is compared, since the preview is scaled to the pane.
      QCOMPARE(preview->Width() < preview->Height(), row.width < row.height);  // the picture's shape as shown
    }
    platform::SetSettingsStore(nullptr);
  }

  void newSelectionStopsThePreview() {
    QTemporaryDir dir;
    const QString a = WriteBmp(dir, "a.bmp", 40, 30);
    const QString b = WriteBmp(dir, "b.bmp", 20, 10);
    TPGOpenDialog dialog;
    dialog.SelectionChanged(a);
    dialog.DebounceElapsed();
    // DebounceElapsed on a readable file starts the worker, so it is still running when b is
    // chosen.
    QVERIFY(dialog.PreviewWorkerRunning());
    dialog.SelectionChanged(b);  // stops and waits for the running worker
    QVERIFY(!dialog.PreviewWorkerRunning());
    // The stopped worker's preview is not kept, and b's preview comes only from a new worker; its
    // width of 20 shows it is b's, not a's 40.
    QVERIFY(!dialog.Preview());
    dialog.WaitForPreview();
    QVERIFY(dialog.Preview());
    QCOMPARE(dialog.Preview()->Width(), 20);  // only the last selection is shown
  }

  void unreadableFileGivesNoPreview() {
    QTemporaryDir dir;
    TPGOpenDialog dialog;
    // A missing file gives no information, starts no worker and leaves the info lines empty.
    dialog.SelectionChanged(dir.filePath("missing.bmp"));
    dialog.DebounceElapsed();
    QVERIFY(!dialog.InfoValid());
    QVERIFY(!dialog.PreviewWorkerRunning());
    QVERIFY(dialog.InfoLines().isEmpty());
  }

  void closingStopsTheWorker() {
    QTemporaryDir dir;
    const QString a = WriteBmp(dir, "a.bmp", 400, 300);
    auto dialog = std::make_unique<TPGOpenDialog>();
    dialog->SelectionChanged(a);
    dialog->DebounceElapsed();
    // Rejecting stops the worker and drops the preview while the dialog still exists;
    // processEvents after the reset then runs anything still queued for the deleted dialog.
    dialog->reject();
    QVERIFY(!dialog->PreviewWorkerRunning());
    QVERIFY(!dialog->Preview());
    dialog.reset();
    QCoreApplication::processEvents();
  }

  void saveDialogPreselectsAndSwitchesTheExtension() {
    QTemporaryDir dir;
    TPGSaveDialog dialog;
    dialog.setDirectory(dir.path());
    dialog.SetFileName(dir.filePath("photo.BMP"));
    // The upper-case .BMP extension still picks the BMP filter, at index 1.
    QCOMPARE(dialog.PreselectForFileName(), 1);
    QCOMPARE(dialog.selectedNameFilter(), QString("BMP - Bitmap (*.bmp)"));
    dialog.SetEditText("photo.xyz");
    // Choosing a type replaces the typed extension with the filter's: .xyz becomes .bmp, and a
    // name with no extension gets .bmp appended.
    dialog.FileTypeSelected("BMP - Bitmap (*.bmp)");
    QCOMPARE(dialog.EditText(), QString("photo.bmp"));
    dialog.SetEditText("noext");
    dialog.FileTypeSelected("BMP - Bitmap (*.bmp)");
    QCOMPARE(dialog.EditText(), QString("noext.bmp"));
    // An existing folder's name is left alone.
    QDir(dir.path()).mkdir("sub.d");
    dialog.SetEditText("sub.d");
    dialog.FileTypeSelected("BMP - Bitmap (*.bmp)");
    QCOMPARE(dialog.EditText(), QString("sub.d"));
  }
};

QTEST_MAIN(ViewerDialogsTest)
#include "viewer_dialogs_test.moc"

// The metafile record player: shapes land where the mapping puts them in WMF and EMF
// files, hostile records play without harm, and every corpus metafile loads or is
// refused as its manifest says.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "imaging/core/exceptions.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/widgets/metafile_player.h"
#include "imaging/widgets/pg_draw.h"

using namespace lumora;

class MetafilePlayerTest : public QObject {
  Q_OBJECT

  static QString Corpus() { return QStringLiteral(LUMORA_SOURCE_DIR "/fuzz/corpus/metafile/"); }

 private slots:
  void initTestCase() { RegisterMetafilePlayer(); }

  void wmfShapesFollowTheWindow() {
    TPixelGraphic image;
    image.LoadFromFile((Corpus() + "wmf_shapes.wmf").toStdString());
    QCOMPARE(image.Width(), 96);
    QCOMPARE(image.Height(), 48);
    // Green rectangle (100,100)-(1200,600) of a 1440 x 720 window, red pen, then a
    // green ellipse in (0,0)-(700,700).
    QCOMPARE(image.GetRGBPixel(75, 35), TColor(0x0000FF00));
    QCOMPARE(image.GetRGBPixel(90, 45), TColor(0x00FFFFFF));
    QCOMPARE(image.GetRGBPixel(80, 20), TColor(0x000000FF));
  }

  void emfShapesFollowTheFrame() {
    TPixelGraphic image;
    image.LoadFromFile((Corpus() + "emf_shapes.emf").toStdString());
    QCOMPARE(image.Width(), 96);
    QCOMPARE(image.Height(), 48);
    // Rectangle (10,10)-(80,40) in reference pixels (1024 px over 320 mm) scaled to the
    // 96-pixel image of a 25.4 mm frame; black stock pen.
    QCOMPARE(image.GetRGBPixel(82, 35), TColor(0x0000FF00));
    QCOMPARE(image.GetRGBPixel(2, 2), TColor(0x00FFFFFF));
  }

  void hostileRecordsPlayWithoutHarm() {
    QDirIterator it(Corpus(), QDir::Files);
    int files = 0;
    while (it.hasNext()) {
      const QString path = it.next();
      TPixelGraphic image;
      try {
        image.LoadFromFile(path.toStdString());
      } catch (const EPixelGraphic&) {
      }
      ++files;
    }
    QVERIFY(files >= 20);
  }

  // A closed outline built by PolyBezierTo records inside a path bracket fills as one
  // figure (it once filled as four separate segments, leaving a white diamond).
  void emfPathOfBezierSegmentsFillsWhole() {
    const QString file = QStringLiteral(LUMORA_SOURCE_DIR "/../shared/corpus/emf/pillow/drawing.emf");
    if (!QFile::exists(file)) QSKIP("no shared corpus beside the source tree");
    TPixelGraphic image;
    image.LoadFromFile(file.toStdString());
    QCOMPARE(image.GetRGBPixel(image.Width() / 2, image.Height() / 2), TColor(0x000000FF));
  }

  void corpusLoadsAsTheManifestSays() {
    const QString root = QStringLiteral(LUMORA_SOURCE_DIR "/../shared/corpus/");
    QFile manifest(root + "MANIFEST.tsv");
    if (!manifest.open(QIODevice::ReadOnly)) QSKIP("no shared corpus beside the source tree");
    int loaded = 0, refused = 0;
    while (!manifest.atEnd()) {
      const QStringList f = QString::fromUtf8(manifest.readLine()).trimmed().split('\t');
      if (f.size() < 4 || (f[1] != "wmf" && f[1] != "emf")) continue;
      TPixelGraphic image;
      bool ok = true;
      try {
        image.LoadFromFile((root + f[0]).toStdString());
      } catch (const EPixelGraphic&) {
        ok = false;
      }
      const bool corrupted = f[2].startsWith("corrupted");
      if (!corrupted) {
        QVERIFY2(ok, qPrintable(f[0]));
        QVERIFY(image.Width() > 0 && image.Height() > 0);
      }
      // LUMORA_METAFILE_SHOTS=<folder> keeps the renderings to look at.
      const QString shots = qEnvironmentVariable("LUMORA_METAFILE_SHOTS");
      if (ok && !shots.isEmpty()) ToQImage(image).save(shots + "/" + QFileInfo(f[0]).completeBaseName() + "_" + QFileInfo(f[0]).suffix() + ".png");
      ok ? ++loaded : ++refused;
    }
    qInfo("corpus metafiles: %d loaded, %d refused", loaded, refused);
    QVERIFY(loaded >= 40);
  }
};

QTEST_MAIN(MetafilePlayerTest)
#include "metafile_player_test.moc"

// The metafile record player: shapes land where the mapping puts them in WMF and EMF
// files, hostile records play without harm, and every corpus metafile loads or is
// refused as its manifest says.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "imaging/codecs/metafile_format.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/core/stream.h"
#include "imaging/widgets/metafile_player.h"
#include "imaging/widgets/pg_draw.h"
#include "tests/support/metafile_test_builder.h"
#include "tests/support/test_files.h"

using namespace lumora;
using namespace lumora::test::metafile;

namespace {

// A file of the checkout, as a path the player's tests open.
QString SourcePath(const char* relative) {
  return QString::fromStdString((lumora::test::SourceDir() / relative).string());
}

void Play(const Bytes& file, TPixelGraphic& image) {
  TMemoryStream stream(file.data(), file.size());
  image.LoadFromStreamEx(stream, "", 0);
}

// Plays a metafile straight onto a white image of the given size, as a display does.
void PlayAt(const Bytes& file, TMetafileKind kind, int width, int height, TPixelGraphic& image) {
  const TMetafile mf = ParseMetafile(file, kind, TCodecError::Of<EPGMetafileReader>(""));
  image.Allocate(width, height, TPixelGraphic::BitCountToNum(24));
  image.SetFillColor(0x00FFFFFF);
  image.Clear();
  PlayMetafile(mf, image);
}

struct TPixel {
  int x, y;
  TColor want;
};
constexpr TColor kWhite = 0x00FFFFFF, kGreen = 0x0000FF00, kBlack = 0, kMagenta = 0x00FF00FF;

void CheckPixels(const TPixelGraphic& image, const std::vector<TPixel>& pixels) {
  for (const TPixel& p : pixels)
    QVERIFY2(image.GetRGBPixel(p.x, p.y) == p.want,
             qPrintable(QString("(%1, %2) is %3").arg(p.x).arg(p.y).arg(image.GetRGBPixel(p.x, p.y), 6, 16)));
}

}  // namespace

class MetafilePlayerTest : public QObject {
  Q_OBJECT

  static QString Corpus() { return SourcePath("fuzz/corpus/metafile/"); }

 private slots:
  void initTestCase() { RegisterMetafilePlayer(); }

  // A WMF's drawing, not its window, fills the picture: the bounds of what the records
  // draw (with the pen's half width) are stretched over the placeable header's size.
  void wmfDrawingBoundsFillThePicture() {
    TPixelGraphic image;
    image.LoadFromFile((Corpus() + "wmf_shapes.wmf").toStdString());
    QCOMPARE(image.Width(), 96);
    QCOMPARE(image.Height(), 48);
    // Green rectangle (100,100)-(1200,600) of a 1440 x 720 window, red pen 20 wide,
    // then a green ellipse in (0,0)-(700,700): the bounds (-10,-10)-(1210,710).
    CheckPixels(image, {{75, 35, kGreen}, {90, 45, kWhite}, {94, 20, 0x000000FF}, {80, 20, kGreen}, {0, 24, 0x000000FF}});

    // A rectangle in the bottom right quarter of the window, no pen: it covers the picture.
    const TPlaceable box;
    const Bytes quarter = Wmf(&box, {WmfRecord(0x020C, {720, 1440}), WmfRecord(0x02FC, {0, 0xFF00, 0, 0}),
                                     WmfRecord(0x012D, {0}), WmfRecord(0x02FA, {5, 0, 0, 0, 0}), WmfRecord(0x012D, {1}),
                                     WmfRecord(0x041B, {720, 1440, 360, 720})},
                              2);
    TPixelGraphic filled;
    Play(quarter, filled);
    CheckPixels(filled, {{1, 1, kGreen}, {94, 1, kGreen}, {1, 46, kGreen}, {48, 24, kGreen}});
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

  // WMF regions: a selected clip region limits drawing until RestoreDC; FillRegion
  // fills with the brush it names, InvertRegion inverts what lies under the region.
  void wmfRegionsClipFillAndInvert() {
    const TPlaceable box;  // 1440 x 720 units at 1440 per inch: 96 x 48 pixels
    const Bytes file = Wmf(&box,
                           {WmfRecord(0x02FC, {0, 0xFF00, 0, 0}),  // green brush: slot 0
                            WmfRecord(0x012D, {0}),
                            CreateRegionRecord(WmfRegion({{0, 0, 720, 720}})),     // slot 1: left half
                            CreateRegionRecord(WmfRegion({{1080, 0, 1440, 360}})),  // slot 2: top right
                            WmfRecord(0x001E, {}),
                            WmfRecord(0x012C, {1}),
                            WmfRecord(0x041B, {700, 1420, 20, 20}),  // Rectangle: bottom, right, top, left
                            WmfRecord(0x0127, {-1}),
                            WmfRecord(0x0228, {2, 0}),
                            WmfRecord(0x012A, {1})},
                           3);
    TPixelGraphic image;
    Play(file, image);
    QCOMPARE(image.Width(), 96);
    CheckPixels(image, {{20, 20, kMagenta}, {60, 20, kWhite}, {85, 10, kGreen}, {85, 35, kWhite}});
  }

  // In the scaled modes the window maps onto the viewport the records set (isotropic
  // keeps the smaller scale on both axes); other modes ignore the viewport's extent;
  // extents of nothing and scales by nothing are refused. A green rectangle over the
  // whole window comes first and fixes the picture's bounds; a magenta one follows.
  // Drawn at twice the size, the picture is the same.
  void wmfViewportRecordsPlaceTheDrawing() {
    struct TCase {
      const char* name;
      std::vector<Bytes> records;  // after the green rectangle, before the magenta one
      std::vector<int> magenta;    // Rectangle: bottom, right, top, left
      std::vector<TPixel> pixels;
    };
    const std::vector<int> window{720, 1440, 0, 0}, leftHalf{720, 720, 0, 0};
    const std::vector<TCase> cases = {
        {"anisotropic viewport in the top right quarter",
         {WmfRecord(0x0103, {8}), WmfRecord(0x020D, {0, 48}), WmfRecord(0x020E, {24, 48})},
         window,
         {{70, 10, kMagenta}, {20, 10, kGreen}, {20, 40, kGreen}, {70, 40, kGreen}}},
        {"isotropic takes the smaller scale",
         {WmfRecord(0x0103, {7}), WmfRecord(0x020E, {48, 48})},
         window,
         {{20, 10, kMagenta}, {20, 40, kGreen}, {70, 10, kGreen}, {70, 40, kGreen}}},
        {"viewport moved and scaled by halves",
         {WmfRecord(0x0103, {8}), WmfRecord(0x0211, {24, 48}), WmfRecord(0x0412, {2, 1, 2, 1})},
         window,
         {{70, 40, kMagenta}, {20, 10, kGreen}, {70, 10, kGreen}, {20, 40, kGreen}}},
        {"window moved and scaled by halves",
         {WmfRecord(0x0103, {8}), WmfRecord(0x020F, {-180, -360}), WmfRecord(0x0410, {2, 1, 2, 1})},
         {180, 360, 0, 0},
         {{70, 40, kMagenta}, {20, 10, kGreen}, {70, 10, kGreen}, {20, 40, kGreen}}},
        {"the text mode ignores the viewport's extent",
         {WmfRecord(0x020E, {24, 48})},
         leftHalf,
         {{20, 40, kMagenta}, {20, 10, kMagenta}, {70, 10, kGreen}, {70, 40, kGreen}}},
        {"extents of nothing and scales by nothing are refused",
         {WmfRecord(0x0103, {8}), WmfRecord(0x020E, {0, 0}), WmfRecord(0x0412, {0, 1, 0, 1}),
          WmfRecord(0x0410, {2, 0, 2, 0})},
         leftHalf,
         {{20, 40, kMagenta}, {20, 10, kMagenta}, {70, 10, kGreen}, {70, 40, kGreen}}},
    };
    const TPlaceable box;  // 96 x 48 pixels
    for (const TCase& c : cases) {
      std::vector<Bytes> records = {WmfRecord(0x02FC, {0, 0xFF00, 0, 0}), WmfRecord(0x012D, {0}),
                                    WmfRecord(0x02FA, {5, 0, 0, 0, 0}), WmfRecord(0x012D, {1}),
                                    WmfRecord(0x041B, window)};
      records.insert(records.end(), c.records.begin(), c.records.end());
      for (const Bytes& r :
           {WmfRecord(0x02FC, {0, 0x00FF, 0x00FF, 0}), WmfRecord(0x012D, {2}), WmfRecord(0x041B, c.magenta)})
        records.push_back(r);
      const Bytes file = Wmf(&box, records, 3);
      TPixelGraphic image, twice;
      Play(file, image);
      QCOMPARE(image.Width(), 96);
      PlayAt(file, TMetafileKind::WMF, 192, 96, twice);
      for (const TPixel& p : c.pixels) {
        QVERIFY2(
            image.GetRGBPixel(p.x, p.y) == p.want,
            qPrintable(
                QString("%1: (%2, %3) is %4").arg(c.name).arg(p.x).arg(p.y).arg(image.GetRGBPixel(p.x, p.y), 6, 16)));
        QVERIFY2(twice.GetRGBPixel(2 * p.x, 2 * p.y) == p.want, qPrintable(QString("%1, twice the size").arg(c.name)));
      }
    }
  }

  // SetROP2 mixes pens and brushes with the picture (R2_NOT inverts, R2_NOP draws
  // nothing); PatBlt's DSTINVERT inverts a rectangle.
  void mixModesAndPatBlt() {
    const TPlaceable box;
    const Bytes file = Wmf(&box, {WmfRecord(0x02FC, {0, 0, 0, 0}), WmfRecord(0x012D, {0}),  // black brush
                                  WmfRecord(0x02FA, {5, 0, 0, 0, 0}), WmfRecord(0x012D, {1}),  // no pen
                                  WmfRecord(0x041B, {720, 720, 0, 0}),                       // left half black
                                  WmfRecord(0x0104, {6}), WmfRecord(0x041B, {360, 1440, 0, 0}),
                                  WmfRecord(0x0104, {11}), WmfRecord(0x041B, {720, 1440, 360, 0}),
                                  WmfRecord(0x0104, {13}), WmfRecord(0x041D, {0x0009, 0x0055, 360, 360, 360, 1080})},
                       2);
    TPixelGraphic image;
    Play(file, image);
    CheckPixels(image, {{10, 10, kWhite}, {60, 10, kBlack}, {10, 35, kBlack}, {60, 35, kWhite}, {85, 35, kBlack}});
  }

  // A negative font height is the em height, a positive one the cell height (ascent
  // plus descent), so the same number gives smaller letters when positive; a width
  // narrows them.
  void fontHeightsAndWidths() {
    const auto inkOfH = [](int height, int width) {
      const TPlaceable box;
      const Bytes file = Wmf(&box, {WmfRecord(0x02FC, {0, 0xFFFF, 0x00FF, 0}), WmfRecord(0x012D, {0}),
                                    WmfRecord(0x02FA, {5, 0, 0, 0, 0}), WmfRecord(0x012D, {1}),
                                    WmfRecord(0x041B, {720, 1440, 0, 0}),  // white page: the bounds are the box
                                    WmfRecord(0x0102, {1}),
                                    WmfRecord(0x02FB, {height, width, 0, 0, 400, 0, 0, 0, 0, 0}), WmfRecord(0x012D, {2}),
                                    WmfRecord(0x0521, {3, 'H' | ('H' << 8), 'H', 100, 100})},
                         3);
      TPixelGraphic image;
      Play(file, image);
      QRect ink;
      for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
          if (image.GetRGBPixel(x, y) == kBlack) ink |= QRect(x, y, 1, 1);
      return ink;
    };
    const QRect em = inkOfH(-480, 0), cell = inkOfH(480, 0), narrow = inkOfH(-480, 60);
    QVERIFY(!em.isEmpty() && !cell.isEmpty() && !narrow.isEmpty());
    // A capital is about 0.7 em: 480 units are 32 pixels, the letters about 23 high.
    QVERIFY2(em.height() >= 20 && em.height() <= 26, qPrintable(QString::number(em.height())));
    QVERIFY2(cell.height() <= em.height() - 2, qPrintable(QString("%1 %2").arg(cell.height()).arg(em.height())));
    QVERIFY2(narrow.width() * 3 <= em.width() * 2, qPrintable(QString("%1 %2").arg(narrow.width()).arg(em.width())));
  }

  // EMF clip regions come in reference-device pixels and combine by their mode; an
  // empty block with the copy mode lifts the clip; OffsetClipRgn moves the clip; the
  // region records fill, paint and invert in logical units.
  void emfClipRegionsCombineByMode() {
    const auto clip = [](std::vector<TMetafileBox> rects, int mode) {
      const Bytes block = RegionData(rects);
      return EmfRecord(kEMRExtSelectClipRgn, {std::int32_t(block.size()), mode}, block);
    };
    const auto region = [](std::uint32_t type, std::vector<std::int32_t> head, std::vector<TMetafileBox> rects) {
      const Bytes block = RegionData(rects);
      head.insert(head.begin() + 4, std::int32_t(block.size()));
      return EmfRecord(type, head, block);
    };
    const Bytes reset = EmfRecord(kEMRExtSelectClipRgn, {0, 5});
    // The frame is 81.28 reference pixels wide and 40.64 high; the picture 96 x 48.
    const Bytes file = EmfWith({
        EmfRecord(39, {1, 0, 0x00FF00, 0}),  // green brush in handle 1
        EmfRecord(37, {1}),
        EmfRecord(37, {std::int32_t(0x80000008)}),  // the null pen
        clip({{0, 0, 40, 41}}, 5),
        EmfRecord(43, {0, 0, 81, 40}),  // Rectangle over everything: the left half shows
        reset,
        clip({{0, 0, 20, 41}}, 5),
        EmfRecord(26, {60, 0}),  // the clip moves to x 60..80
        region(kEMRFillRgn, {0, 0, 81, 10, std::int32_t(0x80000004)}, {{0, 0, 81, 10}}),  // black stock brush
        reset,
        region(kEMRInvertRgn, {0, 30, 20, 41}, {{0, 30, 20, 41}}),
        clip({{0, 20, 81, 41}}, 5),
        clip({{0, 0, 60, 41}}, 4),  // difference: x 60.., y 20..
        region(kEMRPaintRgn, {0, 0, 81, 41}, {{0, 0, 81, 41}}),
    });
    TPixelGraphic image;
    Play(file, image);
    QCOMPARE(image.Width(), 96);
    CheckPixels(image, {{20, 20, kGreen}, {60, 20, kWhite}, {80, 5, kBlack}, {20, 5, kGreen}, {60, 5, kWhite},
                        {10, 40, kMagenta}, {80, 40, kGreen}, {60, 40, kWhite}});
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
    const QString file = SourcePath("../shared/corpus/emf/pillow/drawing.emf");
    if (!QFile::exists(file)) QSKIP("no shared corpus beside the source tree");
    TPixelGraphic image;
    image.LoadFromFile(file.toStdString());
    QCOMPARE(image.GetRGBPixel(image.Width() / 2, image.Height() / 2), TColor(0x000000FF));
  }

  void corpusLoadsAsTheManifestSays() {
    const QString root = SourcePath("../shared/corpus/");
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

  // LUMORA_METAFILE_RENDER=<list> renders metafiles at given sizes, to be compared with
  // reference renderings pixel for pixel (scripts/metafile_agreement.sh writes the list):
  // one line per picture, "<metafile>\t<width>x<height>\t<png to write>".
  void renderingsAtListedSizes() {
    const QString listPath = qEnvironmentVariable("LUMORA_METAFILE_RENDER");
    if (listPath.isEmpty()) QSKIP("LUMORA_METAFILE_RENDER not set");
    QFile list(listPath);
    QVERIFY2(list.open(QIODevice::ReadOnly), qPrintable(listPath));
    while (!list.atEnd()) {
      const QString line = QString::fromUtf8(list.readLine()).remove('\n');
      if (line.isEmpty()) continue;
      const QStringList f = line.split('\t');
      const QStringList size = f.value(1).split('x');
      const int width = size.value(0).toInt(), height = size.value(1).toInt();
      QVERIFY2(f.size() == 3 && width > 0 && height > 0 && width <= TMetafileLimits::MaxPixelSide &&
                   height <= TMetafileLimits::MaxPixelSide,
               qPrintable(line));
      const TMetafileKind kind = f[0].endsWith(".emf", Qt::CaseInsensitive) ? TMetafileKind::EMF : TMetafileKind::WMF;
      TPixelGraphic image;
      PlayAt(ReadWholeFile(f[0].toStdString()), kind, width, height, image);
      QVERIFY2(ToQImage(image).save(f[2]), qPrintable(f[2]));
    }
  }
};

QTEST_MAIN(MetafilePlayerTest)
#include "metafile_player_test.moc"

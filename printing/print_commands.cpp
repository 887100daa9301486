/*
 * Fills a preview engine with pages: the folder listing, after it sets the header, footer and
 * margins the listing prints with, or one page per picture file. Both run under a wait cursor. The
 * picture build opens the document with BeginDoc and closes it with EndDoc. It starts a new page
 * only when the current page already holds a picture.
 */
#include "printing/print_commands.h"

#include <QFile>
#include <QFileInfo>

#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/upright_load.h"
#include "imaging/widgets/pg_draw.h"
#include "platform/preferences.h"
#include "platform/wait_cursor.h"
#include "printing/preview_printer.h"
#include "printing/printing_texts.h"

namespace lumora::printing {

void BuildFolderListing(TPreviewPrinter& printer, const QString& folder, const TReportList& list) {
  platform::WaitCursor wait;
  TTextOptions& o = printer.TextOptions;
  o.Header = folder;
  o.HeaderFont.Size = 18;
  o.FooterAlign = TAlignment::taLeftJustify;
  o.FooterFont.Bold = o.FooterFont.Underline = o.FooterFont.StrikeOut = false;
  o.FooterFont.Italic = true;
  o.PrintPageNumber = TPrintPageNumber::pnBottom;
  // The listing's lengths are inches; an engine in centimetres gets the same lengths.
  const double f = printer.Factor();
  // Example: in centimetres the factor is 2.54, so the 0.75-inch top margin becomes 1.905.
  o.MarginTop = 0.75 * f;
  o.MarginBottom = 0.5 * f;
  o.HeaderMargin = 0.25 * f;
  o.FooterMargin = 0.25 * f;
  printer.PrintListView(list);
}

TPrintImagesResult BuildImagePages(TPreviewPrinter& printer, const QStringList& paths,
                                   const std::function<bool(const QString& name)>& isPicture,
                                   const std::function<void(int percent)>& progress) {
  platform::WaitCursor wait;
  TPrintImagesResult result;
  printer.BeginDoc();
  // True while the current page holds nothing, so a picture that fails leaves its page to the next
  // picture instead of an empty page.
  bool fresh = true;
  const TDeviceMetrics& m = printer.Metrics();
  const TTextOptions& o = printer.TextOptions;
  const int done = int(paths.size());
  int n = 0;
  for (const QString& path : paths) {
    const QString name = QFileInfo(path).fileName();
    if (!isPicture(name)) continue;
    if (!fresh) {
      printer.NewPage();
      fresh = true;
    }
    try {
      TPixelGraphic picture;
      picture.StretchMode = smPrecise;
      LoadPicture(picture, QFile::encodeName(path).toStdString(), {.Upright = platform::ShowPicturesUpright()});
      // The margins of each page, read at its own metrics; top and bottom vertically.
      const int x0 = printer.UnitsToPixelsX(o.MarginLeft);
      const int y0 = printer.UnitsToPixelsY(o.MarginTop);
      const int aw = m.PW - x0 - printer.UnitsToPixelsX(o.MarginRight);
      const int ah = m.PH - y0 - printer.UnitsToPixelsY(o.MarginBottom);
      const auto place = PlaceImage(picture.Width(), picture.Height(), x0, y0, aw, ah, m.PX, m.PY);
      // PlaceImage gives no placement when the picture has no pixels or the margins leave no room;
      // the throw turns that into a listed failure, like a read error.
      if (!place) throw std::runtime_error(kNoRoomForPicture);
      TPixelGraphic work;
      work.StretchMode = smPrecise;
      work.Allocate(place->workWidth, place->workHeight, 3);  // 24 bits per pixel
      // The picture is first resampled into the copy sized for 240 dpi, and that copy is then
      // stretched over the placement rectangle in device pixels.
      work.StretchFrom(picture);
      printer.PageCanvas().StretchDraw(QRect(place->left, place->top, place->right - place->left, place->bottom - place->top),
                                       ToQImage(work));
      fresh = false;
      ++result.pictures;
    } catch (const std::exception& e) {
      result.failures << name + QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
    ++n;
    // MulDivTrunc truncates the percentage, so 1 of 3 gives 33.
    if (progress) progress(int(MulDivTrunc(n, 100, std::max(1, done))));
  }
  printer.EndDoc();
  return result;
}

}  // namespace lumora::printing

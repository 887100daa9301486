/*
 * Turns one album entry into a print-ready cell. Files named .WMF are played through the metafile
 * renderer at their printed size. Other files are loaded upright and turned, fitted into the cell
 * inside the frame border, and resampled into a work image whose size follows the quality's
 * resolution. The caption is then embedded or kept for under the picture, and the border effect is
 * applied. PrepareCell catches any std::exception along the way and replaces the picture, image
 * and caption with a Failure text.
 */
#include "albums/album_cell.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <stdexcept>

#include "albums/albums_texts.h"
#include "imaging/codecs/metafile_format.h"
#include "imaging/codecs/metafile_renderer.h"
#include "imaging/core/codec_error.h"
#include "imaging/core/exceptions.h"
#include "imaging/core/pixel_graphic.h"
#include "imaging/core/stream.h"
#include "imaging/processing/bcg_filter.h"
#include "imaging/processing/frames.h"
#include "imaging/processing/rotated_load.h"
#include "imaging/processing/upright_load.h"
#include "imaging/widgets/pg_canvas.h"
#include "imaging/widgets/pg_draw.h"

namespace lumora::albums {
namespace {

// Only the extension decides, compared upper-cased, so ".wmf" and ".Wmf" both match; whether the
// bytes are EMF or WMF is settled later from their signature.
bool IsMetafile(const std::string& path) {
  std::string ext(ExtensionOf(path));
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  return ext == ".WMF";
}

// A metafile is played at the size it is printed (up to this many pixels along its longer
// side), so its lines and text stay sharp instead of being a small picture enlarged.
constexpr int kMetafileMaxSide = 3000;
// 64 << 20 is 67,108,864 bytes; larger files are refused before any byte is read.
constexpr std::int64_t kMetafileMaxBytes = std::int64_t(64) << 20;

// Checks that a player exists, caps the size, reads the whole file into memory, then parses it.
// Every failure throws, and PrepareCell turns that into the cell's Failure text.
TMetafile ReadEntryMetafile(const std::string& path) {
  if (!MetafileRenderer()) throw std::runtime_error("no metafile player");
  TFileStream file(path, TFileStream::OpenRead);  // a regular file only
  if (file.Size() > kMetafileMaxBytes) throw std::runtime_error("metafile too large");
  // A negative reported size clamps to zero, giving an empty buffer; the read is skipped and the
  // signature checks below then reject it.
  std::vector<std::uint8_t> bytes(std::size_t(std::max<std::int64_t>(0, file.Size())));
  if (!bytes.empty() && !file.ReadExact(bytes.data(), bytes.size())) throw std::runtime_error("metafile cut short");
  // The EMF signature is tried first, so an EMF file named .wmf is still parsed as EMF; anything
  // else must carry the WMF signature.
  const TMetafileKind kind = IsEMFSignature(bytes) ? TMetafileKind::EMF : TMetafileKind::WMF;
  if (kind == TMetafileKind::WMF && !IsWMFSignature(bytes)) throw std::runtime_error("not a metafile");
  return ParseMetafile(bytes, kind, TCodecError::Of<EPGMetafileReader>(""));
}

// The picture rectangle in printer pixels, scaled down to kMetafileMaxSide when larger.
TPixelSize MetafilePlaySize(const TCellRect& target) {
  // Scales both sides by the same ratio in 64-bit arithmetic. Example: 4800 x 3600 has side 4800 >
  // 3000, so it becomes 4800*3000/4800 = 3000 by 3600*3000/4800 = 2250; max(1, ...) keeps a thin
  // picture at least one pixel.
  const int side = std::max(target.Width(), target.Height());
  if (side <= kMetafileMaxSide) return {target.Width(), target.Height()};
  return {std::max(1, int(std::int64_t(target.Width()) * kMetafileMaxSide / side)),
          std::max(1, int(std::int64_t(target.Height()) * kMetafileMaxSide / side))};
}

// Loaded is set as soon as parsing succeeds, so a cell with no room still gets its frame. The work
// image is filled white before playing so unpainted areas print white. No caption, border effect
// or resampling resolution is applied here.
void PrepareMetafileCell(const TAlbumEntry& entry, const TCellPlan& plan, TPreparedCell& out) {
  const TMetafile metafile = ReadEntryMetafile(entry.FileName);
  out.Loaded = true;
  out.Picture = FittedPicture(out.Cell, plan.Setup.Border, metafile.widthPx, metafile.heightPx);
  if (!out.Picture) return;
  const TPixelSize size = MetafilePlaySize(*out.Picture);
  TPixelGraphic work;
  work.Allocate(size.Width, size.Height, 3);
  work.FillColor = RGBColor(255, 255, 255);
  work.Clear();
  MetafileRenderer()(metafile, work);
  out.Image = ToQImage(work);
}

// The band behind an embedded caption is lightened so the text stands out.
constexpr TBCGParams kCaptionBand{.Brightness = 30, .Contrast = 0.7};

// Works on a separate copy of the box so the brightness and contrast change touches only the band;
// the box must lie inside work, which EmbeddedCaptionBox ensures.
void LightenBand(TPixelGraphic& work, const TCellRect& box) {
  TPixelGraphic band;
  band.Allocate(box.Width(), box.Height(), 3);
  band.CopyRectFrom(0, 0, work, box.Left, box.Top, box.Width(), box.Height());
  ApplyBCG(band, kCaptionBand);
  work.CopyRectFrom(box.Left, box.Top, band, 0, 0, box.Width(), box.Height());
}

// The point size is converted to pixels on a 96-dpi canvas, with +36 (half of 72) rounding.
// Example: dpi 200 gives Round(1200/72) = 17 points, then (17*96 + 36)/72 = 1668/72 = 23 pixels.
void EmbedCaption(TPixelGraphic& work, const QString& caption, const TFrameSetup& setup, const QColor& color, int dpi) {
  QFont font(QStringLiteral("Arial"));
  // Points on a 96-dpi memory canvas.
  font.setPixelSize(std::max(1, (EmbeddedCaptionPoints(dpi) * 96 + 36) / 72));
  const QFontMetrics metrics(font);
  const auto box = EmbeddedCaptionBox(work.Width(), work.Height(), metrics.horizontalAdvance(caption), metrics.height(),
                                      setup.EmbeddedPosition);
  // Images 20 pixels or less along either side get no band and no caption.
  if (!box) return;
  // The band is lightened before the canvas and painter exist, so the text is drawn over the
  // lightened pixels.
  if (!setup.TransparentBackground) LightenBand(work, *box);
  TPGCanvas canvas(work);
  QPainter* painter = canvas.Painter();
  if (!painter) return;
  painter->setFont(font);
  painter->setPen(color);
  painter->setBrush(Qt::NoBrush);
  // TextDontClip stops drawText from limiting itself, so the painter's clip rectangle is what cuts
  // a caption wider than the band at the band's edges.
  painter->setClipRect(QRect(box->Left, box->Top, box->Width(), box->Height()));
  painter->drawText(QRect(box->Left, box->Top, box->Width(), box->Height()),
                    Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, caption);
}

// Drop-shadow sizes follow the horizontal printer resolution: at 600 ppi they are 600/32 = 18 and
// 600/16 = 37, and never below 1. The soft frames are drawn into a fresh graphic that then
// replaces work.
void ApplyBorderEffect(TPixelGraphic& work, TBorderEffect effect, int pixelsPerInchX) {
  switch (effect) {
    case TBorderEffect::None: break;
    case TBorderEffect::DropShadow:
      ShadowFrame(work, std::max(1, pixelsPerInchX / 32), std::max(1, pixelsPerInchX / 16));
      break;
    case TBorderEffect::SoftRectangle:
    case TBorderEffect::SoftEllipse: {
      TPixelGraphic framed;
      framed.Allocate(0, 0, 3);
      GradientFrame(framed, effect == TBorderEffect::SoftEllipse ? fsEllipse : fsRectangle, 40, work,
                    RGBColor(255, 255, 255));
      work.Assign(&framed);
      break;
    }
    case TBorderEffect::WhiteBorder: WhiteBorder(work); break;
    case TBorderEffect::Bevel: Bevel(work, EditorBevelDepth(work.Width())); break;
  }
}

}  // namespace

// A turned entry is loaded by LoadRotatedImage at QuarterTurns*90 degrees (1 gives 90, 3 gives
// 270); zero or negative turns take the plain load. A null, empty or zero-sized result throws, so
// callers never receive an unusable picture.
std::unique_ptr<TPixelGraphic> LoadEntryPicture(const TAlbumEntry& entry, bool upright) {
  std::unique_ptr<TPixelGraphic> picture;
  if (entry.QuarterTurns > 0) {
    picture = LoadRotatedImage(entry.FileName, entry.QuarterTurns * 90, upright);
  } else {
    picture = std::make_unique<TPixelGraphic>();
    LoadPicture(*picture, entry.FileName, {.Upright = upright});
  }
  if (!picture || picture->GetEmpty() || picture->Width() < 1 || picture->Height() < 1)
    throw std::runtime_error("empty picture");
  return picture;
}

// The caption goes on first, so its band is placed on the unframed image and the border effect
// then covers the band too; an empty caption skips that step.
void DecorateWorkImage(TPixelGraphic& work, const QString& caption, const TFrameSetup& setup, int dpi,
                       int pixelsPerInchX, const QColor& color) {
  if (!caption.isEmpty()) EmbedCaption(work, caption, setup, color, dpi);
  ApplyBorderEffect(work, setup.BorderEffect, pixelsPerInchX);
}

TPreparedCell PrepareCell(const TAlbumEntry& entry, const TCellRect& cell, const TCellPlan& plan) {
  TPreparedCell out;
  out.Cell = cell;
  const TFrameSetup& setup = plan.Setup;
  try {
    // The extension is checked before any raster loader runs, so a .WMF file never reaches
    // LoadEntryPicture.
    if (IsMetafile(entry.FileName)) {
      PrepareMetafileCell(entry, plan, out);
      return out;
    }
    const auto picture = LoadEntryPicture(entry, plan.Upright);
    out.Loaded = true;
    out.Picture = FittedPicture(cell, setup.Border, picture->Width(), picture->Height());
    if (!out.Picture) return out;
    const int dpi = ResamplingDpi(setup.Quality);
    // Example: quality Better gives 200 dpi; a picture rectangle of 3000 x 2000 at 600 ppi becomes
    // 3000*200/600 = 1000 by 2000*200/600 = 666 pixels.
    const TPixelSize size = WorkImageSize(*out.Picture, plan.PixelsPerInchX, plan.PixelsPerInchY, dpi);
    TPixelGraphic work;
    // The stretch mode has to be set before StretchFrom, which does the resampling.
    work.StretchMode = PreciseResampling(setup.Quality) ? smPrecise : smFast;
    work.Allocate(size.Width, size.Height, 3);
    work.StretchFrom(*picture);
    const QString caption =
        setup.CaptionOption == TCaptionOption::None
            ? QString()
            : QString::fromStdString(CaptionTextFor(
                  setup, entry, plan.DateTime ? plan.DateTime : [](const std::string&) { return std::string(); }));
    const bool embedded = setup.Placement == TCaptionPlacement::EmbeddedInImage;
    // The caption goes either into the image or into UnderCaption, never both.
    if (!embedded) out.UnderCaption = caption;
    DecorateWorkImage(work, embedded ? caption : QString(), setup, dpi, plan.PixelsPerInchX, plan.CaptionColor);
    out.Image = ToQImage(work);
  } catch (const std::exception&) {
    out.Picture.reset();
    out.Image = QImage();
    out.UnderCaption.clear();
    out.Failure = texts::kCantLoad + QString::fromStdString(entry.FileName);
  }
  return out;
}

}  // namespace lumora::albums

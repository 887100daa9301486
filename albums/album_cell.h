#pragma once
// One cell of an album page made ready for printing: the entry's picture loaded upright
// and turned, fitted in the cell, resampled to the copy that is printed, its caption
// embedded in a lightened band and its border effect applied. It touches no window and
// no print engine, so the page build runs it in a worker.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "albums/album_layout.h"
#include "albums/album_rules.h"

namespace lumora {
class TPixelGraphic;
}

namespace lumora::albums {

// What every cell of one build shares.
struct TCellPlan {
  TFrameSetup Setup;
  int PixelsPerInchX = 600, PixelsPerInchY = 600;
  QColor CaptionColor = Qt::black;  // Frame Setup's caption colour, resolved on the UI thread
  bool Upright = true;              // pictures as the camera held them (the preference)
  // The picture's date and time for the date captions (GetImageDateTime).
  std::function<std::string(const std::string& path)> DateTime;
};

struct TPreparedCell {
  TCellRect Cell;
  bool Loaded = false;               // the picture was read (its frame is drawn)
  std::optional<TCellRect> Picture;  // nothing: no room, only the frame is drawn
  QImage Image;                      // the copy stretched into Picture
  QString UnderCaption;              // drawn under the picture on the page ("" for none)
  QString Failure;                   // "Can't load graphic file " + path when it could not be read
};

// The picture of an entry as the album shows it: upright (unless `upright` is false),
// then turned by its quarter turns. Raises what loading raises; an empty picture too.
std::unique_ptr<TPixelGraphic> LoadEntryPicture(const TAlbumEntry& entry, bool upright = true);

// Makes cell `cell` of entry `entry` ready. Metafile entries are played by the metafile
// player at the size they are printed, without caption, effect or turn.
TPreparedCell PrepareCell(const TAlbumEntry& entry, const TCellRect& cell, const TCellPlan& plan);

// The embedded caption and the border effect on a work image at `dpi` (exposed for tests).
void DecorateWorkImage(TPixelGraphic& work, const QString& caption, const TFrameSetup& setup, int dpi,
                       int pixelsPerInchX, const QColor& color);

}  // namespace lumora::albums

#pragma once
// A recorded page: our own display list in page pixels (the device's pixels, origin at
// the sheet's corner). It replays at any scale through QPainter onto the preview, a
// printer or a PDF writer, and tests read its operations directly.
#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QRect>
#include <QString>

#include <variant>
#include <vector>

class QPainter;

namespace lumora::printing {

struct TTextOp {
  QPoint topLeft;  // the text's top-left corner
  QString text;
  QFont font;      // pixel-sized for the page's device
  QColor color;
  QRect clip;      // null: not clipped
  int width = 0;   // measured width in page pixels
};
struct TLineOp {
  QPoint from, to;
  QPen pen;
};
struct TRectOp {
  QRect rect;
  QPen pen;      // Qt::NoPen: filled only
  QBrush brush;  // Qt::NoBrush: outline only
};
struct TImageOp {
  QRect target;
  QImage image;  // shared, drawn stretched into target
};
using TPageOp = std::variant<TTextOp, TLineOp, TRectOp, TImageOp>;

class TPageRecording {
 public:
  TPageRecording() = default;
  TPageRecording(int width, int height) : width_(width), height_(height) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<TPageOp>& Ops() const { return ops_; }
  template <class Op>
  void Add(Op op) {
    ops_.emplace_back(std::in_place_type<Op>, std::move(op));
  }

  // Draws the page with its Width() x Height() pixels mapped onto `target` (the two
  // directions scale independently).
  void Play(QPainter& painter, const QRectF& target) const;

  // The texts of the page in drawing order (tests).
  std::vector<const TTextOp*> Texts() const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<TPageOp> ops_;
};

// What the engine hands out for drawing: a font, pen and brush that stay from call to
// call, measuring against the page's device, and every drawing recorded.
class TPageCanvas {
 public:
  TPageCanvas(TPageRecording& page, int ppiY) : page_(&page), ppiY_(ppiY) {}

  QFont Font;
  QColor FontColor = Qt::black;
  QPen Pen{Qt::black, 0};
  QBrush Brush{Qt::NoBrush};
  int PixelsPerInchY() const { return ppiY_; }

  int TextWidth(const QString& text) const;
  int TextHeight(const QString& text) const;  // ascent + descent
  int InternalLeading() const;                // height - em size
  int ExternalLeading() const;

  void TextOut(int x, int y, const QString& text);
  // The text at (x, y), clipped to `clip`.
  void TextRect(const QRect& clip, int x, int y, const QString& text);
  void Line(int x1, int y1, int x2, int y2);
  void Rectangle(const QRect& rect);
  void FillRect(const QRect& rect);
  void StretchDraw(const QRect& target, const QImage& image);

 private:
  TPageRecording* page_;
  int ppiY_;
};

}  // namespace lumora::printing

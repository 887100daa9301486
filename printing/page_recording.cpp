/*
 * Records drawing calls as operations and replays them with QPainter. TPageCanvas turns each call
 * into a text, line, rectangle or image operation that carries the canvas's current font, colour,
 * pen or brush, and appends it to its TPageRecording. Play maps the page's pixel size onto a
 * target rectangle and draws the operations in recorded order. Text width is measured with the
 * canvas font at record time.
 */
#include "printing/page_recording.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace lumora::printing {
namespace {

// Overloaded merges lambdas into one visitor, so std::visit takes a handler per operation type.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

void TPageRecording::Play(QPainter& painter, const QRectF& target) const {
  // A page without positive size, or an empty target, draws nothing; this also keeps the scale's
  // divisors nonzero.
  if (width_ <= 0 || height_ <= 0 || target.isEmpty()) return;
  painter.save();
  painter.translate(target.topLeft());
  // Example: a 2480 x 3508 page played into a 620 x 877 target scales by 0.25 in each direction.
  painter.scale(target.width() / width_, target.height() / height_);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (const TPageOp& op : ops_) {
    std::visit(Overloaded{
                   [&](const TTextOp& t) {
                     // Saving and restoring around the text keeps its clip, font and pen from
                     // reaching later operations.
                     painter.save();
                     if (!t.clip.isNull()) painter.setClipRect(t.clip, Qt::IntersectClip);
                     painter.setFont(t.font);
                     painter.setPen(t.color);
                     const QFontMetrics fm(t.font);
                     // drawText takes a baseline, so the font's ascent is added to turn the stored
                     // top-left corner into it.
                     painter.drawText(QPointF(t.topLeft.x(), t.topLeft.y() + fm.ascent()), t.text);
                     painter.restore();
                   },
                   [&](const TLineOp& l) {
                     painter.setPen(l.pen);
                     painter.drawLine(l.from, l.to);
                   },
                   [&](const TRectOp& r) {
                     if (r.brush.style() != Qt::NoBrush) painter.fillRect(r.rect, r.brush);
                     if (r.pen.style() != Qt::NoPen) {
                       painter.setPen(r.pen);
                       painter.setBrush(Qt::NoBrush);
                       // The outline is drawn one pixel short on the right and bottom so it stays
                       // on the rectangle's own pixels rather than one past them.
                       painter.drawRect(r.rect.adjusted(0, 0, -1, -1));
                     }
                   },
                   [&](const TImageOp& i) { painter.drawImage(QRectF(i.target), i.image); },
               },
               op);
  }
  painter.restore();
}

std::vector<const TTextOp*> TPageRecording::Texts() const {
  std::vector<const TTextOp*> texts;
  for (const TPageOp& op : ops_)
    if (const auto* t = std::get_if<TTextOp>(&op)) texts.push_back(t);
  return texts;
}

int TPageCanvas::TextWidth(const QString& text) const {
  return int(std::lround(QFontMetricsF(Font).horizontalAdvance(text)));
}

int TPageCanvas::TextHeight(const QString&) const { return QFontMetrics(Font).height(); }

int TPageCanvas::InternalLeading() const {
  // Without a pixel size the em is taken as the font height, which gives a leading of 0.
  const int em = Font.pixelSize() > 0 ? Font.pixelSize() : QFontMetrics(Font).height();
  return std::max(0, QFontMetrics(Font).height() - em);
}

int TPageCanvas::ExternalLeading() const { return std::max(0, QFontMetrics(Font).leading()); }

void TPageCanvas::TextOut(int x, int y, const QString& text) { TextRect(QRect(), x, y, text); }

void TPageCanvas::TextRect(const QRect& clip, int x, int y, const QString& text) {
  // Empty text records no operation.
  if (text.isEmpty()) return;
  page_->Add(TTextOp{{x, y}, text, Font, FontColor, clip, TextWidth(text)});
}

void TPageCanvas::Line(int x1, int y1, int x2, int y2) { page_->Add(TLineOp{{x1, y1}, {x2, y2}, Pen}); }

void TPageCanvas::Rectangle(const QRect& rect) { page_->Add(TRectOp{rect, Pen, Brush}); }

void TPageCanvas::FillRect(const QRect& rect) { page_->Add(TRectOp{rect, Qt::NoPen, Brush}); }

void TPageCanvas::StretchDraw(const QRect& target, const QImage& image) {
  // A null image or an empty target records nothing.
  if (image.isNull() || target.isEmpty()) return;
  page_->Add(TImageOp{target, image});
}

}  // namespace lumora::printing

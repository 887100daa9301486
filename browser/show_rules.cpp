/*
 * The preview-pane rules of show_rules.h as pure functions: each result depends only on its
 * arguments, and no widget is touched.
 */
#include "browser/show_rules.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include "browser/browser_texts.h"

namespace lumora::browser {

QString ShownTypeOf(const QString& path) {
  // The name, not the whole path: a dot in a folder name is no extension.
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return QString();
  // Only the last dot counts: "archive.tar.gz" gives "GZ", and "name." gives an empty type.
  return name.mid(dot + 1, 3).toUpper();
}

TDisplayKind DisplayKindFor(const QString& type) {
  if (type == QLatin1String("AVI")) return TDisplayKind::Video;
  if (type == QLatin1String("GIF")) return TDisplayKind::AnimatedGif;
  if (type == QLatin1String("WMF") || type == QLatin1String("ICO")) return TDisplayKind::Picture;
  return TDisplayKind::Viewer;
}

QString FailedShowMessage(TDisplayKind kind) {
  return kind == TDisplayKind::Picture ? QString(texts::kErrorReadingImageFile) : QString();
}

QString NameLabel(const QString& fileName) { return QLatin1Char(' ') + fileName; }

QString NameAndSizeText(const QString& fileName, int width, int height) {
  return NameLabel(fileName) + QStringLiteral("  (%1 x %2)").arg(width).arg(height);
}

QString FailedShowText(const QString& fileName, const QString& reason) {
  return NameLabel(fileName) + QStringLiteral(": ") + (reason.isEmpty() ? texts::kCannotShowFile : reason);
}

bool FitsPaneWithMargin(QSize content, QSize pane) {
  // A 100 x 50 picture fits a 108 x 58 pane at its own size but not a 107 x 58 one.
  return pane.width() >= content.width() + kPaneMargin && pane.height() >= content.height() + kPaneMargin;
}

std::optional<QSize> FitToPaneSize(QSize content, QSize pane) {
  if (content.width() <= 0 || content.height() <= 0) return std::nullopt;
  // The pane must exceed the margin on both sides so that the fitted side is at least 1.
  if (pane.width() <= kPaneMargin || pane.height() <= kPaneMargin) return std::nullopt;
  const double contentRatio = double(content.height()) / content.width();
  const double paneRatio = double(pane.height()) / pane.width();
  // std::nearbyint rounds halves to even in the default rounding mode. A very thin
  // picture keeps at least one pixel on its short side.
  const auto rounded = [](double v) { return std::max(1, int(std::nearbyint(v))); };
  // A pane relatively taller than the content limits by width: 200 x 100 into 108 x 208 gives 100
  // x 50.
  if (paneRatio >= contentRatio) {
    const int width = pane.width() - kPaneMargin;
    return QSize(width, rounded(contentRatio * width));
  }
  // Otherwise the height limits: 100 x 200 into 208 x 108 gives 50 x 100.
  const int height = pane.height() - kPaneMargin;
  return QSize(rounded(height / contentRatio), height);
}

QSize ShrinkOversizeAviSize(QSize frame) {
  if (frame.width() <= 0 || frame.height() <= 0) return frame;
  const double ratio = double(frame.height()) / frame.width();
  // For example, a 400 x 300 frame gives 145 x 109 (108.75 rounded), and a square frame gives 145
  // x 145.
  if (ratio > 1.0) return QSize(int(std::nearbyint(kShrunkVideoSide / ratio)), kShrunkVideoSide);
  return QSize(kShrunkVideoSide, int(std::nearbyint(ratio * kShrunkVideoSide)));
}

int NextRow(int count, int focused) {
  if (count <= 0) return -1;
  const int next = focused < 0 ? 0 : focused + 1;
  // Moving past the last row wraps to 0: count 3 with focused 2 gives 0, and no focus starts at 0.
  return next >= count ? 0 : next;
}

int PreviousRow(int count, int focused) {
  if (count <= 0) return -1;
  // No focus starts at the last row, and row 0 wraps to it: count 3 gives 2 in both cases.
  const int previous = (focused < 0 ? count : focused) - 1;
  return previous < 0 ? count - 1 : previous;
}

}  // namespace lumora::browser

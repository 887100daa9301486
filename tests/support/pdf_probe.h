#pragma once
// Reading a PDF back with poppler's tools for the printing tests: words with their
// boxes in points (pdftotext -bbox) and pages as pictures (pdftoppm).
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace lumora::test {

// True when pdfinfo, pdftotext and pdftoppm can be run.
inline bool HavePoppler() {
  for (const char* tool : {"pdfinfo", "pdftotext", "pdftoppm"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return false;
  return true;
}

// The program's standard output, or "" when it failed.
inline QString RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

struct TWordBox {
  double xMin = -1, yMin = -1, xMax = -1, yMax = -1;  // points from the page's top-left corner
};

// The boxes of `word` on page `page` (from 1), in reading order.
inline QList<TWordBox> PdfWordBoxes(const QString& pdf, int page, const QString& word) {
  const QString html =
      RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                            QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
  static const QRegularExpression re(QStringLiteral(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
  QList<TWordBox> boxes;
  for (auto it = re.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    if (m.captured(5) == word)
      boxes.push_back(
          {m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble()});
  }
  return boxes;
}

// Page `page` (from 1) as a picture at `dpi`; null when pdftoppm failed.
inline QImage PdfPageImage(const QString& pdf, int page, int dpi, const QString& scratchPrefix) {
  const QStringList args = {QStringLiteral("-r"),  QString::number(dpi),          QStringLiteral("-png"),
                            QStringLiteral("-f"),  QString::number(page),         QStringLiteral("-l"),
                            QString::number(page), QStringLiteral("-singlefile"), pdf,
                            scratchPrefix};
  if (QProcess::execute(QStringLiteral("pdftoppm"), args) != 0) return QImage();
  return QImage(scratchPrefix + QStringLiteral(".png"));
}

}  // namespace lumora::test

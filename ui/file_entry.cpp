/*
 * Gives the file list its column texts and sort order. Each entry's sort keys are computed once by
 * TFileSortKeys::For, in ASCII upper case and UTF-8. CompareFileKeys then orders two key sets by a
 * column, optionally comparing names through CompareNatural.
 */
#include "ui/file_entry.h"

#include <QLocale>

#include <cstdint>

namespace lumora::ui {

// 0 and 1023 bytes both give 1, and 1024 gives 2, so a non-negative size never shows 0.
qint64 FileSizeKB(qint64 bytes) { return bytes / 1024 + 1; }

QString FileSizeKBText(qint64 bytes) { return QString::number(FileSizeKB(bytes)); }

QString FileTypeText(const QString& name) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return QString();
  // "photo.jpeg" gives "JPE", "a.tar.gz" gives "GZ", and a name ending in "." gives "".
  return name.mid(dot + 1, 3).toUpper();
}

const QString& FileTimeFormat() {
  // Being a function-local static, it is built on the first call, so later changes to the system
  // locale are not picked up.
  static const QString format = QLocale::system().dateFormat(QLocale::ShortFormat) + QStringLiteral(" HH:mm:ss");
  return format;
}

QString FileTimeText(qint64 modified) {
  return QLocale::system().toString(QDateTime::fromSecsSinceEpoch(modified), FileTimeFormat());
}

QString AsciiUpper(const QString& text) {
  QString out = text;
  // Only a to z change, so non-ASCII letters keep their case and compare by their UTF-8 bytes.
  for (QChar& c : out)
    if (c.unicode() >= 'a' && c.unicode() <= 'z') c = QChar(char16_t(c.unicode() - 'a' + 'A'));
  return out;
}

TFileSortKeys TFileSortKeys::For(const TFileEntry& entry) {
  TFileSortKeys keys;
  const QString upperName = AsciiUpper(entry.name);
  keys.name = upperName.toUtf8();
  keys.sizeKB = FileSizeKB(entry.size);
  // The type comes first so that files of one type group together, then order by name.
  keys.typeName = (AsciiUpper(FileTypeText(entry.name)) + upperName).toUtf8();
  keys.modified = entry.modified;
  return keys;
}

namespace {
template <typename T>
int Order(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}
}  // namespace

// "IMG2" against "IMG10": the bytes match up to "IMG", then the number lengths 1 and 2 decide,
// giving -1. "A01" against "A1": the digits compare equal and both strings run out, so the final
// byte order decides ('0' before '1').
int CompareNatural(const QByteArray& a, const QByteArray& b) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  qsizetype i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (!digit(a[i]) || !digit(b[j])) {
      // Bytes are compared unsigned, so UTF-8 bytes above 0x7F sort after ASCII.
      if (a[i] != b[j]) return Order(std::uint8_t(a[i]), std::uint8_t(b[j]));
      ++i, ++j;
      continue;
    }
    // Two numbers: without their leading zeros, the longer is the larger.
    while (i < a.size() && a[i] == '0') ++i;
    while (j < b.size() && b[j] == '0') ++j;
    qsizetype endA = i, endB = j;
    while (endA < a.size() && digit(a[endA])) ++endA;
    while (endB < b.size() && digit(b[endB])) ++endB;
    if (endA - i != endB - j) return Order(endA - i, endB - j);
    for (; i < endA; ++i, ++j)
      if (a[i] != b[j]) return Order(a[i], b[j]);
  }
  // When one string is a prefix of the other, the one with less left over comes first, so "IMG"
  // comes before "IMG1".
  const int rest = Order(a.size() - i, b.size() - j);
  return rest != 0 ? rest : Order(a, b);
}

int CompareFileKeys(const TFileSortKeys& a, const TFileSortKeys& b, int column, bool ascending, bool natural) {
  const auto names = [natural](const QByteArray& x, const QByteArray& y) {
    return natural ? CompareNatural(x, y) : Order(x, y);
  };
  int result = 0;
  switch (column) {
    case kSizeColumn: result = Order(a.sizeKB, b.sizeKB); break;
    case kTypeColumn: result = names(a.typeName, b.typeName); break;
    case kModifiedColumn:
      // Entries with equal times fall back to name order.
      result = Order(a.modified, b.modified);
      if (result == 0) result = names(a.name, b.name);
      break;
    default: result = names(a.name, b.name); break;
  }
  // Negating also reverses the name tie-breaks.
  return ascending ? result : -result;
}

}  // namespace lumora::ui

/*
 * Helpers for the Image Properties dialog. GatherFileProps asks the file system and the image
 * library about a path and stores the answers in a TFileProps. FilePropRows turns those answers
 * into caption and value pairs in caption order, and ShowsPreview decides whether a preview is
 * shown. BackgroundColumnColor gives the colour of each column of the gradient background.
 */
#include "tools/file_prop_rules.h"

#include <QFile>
#include <QFileInfo>

#include "imaging/core/registry.h"
#include "imaging/processing/upright_load.h"
#include "platform/preferences.h"
#include "tools/tools_texts.h"
#include "ui/file_size_text.h"

namespace lumora::tools {
namespace {

constexpr int kStartRed = 140, kStartGreen = 0, kStartBlue = 0;
constexpr int kEndRed = 0, kEndGreen = 0, kEndBlue = 0;

// C++ division truncates toward zero, as the rule wants for the falling red.
int Channel(int start, int end, int x, int width) { return start + int(std::int64_t(x) * (end - start) / width); }

}  // namespace

TFileProps GatherFileProps(const QString& path) {
  TFileProps props;
  props.Path = path;
  const QFileInfo file(path);
  // A missing path or a directory leaves Found false, Size 0 and Modified null.
  if (file.isFile()) {
    props.Found = true;
    props.Modified = file.lastModified();
    props.Size = file.size();
  }
  TFileInfo info;
  // Index 0 asks for the first image. The library is asked even when the file was not found, and a
  // failed call leaves every picture field empty or zero.
  if (GetShownFileInfo(QFile::encodeName(path).toStdString(), 0, info, platform::ShowPicturesUpright())) {
    props.Described = true;
    props.Type = QString::fromStdString(info.Description);
    props.SubType = QString::fromStdString(info.Info.InfoText);
    props.Options = QString::fromStdString(info.Info.ExtraText);
    props.Colors = QString::fromStdString(info.Info.ColorsText);
    props.Width = info.Info.Width;
    props.Height = info.Info.Height;
    props.BitsPerPixel = info.Info.BitCount;
    props.GraphicCount = info.Info.ImageCount;
  }
  return props;
}

QString FileDateText(const QDateTime& moment, const QLocale& locale) {
  // The time part is fixed, whatever the locale: hours without a leading zero and AM/PM.
  return locale.toString(moment.date(), QLocale::ShortFormat) +
         QLocale::c().toString(moment.time(), QStringLiteral(" h:mm AP"));
}

std::vector<std::pair<QString, QString>> FilePropRows(const TFileProps& props, const QLocale& locale) {
  // The rows index captions 0 to 10, so kFilePropCaptions must hold at least eleven entries.
  const QStringList& c = texts::kFilePropCaptions;
  const QString date = props.Found ? FileDateText(props.Modified, locale) : QString();
  const QString size = props.Found ? ui::FileSizeText(props.Size) : QString();
  // Width, height, bit count and image count are always formatted as numbers, so an undescribed
  // file shows 0 for each of them.
  return {{c[0], props.Path},
          {c[1], date},
          {c[2], size},
          {c[3], props.Type},
          {c[4], props.SubType},
          {c[5], props.Options},
          {c[6], QString::number(props.Width)},
          {c[7], QString::number(props.Height)},
          {c[8], props.Colors},
          {c[9], QString::number(props.BitsPerPixel)},
          {c[10], QString::number(props.GraphicCount)}};
}

// Size must be strictly below the limit, so a file of exactly 6,145,024 bytes gets no preview.
bool ShowsPreview(const TFileProps& props) { return props.Found && props.Described && props.Size < kPreviewSizeLimit; }

QColor BackgroundColumnColor(int x, int width) {
  // A zero or negative width would divide by zero in Channel, so the start colour is returned
  // instead.
  if (width <= 0) return QColor(kStartRed, kStartGreen, kStartBlue);
  return QColor(Channel(kStartRed, kEndRed, x, width), Channel(kStartGreen, kEndGreen, x, width),
                Channel(kStartBlue, kEndBlue, x, width));
}

}  // namespace lumora::tools

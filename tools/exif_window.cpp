#include "tools/exif_window.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "formats/exif_reader.h"
#include "platform/message_box.h"
#include "tools/exif_rules.h"
#include "tools/tools_texts.h"

namespace lumora::tools {

TfrmEXIF::TfrmEXIF(const ui::TToolInputs& inputs)
    : QWidget(inputs.Owner, Qt::Tool), messages_(inputs.Messages) {
  setObjectName(QStringLiteral("frmEXIF"));
  setWindowTitle(texts::kExifTitle);
  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setRootIsDecorated(false);
  ListView1->setUniformRowHeights(true);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setHeaderLabels({texts::kExifDescription, texts::kExifValue});
  ListView1->setColumnWidth(0, kExifDescriptionWidth);
  ListView1->setColumnWidth(1, kExifValueWidth);
  QPalette palette = ListView1->palette();
  palette.setColor(QPalette::Base, ExifBackgroundColor());
  palette.setColor(QPalette::AlternateBase, ExifBackgroundColor());
  ListView1->setPalette(palette);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ListView1);
  resize(kExifDescriptionWidth + kExifValueWidth + 30, 400);
  if (inputs.Browser) inputs.Browser->FollowSelection(this, [this](const QString& path) { SelectionChanged(path); });
}

void TfrmEXIF::Present(const ui::TToolInputs& inputs) {
  if (inputs.Messages) messages_ = inputs.Messages;
  const QString path = !inputs.SelectedFiles.isEmpty() ? inputs.SelectedFiles.front() : inputs.CurrentFile;
  if (!path.isEmpty()) ListExifData(path);
  show();
  raise();
}

void TfrmEXIF::ListExifData(const QString& path) {
  listedPath_ = path;
  ListView1->setUpdatesEnabled(false);
  ListView1->clear();
  const exif::TExifListing listing = exif::ReadExifFile(QFile::encodeName(path).toStdString());
  QList<QTreeWidgetItem*> items;
  for (const auto& [description, value] : ExifRowTexts(listing))
    items << new QTreeWidgetItem(QStringList{description, value});  // item texts are never markup
  ListView1->addTopLevelItems(items);
  ListView1->setUpdatesEnabled(true);
  if (!listing.OpenError.empty()) {
    platform::TMessageBoxes& boxes = messages_ ? *messages_ : platform::MessageBoxes();
    boxes.Show(this, platform::TMessageKind::Error,
               OpenFailureText(path, QString::fromLocal8Bit(listing.OpenError.c_str())));
  }
}

void TfrmEXIF::SelectionChanged(const QString& path) {
  if (RefillsOnSelection(isVisible(), listedPath_, path, QFileInfo(path).isFile())) ListExifData(path);
}

}  // namespace lumora::tools

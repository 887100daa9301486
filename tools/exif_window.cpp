/*
 * A non-modal tool window lists the EXIF rows of one file in three columns. When the listing
 * carries a GPS position, it also shows that position with a button that opens its map address.
 * Present and SelectionChanged both lead into ListExifData, which records the listed path, refills
 * the tree, retitles the window, updates the position row and reports any open error. When a
 * browser link is given, it calls SelectionChanged on each selection change of the main list.
 */
#include "tools/exif_window.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "formats/exif_readable.h"
#include "formats/exif_reader.h"
#include "platform/desktop.h"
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
  ListView1->setHeaderLabels({texts::kExifDescription, texts::kExifValue, texts::kExifReadable});
  ListView1->setColumnWidth(0, kExifDescriptionWidth);
  ListView1->setColumnWidth(1, kExifValueWidth);
  ListView1->setColumnWidth(2, kExifReadableWidth);
  // Base and AlternateBase get the same colour, so alternating rows, if turned on, still look like
  // one colour.
  QPalette palette = ListView1->palette();
  palette.setColor(QPalette::Base, ExifBackgroundColor());
  palette.setColor(QPalette::AlternateBase, ExifBackgroundColor());
  ListView1->setPalette(palette);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ListView1);
  Position = new QLabel(this);
  Position->setObjectName(QStringLiteral("lblPosition"));
  Position->setTextInteractionFlags(Qt::TextSelectableByMouse);
  ShowOnMap = new QPushButton(texts::kExifShowOnMap, this);
  ShowOnMap->setObjectName(QStringLiteral("btnShowOnMap"));
  // The lambda reads mapAddress_ when clicked, so it opens whatever address the last ShowPosition
  // stored.
  connect(ShowOnMap, &QPushButton::clicked, this, [this] { platform::OpenUrl(QUrl(mapAddress_)); });
  auto* positionRow = new QHBoxLayout;
  positionRow->setContentsMargins(6, 4, 6, 6);
  positionRow->addWidget(Position, 1);
  positionRow->addWidget(ShowOnMap);
  layout->addLayout(positionRow);
  // Starts with the position label and button hidden, since no file is listed yet.
  ShowPosition({}, {});
  // The width is the three column widths plus 30, which is 158 + 400 + 220 + 30 = 808.
  resize(kExifDescriptionWidth + kExifValueWidth + kExifReadableWidth + 30, 400);
  // Without a browser link the window never follows the selection.
  if (inputs.Browser) inputs.Browser->FollowSelection(this, [this](const QString& path) { SelectionChanged(path); });
}

void TfrmEXIF::Present(const ui::TToolInputs& inputs) {
  // Keeps the earlier message boxes when the new inputs carry none.
  if (inputs.Messages) messages_ = inputs.Messages;
  // The first selected file comes first and the current file is the fallback; with neither, the
  // list keeps its old rows but the window is still shown.
  const QString path = !inputs.SelectedFiles.isEmpty() ? inputs.SelectedFiles.front() : inputs.CurrentFile;
  if (!path.isEmpty()) ListExifData(path);
  show();
  raise();
}

void TfrmEXIF::ListExifData(const QString& path) {
  // The path is recorded before reading, so even a file that failed to open counts as listed, and
  // selecting it again does not refill.
  listedPath_ = path;
  // Updates stay off while the tree is cleared and refilled, so it repaints once at the end.
  ListView1->setUpdatesEnabled(false);
  ListView1->clear();
  const exif::TExifListing listing = exif::ReadExifFile(QFile::encodeName(path).toStdString());
  QList<QTreeWidgetItem*> items;
  const QStringList readable = ExifReadableTexts(listing);
  // Readable texts are matched by index: items.size() is the index of the row being added, and
  // value() yields an empty string if the readable list is shorter.
  for (const auto& [description, value] : ExifRowTexts(listing))  // item texts are never markup
    items << new QTreeWidgetItem(QStringList{description, value, readable.value(items.size())});
  ListView1->addTopLevelItems(items);
  ListView1->setUpdatesEnabled(true);
  setWindowTitle(texts::kExifTitleOfFile.arg(QFileInfo(path).fileName()));
  // A position needs both a GPS block and a successful conversion; otherwise the position row is
  // hidden.
  const auto position = listing.Gps ? exif::GpsPosition(*listing.Gps) : std::nullopt;
  if (position) ShowPosition(exif::GpsText(*position), exif::MapAddress(*position));
  else ShowPosition({}, {});
  // The error comes after the list, title and position are updated, so the window already shows
  // the failed file's state.
  if (!listing.OpenError.empty()) {
    // platform::MessageBoxes() is used only when no message boxes were handed in.
    platform::TMessageBoxes& boxes = messages_ ? *messages_ : platform::MessageBoxes();
    boxes.Show(this, platform::TMessageKind::Error,
               OpenFailureText(path, QString::fromLocal8Bit(listing.OpenError.c_str())));
  }
}

void TfrmEXIF::ShowPosition(const std::string& text, const std::string& mapAddress) {
  mapAddress_ = QString::fromStdString(mapAddress);
  Position->setText(texts::kExifPosition.arg(QString::fromStdString(text)));
  // The label and the button are shown or hidden together, and an empty text hides both.
  Position->setVisible(!text.empty());
  ShowOnMap->setVisible(!text.empty());
}

void TfrmEXIF::SelectionChanged(const QString& path) {
  // isVisible is read at each call, so a hidden window ignores selection changes and keeps its
  // listed path.
  if (RefillsOnSelection(isVisible(), listedPath_, path, QFileInfo(path).isFile())) ListExifData(path);
}

}  // namespace lumora::tools

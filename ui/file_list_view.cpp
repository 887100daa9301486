/*
 * A QTreeWidget of file rows in four columns; Fill records the folder that later combines with row
 * names into paths and drag URLs. Every row is a TFileListItem that holds its TFileEntry and
 * precomputed sort keys. Qt's own sorting is off: SortBy takes all items out, orders them with
 * CompareFileKeys and puts them back, keeping the selection.
 */
#include "ui/file_list_view.h"

#include <QHeaderView>
#include <QMimeData>
#include <QSet>
#include <QUrl>

#include <algorithm>

#include "platform/paths.h"
#include "platform/preferences.h"

namespace lumora::ui {
namespace {

// AsFileItem casts without checking, so every top-level item must be of this type.
class TFileListItem : public QTreeWidgetItem {
 public:
  explicit TFileListItem(const TFileEntry& entry)
      : QTreeWidgetItem(QStringList{entry.name, FileSizeKBText(entry.size), FileTypeText(entry.name),
                                    FileTimeText(entry.modified)}),
        entry_(entry),
        keys_(TFileSortKeys::For(entry)) {
    for (int column = kSizeColumn; column <= kModifiedColumn; ++column)
      setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
  }
  const TFileEntry& Entry() const { return entry_; }
  const TFileSortKeys& Keys() const { return keys_; }
  // Renaming rebuilds the keys so the next sort uses the new name, and it refreshes the type
  // column; size and time stay as they were.
  void SetName(const QString& name) {
    entry_.name = name;
    keys_ = TFileSortKeys::For(entry_);
    setText(kNameColumn, name);
    setText(kTypeColumn, FileTypeText(name));
  }

 private:
  TFileEntry entry_;
  TFileSortKeys keys_;
};

const TFileListItem* AsFileItem(const QTreeWidgetItem* item) { return static_cast<const TFileListItem*>(item); }

}  // namespace

TFileListView::TFileListView(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(4);
  // The name header starts blank until SetNameCaption fills it.
  setHeaderLabels({QString(), QStringLiteral("Size (KB)"), QStringLiteral("Type"), QStringLiteral("Modified")});
  headerItem()->setTextAlignment(kSizeColumn, Qt::AlignRight | Qt::AlignVCenter);
  headerItem()->setTextAlignment(kTypeColumn, Qt::AlignRight | Qt::AlignVCenter);
  headerItem()->setTextAlignment(kModifiedColumn, Qt::AlignRight | Qt::AlignVCenter);
  setColumnWidth(kNameColumn, 160);
  setColumnWidth(kSizeColumn, 60);
  setColumnWidth(kModifiedColumn, 140);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  // Sorting stays off so Qt never reorders the items; header clicks go to ColumnClicked instead.
  setSortingEnabled(false);
  header()->setSectionsClickable(true);
  header()->setStretchLastSection(false);
  connect(header(), &QHeaderView::sectionClicked, this, &TFileListView::ColumnClicked);
}

void TFileListView::Fill(const QString& folder, const QList<TFileEntry>& entries) {
  setUpdatesEnabled(false);
  clear();
  folder_ = folder;
  QList<QTreeWidgetItem*> items;
  items.reserve(entries.size());
  for (const TFileEntry& entry : entries) items.push_back(new TFileListItem(entry));
  addTopLevelItems(items);
  setUpdatesEnabled(true);
}

void TFileListView::Clear() {
  clear();
  folder_.clear();
}

// A column outside 0 to 3 returns false and leaves the list untouched.
bool TFileListView::SortBy(int column, bool ascending) {
  if (column < kNameColumn || column > kModifiedColumn) return false;
  setUpdatesEnabled(false);
  // The current and selected items are captured before takeChildren removes them, and signals are
  // blocked so listeners never see the emptied list.
  const QTreeWidgetItem* current = currentItem();
  QList<QTreeWidgetItem*> selected = selectedItems();
  const bool oldBlock = blockSignals(true);
  QList<QTreeWidgetItem*> items = invisibleRootItem()->takeChildren();
  // The natural-order preference is read again on every sort.
  const bool natural = platform::kNaturalNameOrder.Read();
  // stable_sort keeps rows with equal keys, such as equal sizes, in their previous order.
  std::stable_sort(items.begin(), items.end(), [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
    return CompareFileKeys(AsFileItem(a)->Keys(), AsFileItem(b)->Keys(), column, ascending, natural) < 0;
  });
  addTopLevelItems(items);
  for (QTreeWidgetItem* item : selected) item->setSelected(true);
  // NoUpdate moves the focus back without disturbing the restored selection.
  if (current) setCurrentItem(const_cast<QTreeWidgetItem*>(current), 0, QItemSelectionModel::NoUpdate);
  blockSignals(oldBlock);
  header()->setSortIndicatorShown(true);
  header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
  setUpdatesEnabled(true);
  return true;
}

void TFileListView::RenameItem(int row, const QString& name) {
  if (QTreeWidgetItem* item = topLevelItem(row)) static_cast<TFileListItem*>(item)->SetName(name);
}

TFileEntry TFileListView::EntryAt(int row) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  // A row out of range gives a default entry with an empty name.
  return item ? AsFileItem(item)->Entry() : TFileEntry{};
}

QString TFileListView::NameAt(int row) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  return item ? AsFileItem(item)->Entry().name : QString();
}

// This counts rows in the selection model, while SelectedNames and SelectedRows walk the items in
// display order.
int TFileListView::SelectedCount() const { return int(selectionModel()->selectedRows().size()); }

QStringList TFileListView::SelectedNames() const {
  QStringList names;
  for (int row = 0; row < topLevelItemCount(); ++row)
    if (topLevelItem(row)->isSelected()) names << NameAt(row);
  return names;
}

QString TFileListView::FocusedName() const {
  const QTreeWidgetItem* item = currentItem();
  return item ? AsFileItem(item)->Entry().name : QString();
}

QString TFileListView::PathOf(const QString& name) const {
  if (folder_.isEmpty() || name.isEmpty()) return QString();
  return platform::AddSlash(folder_) + name;
}

// An exact match anywhere wins; otherwise the first caseless match is used. Searching for "A.JPG"
// among "a.jpg" and "A.JPG" gives row 1.
int TFileListView::FindName(const QString& name) const {
  int caseless = -1;
  for (int row = 0; row < topLevelItemCount(); ++row) {
    const QString& candidate = AsFileItem(topLevelItem(row))->Entry().name;
    if (candidate == name) return row;
    if (caseless < 0 && candidate.compare(name, Qt::CaseInsensitive) == 0) caseless = row;
  }
  return caseless;
}

void TFileListView::SelectOnly(int row) {
  QTreeWidgetItem* item = topLevelItem(row);
  if (!item) return;
  setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollToItem(item);
}

void TFileListView::FocusAndSelect(int row) {
  const QModelIndex index = model()->index(row, 0);
  if (!index.isValid()) return;
  // Auto-scroll is turned off while the current index moves, so the view does not jump; the row is
  // added to the selection without clearing it.
  const bool scrolls = hasAutoScroll();
  setAutoScroll(false);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  setAutoScroll(scrolls);
}

void TFileListView::Deselect(int row) {
  const QModelIndex index = model()->index(row, 0);
  if (index.isValid()) selectionModel()->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

int TFileListView::FocusedRow() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : -1;
}

QList<int> TFileListView::SelectedRows() const {
  QList<int> rows;
  for (int row = 0; row < topLevelItemCount(); ++row)
    if (topLevelItem(row)->isSelected()) rows << row;
  return rows;
}

void TFileListView::focusInEvent(QFocusEvent* event) {
  const bool hadCurrent = currentIndex().isValid();
  QTreeWidget::focusInEvent(event);
  // If focusing made a row current where none was before, that is undone, so focus alone never
  // marks a row.
  if (!hadCurrent && currentIndex().isValid()) selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void TFileListView::SetNameCaption(const QString& caption) { headerItem()->setText(kNameColumn, caption); }

QStringList TFileListView::mimeTypes() const {
  return {QStringLiteral("text/uri-list"), QString::fromLatin1(kListTagMimeType)};
}

QMimeData* TFileListView::mimeData(const QList<QTreeWidgetItem*>& items) const { return DragData(items); }

QMimeData* TFileListView::DragData(const QList<QTreeWidgetItem*>& items) const {
  // With no folder or no items, no drag data is made.
  if (folder_.isEmpty() || items.isEmpty()) return nullptr;
  const QSet<QTreeWidgetItem*> dragged(items.begin(), items.end());
  QList<QUrl> urls;
  // Rows are walked in view order, so the URLs follow the display rather than the order of
  // selection.
  for (int row = 0; row < topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (dragged.contains(item)) urls << QUrl::fromLocalFile(PathOf(AsFileItem(item)->Entry().name));
  }
  auto* data = new QMimeData;
  data->setUrls(urls);
  // The tag is carried as decimal text under the list-tag type.
  data->setData(QString::fromLatin1(kListTagMimeType), QByteArray::number(tag_));
  return data;
}

}  // namespace lumora::ui

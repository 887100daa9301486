#include "browser/search_results.h"

#include <algorithm>
#include <iterator>

namespace lumora::browser {

int TSearchResults::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(paths_.size()); }

QVariant TSearchResults::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= paths_.size() || role != Qt::DisplayRole) return {};
  return paths_[index.row()];
}

void TSearchResults::Add(QStringList batch) {
  if (batch.isEmpty()) return;
  std::sort(batch.begin(), batch.end());
  if (paths_.isEmpty() || !(batch.front() < paths_.back())) {
    // The usual case within one folder: everything goes after what is listed.
    beginInsertRows(QModelIndex(), int(paths_.size()), int(paths_.size() + batch.size()) - 1);
    paths_.append(batch);
    endInsertRows();
    return;
  }
  emit layoutAboutToBeChanged();
  const QModelIndexList before = persistentIndexList();
  QStringList kept;
  for (const QModelIndex& index : before) kept << paths_[index.row()];
  // A batch is small beside the list: each of its paths finds its place by a binary search
  // in what is left, and the listed paths between are moved, never compared.
  QStringList merged;
  merged.reserve(paths_.size() + batch.size());
  auto from = paths_.begin();
  for (QString& path : batch) {
    const auto at = std::lower_bound(from, paths_.end(), path);
    std::move(from, at, std::back_inserter(merged));
    merged.push_back(std::move(path));
    from = at;
  }
  std::move(from, paths_.end(), std::back_inserter(merged));
  paths_ = std::move(merged);
  QModelIndexList after;
  for (const QString& path : kept)
    after << index(int(std::lower_bound(paths_.cbegin(), paths_.cend(), path) - paths_.cbegin()));
  changePersistentIndexList(before, after);
  emit layoutChanged();
}

void TSearchResults::Clear() {
  beginResetModel();
  paths_ = QStringList();
  endResetModel();
}

}  // namespace lumora::browser

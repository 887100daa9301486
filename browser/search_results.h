#pragma once
// The result list of "File Search": full paths kept in order (the order of QString's
// comparison) as batches arrive from the search worker. A batch is sorted on its own and
// merged in one pass, and the view is told once per batch, so a search with hundreds of
// thousands of results never holds the window; clearing is one reset.
#include <QAbstractListModel>
#include <QStringList>

namespace lumora::browser {

class TSearchResults : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit TSearchResults(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // Merges `batch` into the sorted list; the selection and the current row stay on their paths.
  void Add(QStringList batch);
  void Clear();
  int Count() const { return int(paths_.size()); }
  const QString& PathAt(int row) const { return paths_[row]; }

 private:
  QStringList paths_;
};

}  // namespace lumora::browser

#pragma once
// "Edit Bookmarks": the bookmarked folders in menu order, with Up, Down and Delete.
#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace lumora::browser {

class TfBMEdit : public QDialog {
  Q_OBJECT
 public:
  explicit TfBMEdit(QWidget* parent = nullptr);
  // Fills the list with `folders` and selects the first.
  void FormShow(const QStringList& folders);
  QStringList Folders() const;

  void BitBtn3Click();  // Up
  void BitBtn4Click();  // Down
  void BitBtn5Click();  // Delete

  QListWidget* ListBox1 = nullptr;
  QPushButton* BitBtn3 = nullptr;
  QPushButton* BitBtn4 = nullptr;
  QPushButton* BitBtn5 = nullptr;

 private:
  void MoveSelected(int step);
};

}  // namespace lumora::browser

#pragma once
// "Save Thumbnail": size, format, folder and name prefix of the thumbnail files the
// explorer saves; its "..." button chooses the folder in "Select Folder".
#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;

namespace lumora::thumbnails {

struct TSaveThumbnailChoice {
  QString SizeEntry;    // "64 X 64", ...
  QString FormatEntry;  // "BMP - bitmap", ...
  QString Folder;
  QString Prefix;
};

class TfrmSaveThumbnail : public QDialog {
  Q_OBJECT
 public:
  // `choice` gives the starting values (empty entries: the first of each list).
  TfrmSaveThumbnail(QWidget* parent, int fileCount, const TSaveThumbnailChoice& choice);
  TSaveThumbnailChoice Choice() const;

  QComboBox* cbSize = nullptr;
  QComboBox* cbFormat = nullptr;
  QLineEdit* edFolder = nullptr;
  QLineEdit* edPrefix = nullptr;
  QLabel* lblCount = nullptr;

 private:
  void ChooseFolder();
};

}  // namespace lumora::thumbnails

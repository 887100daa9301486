#pragma once
// A report-style list as the listing prints it: columns with caption, screen width and
// alignment, and rows of texts (column 0 the item's caption, then its sub-items).
#include <QString>
#include <QStringList>

#include <vector>

#include "printing/print_rules.h"

class QTreeWidget;

namespace lumora::printing {

struct TReportColumn {
  QString caption;
  int width = 0;  // screen pixels
  TAlignment alignment = TAlignment::taLeftJustify;
};

struct TReportList {
  std::vector<TReportColumn> columns;
  std::vector<QStringList> rows;
};

// The visible columns of a tree widget at their current widths, and its top-level items.
TReportList ReportListOf(const QTreeWidget& list);

}  // namespace lumora::printing

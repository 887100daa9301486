/*
 * Turns a QTreeWidget into a TReportList: first the visible columns with header text, screen width
 * and alignment, then one row per top-level item holding the texts of those same columns, so every
 * row has exactly as many texts as there are columns.
 */
#include "printing/report_list.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace lumora::printing {

TReportList ReportListOf(const QTreeWidget& list) {
  TReportList out;
  const QTreeWidgetItem* header = list.headerItem();
  std::vector<int> shown;
  for (int c = 0; c < list.columnCount(); ++c) {
    if (list.isColumnHidden(c)) continue;
    shown.push_back(c);
    TAlignment align = TAlignment::taLeftJustify;
    const int a = header ? header->textAlignment(c) : 0;
    // Right alignment wins over centring when both bits are set, and without a header item every
    // column is left-justified.
    if (a & Qt::AlignRight) align = TAlignment::taRightJustify;
    else if (a & Qt::AlignHCenter) align = TAlignment::taCenter;
    out.columns.push_back({header ? header->text(c) : QString(), list.columnWidth(c), align});
  }
  out.rows.reserve(std::size_t(list.topLevelItemCount()));
  for (int i = 0; i < list.topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = list.topLevelItem(i);
    QStringList texts;
    for (int c : shown) texts << item->text(c);
    out.rows.push_back(std::move(texts));
  }
  return out;
}

}  // namespace lumora::printing

#pragma once
// The page builds behind the main window's "Print Folder Listing" and "Print Image".
#include <QString>
#include <QStringList>

#include <functional>

#include "printing/report_list.h"

namespace lumora::printing {

class TPreviewPrinter;

// The listing's settings (header = the folder, footer left-aligned in italics, page
// number at the bottom, the listing's margins), kept by the engine afterwards, and the
// list laid out as pages.
void BuildFolderListing(TPreviewPrinter& printer, const QString& folder, const TReportList& list);

// One page per picture among `paths` (in order), each scaled into the margins through a
// copy at 240 dots per inch of its printed size. Files that are no pictures use no page;
// pictures that cannot be read are skipped and listed in `failures` with the reason.
// `progress` gets the percentage after each picture.
struct TPrintImagesResult {
  int pictures = 0;
  QStringList failures;  // "name: reason"
};
TPrintImagesResult BuildImagePages(TPreviewPrinter& printer, const QStringList& paths,
                                   const std::function<bool(const QString& name)>& isPicture,
                                   const std::function<void(int percent)>& progress = nullptr);

}  // namespace lumora::printing

#pragma once
// The windows the thumbnail explorer and the sheet creator open for one file of their
// lists: the large view (a window of its own for each picture, not modal, gone when
// closed) and the image properties dialog.
#include <QString>

#include "tools/large_view_window.h"
#include "ui/tool_window.h"

class QWidget;

namespace lumora::thumbnails {

// How a large view frames its picture: the explorer's has a margin and the file's name as
// its title, the sheet creator's shows the picture edge to edge under its full path.
struct TLargeViewLook {
  int Margin = tools::kLargeViewMargin;
  bool PathAsTitle = false;
};

// The window shown, or null when the file could not be read (its reason reported).
tools::TfrmThumbLumo* ShowLargeView(const ui::TToolInputs& inputs, QWidget* owner, const QString& path,
                                    TLargeViewLook look = {});
void ShowImageProperties(const ui::TToolInputs& inputs, QWidget* owner, const QString& path);

}  // namespace lumora::thumbnails

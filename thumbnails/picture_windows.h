#pragma once
// The windows the thumbnail explorer and the sheet creator open for one file of their
// lists: the large view (a window of its own for each picture, not modal, gone when
// closed) and the image properties dialog.
#include <QString>

#include "ui/tool_window.h"

class QWidget;

namespace lumora::thumbnails {

void ShowLargeView(const ui::TToolInputs& inputs, QWidget* owner, const QString& path);
void ShowImageProperties(const ui::TToolInputs& inputs, QWidget* owner, const QString& path);

}  // namespace lumora::thumbnails

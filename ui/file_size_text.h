#pragma once
// The size of a file as the windows show it.
#include <QString>

namespace lumora::ui {

// "2K" for 1500 bytes, "1K" for 0: whole kilobytes plus one.
inline QString FileSizeText(qint64 bytes) { return QString::number(bytes / 1024 + 1) + QLatin1Char('K'); }

}  // namespace lumora::ui

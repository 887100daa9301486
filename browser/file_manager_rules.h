#pragma once
// The decisions of the "File Manager" window as plain functions.
#include <QString>
#include <QStringList>

namespace lumora::browser {

// "File K of N".
QString TransferProgressText(int k, int n);
// The previewed file's size: bytes div 1024 + 1, then "K".
QString PreviewSizeText(qint64 bytes);
// The previewed picture's size: " (W x H)".
QString PictureSizeText(int width, int height);
// The first name of `listed` (in list order) that is not among `known` (letter case
// ignored); "" when every name is known.
QString FirstNewName(const QStringList& listed, const QStringList& known);
// The folder to open: the stored one when it exists, else `fallback`.
QString StartFolder(const QString& stored, bool storedExists, const QString& fallback);

}  // namespace lumora::browser

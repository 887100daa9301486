#pragma once
// The album maker's pictures: the four rotation marks of its rows and its tool bar's.
#include <QIcon>
#include <QString>

class QStyle;

namespace lumora::albums {

enum class TAlbumIcon {
  None,
  PageSetup,
  FrameSetup,
  Clear,
  Import,
  MoveUp,
  MoveDown,
  RotateCCW,
  RotateCW,
  Preview,
  ContactSheet,
  WebAlbum
};

// A small picture whose top edge (marked) lies where `quarterTurns` clockwise turns put
// it: the row's icon shows how the entry is turned.
QIcon RotationIcon(int quarterTurns);
QIcon AlbumIcon(TAlbumIcon icon, const QStyle* style);
// The icon of a tool-bar command by its name ("tbPreview", ...); None for the others.
TAlbumIcon AlbumIconOf(const QString& commandName);

}  // namespace lumora::albums

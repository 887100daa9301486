#pragma once
// A window's commands as one table: each row is a menu item, a tool-bar button or a key
// of the window, with its caption, key, what it runs and when a popup may offer it.
// BuildCommands makes one QAction per row, named after the row, as a child of the
// window (so `findChild<QAction*>(name)` finds it), and places it.
//
// Usage, in the window's table file:
//
//   const ui::TCommand<TMyWindow> kCommands[] = {
//       {"&File", "Open1", "Open...", &TMyWindow::Open1Click, QKeySequence::Open},
//       {"&File", "", "-"},                                        // a separator
//       {"&Image/&Rotate", "Flip1", "Flip", +[](TMyWindow& w) { w.Flip(true); }},
//       {"&File", "Acquire1", "Acquire..."},                      // no run: shown disabled
//       {"&File", "Save1", "Save", nullptr, {}, ui::kAlways, ui::kHidden},
//       {"Popup", "Delete1", "Delete", &TMyWindow::Delete1Click, {}, ui::kAtLeastOne},
//       {"Tool", "tbZoom", "Zoom In/Out", &TMyWindow::tbZoomClick, {}, ui::kAlways,
//        ui::kCheckable | ui::kExclusive, QStyle::SP_FileDialogContentsView},
//       {"", "EndSelection", "", &TMyWindow::EndSelection, Qt::Key_Escape},  // a key only
//       {"Tool", "tbOpen", "Open", &OpenTool<TOtherWindow>},       // opens a tool window
//   };
//   ui::BuildCommands(*this, kCommands, places);
//
// A place is a menu path ("File", "File/Edit File": the part after the last slash is the
// submenu's title), "Tool" for the tool bar, "" for a command the window only has a key
// for, or the name of a menu given in TCommandPlaces (the popups). A menu made from a
// path is named after its title without spaces, dots and '&', plus "1" ("SetAsWallpaper1").
// Handlers are member functions `void W::F()` or plain functions `void F(W&)`; a
// captureless lambda converts to the latter with a unary plus. A table made inside a
// static member function of W may name W's private handlers.
#include <QKeySequence>
#include <QString>
#include <QStyle>

#include <cstddef>
#include <functional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

namespace lumora::ui {

// When a popup item may be chosen, judged by the list's selection as the popup opens.
enum class TSelectionRule { Always, ExactlyOne, AtLeastOne };
inline constexpr TSelectionRule kAlways = TSelectionRule::Always;
inline constexpr TSelectionRule kExactlyOne = TSelectionRule::ExactlyOne;
inline constexpr TSelectionRule kAtLeastOne = TSelectionRule::AtLeastOne;

// Whether a popup item with `rule` may be chosen while `selected` files are selected.
bool SelectionAllows(TSelectionRule rule, int selected);

// How a row's action looks and behaves beyond its caption.
enum TCommandFlag : unsigned {
  kCheckable = 1,
  kHidden = 2,     // made (scripts and tests reach it) but not shown
  kExclusive = 4,  // one checked among the kExclusive rows of its place (tool modes)
  kWidget = 8,     // a tool-bar place for a widget the window adds (TCommandPlaces::AddWidget)
};

// A row's key: none, a key with modifiers, or the platform's standard key for an action.
struct TCommandKey {
  constexpr TCommandKey() = default;
  constexpr TCommandKey(int combined) : Combined(combined) {}
  constexpr TCommandKey(Qt::Key key) : Combined(int(key)) {}
  constexpr TCommandKey(QKeyCombination key) : Combined(key.toCombined()) {}
  constexpr TCommandKey(QKeySequence::StandardKey key) : Standard(key) {}
  QKeySequence Sequence() const;

  int Combined = 0;
  QKeySequence::StandardKey Standard = QKeySequence::UnknownKey;
};

// What a row runs in window W: a member function, a plain function, or nothing.
template <class W>
class TCommandRun {
 public:
  constexpr TCommandRun() = default;
  constexpr TCommandRun(std::nullptr_t) {}
  constexpr TCommandRun(void (W::*member)()) : member_(member) {}
  constexpr TCommandRun(void (*plain)(W&)) : plain_(plain) {}
  explicit operator bool() const { return member_ || plain_; }
  void operator()(W& window) const {
    if (member_) (window.*member_)();
    else if (plain_) plain_(window);
  }

 private:
  void (W::*member_)() = nullptr;
  void (*plain_)(W&) = nullptr;
};

template <class W>
struct TCommand {
  const char* Place;             // see above
  const char* ObjectName;        // "" for a separator
  const char* Caption;           // the item's text; a tool button's hint
  TCommandRun<W> Run = nullptr;  // none: shown, but disabled
  TCommandKey Key = {};
  TSelectionRule Rule = TSelectionRule::Always;
  unsigned Flags = 0;
  QStyle::StandardPixmap Icon = QStyle::SP_CustomBase;  // SP_CustomBase: TCommandPlaces::CustomIcon, if any
};

// Where one window's commands go.
struct TCommandPlaces {
  QMenuBar* MenuBar = nullptr;                    // menu paths start here
  std::vector<std::pair<QString, QMenu*>> Menus;  // menus the window made ("Popup", ...)
  QToolBar* ToolBar = nullptr;                    // the "Tool" place
  // True: a key runs its command. False: menus only show the key, and the window acts on
  // it itself (so the focused control gets the key too).
  bool KeysAct = true;
  // The icon of a row without a style icon (a null icon: none).
  std::function<QIcon(const QString& objectName)> CustomIcon;
  std::function<void(const QString& objectName, QToolBar* bar)> AddWidget;
};

// The part of a row the builder needs without knowing the window's type.
struct TCommandLook {
  QString Place;
  QString ObjectName;
  QString Caption;
  TCommandKey Key;
  TSelectionRule Rule = TSelectionRule::Always;
  unsigned Flags = 0;
  QStyle::StandardPixmap Icon = QStyle::SP_CustomBase;
  bool Runs = false;
};

// Makes and places the actions of one window; menus are made in the order they first
// appear. Used by BuildCommands; a window rarely needs it directly.
class TCommandBuilder {
 public:
  TCommandBuilder(QWidget* window, TCommandPlaces places);
  // The row's action, or nullptr for a separator or a widget row.
  QAction* Add(const TCommandLook& look);
  // The menu at `path`, made if needed; nullptr where it cannot be (no menu bar).
  QMenu* MenuAt(const QString& path);

 private:
  QWidget* window_;
  TCommandPlaces places_;
  std::vector<std::pair<QString, QActionGroup*>> groups_;  // the kExclusive rows of each place
};

// Runs `run` when the action is triggered, while `window` lives.
void ConnectCommand(QAction* action, QWidget* window, std::function<void()> run);

template <class W>
void BuildCommands(W& window, std::span<const TCommand<std::type_identity_t<W>>> table, TCommandPlaces places) {
  TCommandBuilder builder(&window, std::move(places));
  for (const TCommand<W>& row : table) {
    QAction* action =
        builder.Add({QString::fromUtf8(row.Place), QString::fromUtf8(row.ObjectName), QString::fromUtf8(row.Caption),
                     row.Key, row.Rule, row.Flags, row.Icon, bool(row.Run)});
    if (action && row.Run) ConnectCommand(action, &window, [&window, run = row.Run] { run(window); });
  }
}

// Enables the items of `menu` that have something to run and whose selection rule allows
// `selected` selected files (call it as the popup opens).
void EnableForSelection(QMenu* menu, int selected);

}  // namespace lumora::ui

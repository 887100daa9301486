/*
 * Turns command rows into QActions. TCommandBuilder::Add places each action in a menu found or
 * made by MenuAt, on the tool bar, or on the window itself. It also stores the row's selection
 * rule and whether it has a handler as dynamic properties on the action. EnableForSelection later
 * reads those properties back to enable popup items whenever the selection count changes.
 */
#include "ui/command_table.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWidget>

namespace lumora::ui {
namespace {

// Both properties are stored on each action, so EnableForSelection can recover the row's rule and
// its runnability without the table.
const char* const kRuleProperty = "lumoraSelectionRule";
const char* const kRunsProperty = "lumoraRuns";

// For example, "&Set As Wallpaper..." becomes "SetAsWallpaper1".
QString MenuObjectName(QString title) {
  title.remove(QLatin1Char(' ')).remove(QLatin1Char('.')).remove(QLatin1Char('&'));
  return title + QStringLiteral("1");
}

}  // namespace

// Always, and any value outside the enum, falls through to true. For example, AtLeastOne gives
// false at 0 and true at 3, while ExactlyOne is true only at 1.
bool SelectionAllows(TSelectionRule rule, int selected) {
  switch (rule) {
    case TSelectionRule::ExactlyOne: return selected == 1;
    case TSelectionRule::AtLeastOne: return selected >= 1;
    case TSelectionRule::Always: break;
  }
  return true;
}

// A standard key takes precedence over Combined; with neither set, the empty sequence tells Add to
// set no shortcut.
QKeySequence TCommandKey::Sequence() const {
  if (Standard != QKeySequence::UnknownKey) return QKeySequence(Standard);
  return Combined ? QKeySequence(Combined) : QKeySequence();
}

TCommandBuilder::TCommandBuilder(QWidget* window, TCommandPlaces places)
    : window_(window), places_(std::move(places)) {}

// A cached path returns its existing menu, so rows sharing a place fill one menu. Otherwise
// "File/Edit File" splits into the parent "File", made recursively, and the title "Edit File". A
// missing menu bar or ancestor yields nullptr.
QMenu* TCommandBuilder::MenuAt(const QString& path) {
  for (auto& [p, m] : places_.Menus)
    if (p == path) return m;
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const QString title = path.mid(slash + 1);
  QMenu* menu = nullptr;
  if (slash < 0) {
    if (!places_.MenuBar) return nullptr;
    menu = places_.MenuBar->addMenu(title);
  } else {
    QMenu* parentMenu = MenuAt(path.left(slash));
    if (!parentMenu) return nullptr;
    menu = parentMenu->addMenu(title);
  }
  menu->setObjectName(MenuObjectName(title));
  places_.Menus.emplace_back(path, menu);
  return menu;
}

QAction* TCommandBuilder::Add(const TCommandLook& look) {
  const bool onToolBar = look.Place == QLatin1String("Tool");
  if (onToolBar && !places_.ToolBar) return nullptr;
  // Widget rows make no action; the window's AddWidget inserts its widget here, keeping its
  // position among the tool-bar rows.
  if (look.Flags & kWidget) {
    if (onToolBar && places_.AddWidget) places_.AddWidget(look.ObjectName, places_.ToolBar);
    return nullptr;
  }
  QMenu* menu = onToolBar || look.Place.isEmpty() ? nullptr : MenuAt(look.Place);
  // A menu place that cannot be made drops the row entirely.
  if (!onToolBar && !look.Place.isEmpty() && !menu) return nullptr;
  if (look.ObjectName.isEmpty()) {
    if (onToolBar) places_.ToolBar->addSeparator();
    else if (menu) menu->addSeparator();
    return nullptr;
  }

  // Making the window the parent lets findChild reach the action and ties its lifetime to the
  // window.
  auto* action = new QAction(look.Caption, window_);
  action->setObjectName(look.ObjectName);
  // kExclusive implies checkable even without kCheckable.
  action->setCheckable(look.Flags & (kCheckable | kExclusive));
  action->setEnabled(look.Runs);
  action->setVisible(!(look.Flags & kHidden));
  action->setProperty(kRuleProperty, int(look.Rule));
  action->setProperty(kRunsProperty, look.Runs);
  if (const QKeySequence key = look.Key.Sequence(); !key.isEmpty()) {
    action->setShortcut(key);
    // With WidgetShortcut, the menu still shows the key, but the shortcut does not fire from the
    // window, which leaves the key to the window's own handling.
    if (!places_.KeysAct) action->setShortcutContext(Qt::WidgetShortcut);
  }
  if (look.Icon != QStyle::SP_CustomBase) action->setIcon(window_->style()->standardIcon(look.Icon));
  else if (places_.CustomIcon) action->setIcon(places_.CustomIcon(look.ObjectName));

  // There is one group per place string, and QActionGroup is exclusive by default, so checking one
  // tool mode unchecks the others in the same place.
  if (look.Flags & kExclusive) {
    QActionGroup* group = nullptr;
    for (auto& [place, g] : groups_)
      if (place == look.Place) group = g;
    if (!group) {
      group = new QActionGroup(window_);
      groups_.emplace_back(look.Place, group);
    }
    group->addAction(action);
  }

  if (onToolBar) {
    action->setToolTip(look.Caption);
    places_.ToolBar->addAction(action);
    // The button is found by the row's name, as the action is.
    if (QWidget* button = places_.ToolBar->widgetForAction(action)) button->setObjectName(look.ObjectName);
  } else if (menu) {
    menu->addAction(action);
  } else {
    // With an empty place, the action lives only on the window, so its shortcut works without any
    // visible item.
    window_->addAction(action);  // a key of the window
  }
  return action;
}

void ConnectCommand(QAction* action, QWidget* window, std::function<void()> run) {
  // Using the window as the context object disconnects the handler when the window is destroyed.
  QObject::connect(action, &QAction::triggered, window, [run = std::move(run)] { run(); });
}

void EnableForSelection(QMenu* menu, int selected) {
  for (QAction* action : menu->actions()) {
    const QVariant rule = action->property(kRuleProperty);
    // Actions without the rule property are left exactly as they are.
    if (!rule.isValid()) continue;  // separators, submenus
    // A row without a handler stays disabled whatever the selection is.
    action->setEnabled(action->property(kRunsProperty).toBool() &&
                       SelectionAllows(TSelectionRule(rule.toInt()), selected));
  }
}

}  // namespace lumora::ui

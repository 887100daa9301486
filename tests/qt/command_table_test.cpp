// The command-table builder: menus by path, the tool bar, keys, hidden and disabled
// rows, exclusive tool modes, plain-function rows and popup enabling by selection.
#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "ui/command_table.h"

using namespace lumora::ui;

namespace {

// Builds a table of TCommand rows against a small main window and checks what BuildCommands makes
// of each column: menu paths become nested menus, "Tool" rows become named tool buttons, a row
// with no menu becomes a window shortcut, and selection rules set which popup items are enabled.
// TWindow appends each handler's name to ran, so tests compare that list to see which rows fired.
// Built hands the popup menu, tool bar and an icon callback to the builder as places before
// building, and Command finds actions by the object names the table gives them.
struct TWindow : QMainWindow {
  QStringList ran;
  QMenu* popup = nullptr;
  QToolBar* bar = nullptr;
  void Open() { ran << "Open"; }
  void Zoom() { ran << "Zoom"; }
  void Pointer() { ran << "Pointer"; }
  void Delete() { ran << "Delete"; }
  QAction* Command(const char* name) const { return findChild<QAction*>(QString::fromLatin1(name)); }
};

// A free function, used to show that a row may run a plain function taking the window as well as a
// member function.
void Flip(TWindow& w) { w.ran << "Flip"; }

// Rows are menu path, object name, caption, handler, key, enable rule, flags and style icon; a
// caption of "-" gives a separator, and later columns may be left out.
const TCommand<TWindow> kCommands[] = {
    {"&File", "Open1", "Open...", &TWindow::Open, QKeySequence::Open},
    {"&File", "Save1", "Save", nullptr, {}, kAlways, kHidden},
    {"&File", "", "-"},
    {"&File", "Acquire1", "Acquire..."},
    {"&Image/&Rotate", "Flip1", "Flip Horizontal", &Flip, Qt::CTRL | Qt::Key_H},
    {"Popup", "Delete1", "Delete", &TWindow::Delete, {}, kAtLeastOne},
    {"Popup", "Rename1", "Rename", &TWindow::Open, {}, kExactlyOne},
    {"Popup", "Later1", "Later", nullptr, {}, kExactlyOne},
    {"Tool", "tbPointer", "Pointer", &TWindow::Pointer, {}, kAlways, kExclusive, QStyle::SP_ArrowUp},
    {"Tool", "tbZoom", "Zoom In/Out", &TWindow::Zoom, {}, kAlways, kExclusive},
    {"Tool", "", "-"},
    {"Tool", "tbAuto", "Auto Size", &TWindow::Open, {}, kAlways, kCheckable},
    {"", "EndSelection", "", +[](TWindow& w) { w.ran << "End"; }, Qt::Key_Escape},
};

// The popup and tool bar must exist before BuildCommands, since the "Popup" and "Tool" rows are
// placed into them by name.
std::unique_ptr<TWindow> Built() {
  auto w = std::make_unique<TWindow>();
  w->popup = new QMenu(w.get());
  w->bar = w->addToolBar(QStringLiteral("Tools"));
  TCommandPlaces places;
  places.MenuBar = w->menuBar();
  places.Menus = {{QStringLiteral("Popup"), w->popup}};
  places.ToolBar = w->bar;
  // Paints tbZoom's icon red and every other name's blue, so a test can tell which icon a button
  // got.
  places.CustomIcon = [](const QString& name) {
    QPixmap pixmap(8, 8);
    pixmap.fill(name == QLatin1String("tbZoom") ? Qt::red : Qt::blue);
    return QIcon(pixmap);
  };
  BuildCommands(*w, kCommands, places);
  return w;
}

// Returns the object name of the first menu the action belongs to, or an empty string if it is in
// none.
QString MenuOf(const QAction* action) {
  for (QObject* object : action->associatedObjects())
    if (auto* menu = qobject_cast<QMenu*>(object)) return menu->objectName();
  return QString();
}

}  // namespace

class CommandTableTest : public QObject {
  Q_OBJECT

 private slots:
  void menusAreMadeInOrderAndNamedAfterTheirTitles() {
    auto w = Built();
    QStringList titles;
    for (QAction* a : w->menuBar()->actions()) titles << a->text();
    // Only the top-level parts of the paths become menu-bar titles, in the order they first appear
    // in the table.
    QCOMPARE(titles, (QStringList{"&File", "&Image"}));
    // Menu object names are the title without "&" plus "1": "&File" gives File1 and the submenu
    // "&Rotate" gives Rotate1.
    QCOMPARE(MenuOf(w->Command("Open1")), QString("File1"));
    QCOMPARE(MenuOf(w->Command("Flip1")), QString("Rotate1"));
    QMenu* image = w->menuBar()->findChild<QMenu*>("Image1");
    QVERIFY(image);
    // Image holds only the Rotate submenu, so the same path used twice would still make it once.
    QCOMPARE(image->actions().size(), 1);                // the submenu, made once
    QCOMPARE(MenuOf(w->Command("Delete1")), QString());  // the window's own popup has no name here
    QVERIFY(w->popup->actions().contains(w->Command("Delete1")));
    // The separator stays between Save and Acquire.
    const QList<QAction*> file = w->menuBar()->findChild<QMenu*>("File1")->actions();
    // Open, the hidden Save, the separator and Acquire make four actions; a hidden row still takes
    // its place.
    QCOMPARE(file.size(), 4);
    QVERIFY(file[2]->isSeparator());
  }

  void rowsKeepTheirKeysStatesAndRuns() {
    auto w = Built();
    QCOMPARE(w->Command("Open1")->shortcut(), QKeySequence(QKeySequence::Open));
    QCOMPARE(w->Command("Flip1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
    // The kHidden row is built but not visible.
    QVERIFY(!w->Command("Save1")->isVisible());
    QVERIFY(!w->Command("Acquire1")->isEnabled());  // nothing to run: shown disabled
    QVERIFY(w->Command("Acquire1")->isVisible());
    // trigger runs each handler in turn, including the lambda row, and the order of ran shows each
    // ran once.
    w->Command("Open1")->trigger();
    w->Command("Flip1")->trigger();
    w->Command("EndSelection")->trigger();
    QCOMPARE(w->ran, (QStringList{"Open", "Flip", "End"}));
    // A row in no menu is a key of the window itself.
    QVERIFY(w->actions().contains(w->Command("EndSelection")));
    QCOMPARE(w->Command("EndSelection")->shortcut(), QKeySequence(Qt::Key_Escape));
  }

  void toolButtonsAreNamedAndModesExclusive() {
    auto w = Built();
    QStringList names;
    // The tool-bar widgets take the rows' object names, and separators show as "|".
    for (QAction* a : w->bar->actions()) names << (a->isSeparator() ? "|" : w->bar->widgetForAction(a)->objectName());
    QCOMPARE(names.join(' '), QString("tbPointer tbZoom | tbAuto"));
    auto* zoomButton = w->bar->findChild<QToolButton*>("tbZoom");
    QVERIFY(zoomButton);
    QCOMPARE(zoomButton->toolTip(), QString("Zoom In/Out"));
    // The icon comes from the CustomIcon callback, as its red pixel shows.
    QCOMPARE(w->Command("tbZoom")->icon().pixmap(8, 8).toImage().pixelColor(2, 2), QColor(Qt::red));
    QVERIFY(!w->Command("tbPointer")->icon().isNull());  // a style icon
    QAction* pointer = w->Command("tbPointer");
    QAction* zoom = w->Command("tbZoom");
    QVERIFY(pointer->isCheckable() && zoom->isCheckable());
    pointer->setChecked(true);
    // Clicking the button triggers the zoom row; the exclusive group unchecks pointer, and
    // setChecked alone ran nothing, so only "Zoom" is recorded.
    zoomButton->click();
    QVERIFY(zoom->isChecked());
    QVERIFY(!pointer->isChecked());
    QCOMPARE(w->ran, QStringList{"Zoom"});
    // A checkable button outside the group toggles alone.
    w->Command("tbAuto")->trigger();
    QVERIFY(w->Command("tbAuto")->isChecked());
    QVERIFY(zoom->isChecked());
  }

  void popupItemsFollowTheSelection_data() {
    QTest::addColumn<int>("selected");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
  }
  void popupItemsFollowTheSelection() {
    QFETCH(int, selected);
    auto w = Built();
    // Rules are applied from the selection count: kAtLeastOne needs 1 or more, kExactlyOne needs
    // exactly 1.
    EnableForSelection(w->popup, selected);
    QCOMPARE(w->Command("Delete1")->isEnabled(), selected >= 1);
    QCOMPARE(w->Command("Rename1")->isEnabled(), selected == 1);
    // A row without a handler stays disabled whatever its rule allows.
    QVERIFY(!w->Command("Later1")->isEnabled());  // nothing to run, whatever is selected
  }

  void aRowRunsOnlyWhileItsWindowLives() {
    auto w = std::make_unique<TWindow>();
    QAction outside;
    bool ran = false;
    // The window is the connection's context; once it is destroyed, triggering the outside action
    // must not run the lambda.
    ConnectCommand(&outside, w.get(), [&ran] { ran = true; });
    w.reset();
    outside.trigger();
    QVERIFY(!ran);
  }
};

QTEST_MAIN(CommandTableTest)
#include "command_table_test.moc"

#pragma once
// The commands of the main window: every menu item, popup item and tool button, with
// its caption or hint, its key and what it runs (see ui/command_table.h). A command
// that runs nothing belongs to a window that is not part of the program yet; it is
// shown, but disabled. A tool window is opened by its row (`&OpenTool<W>`), with
// nothing of its own in TForm1.
#include <span>

#include "ui/command_table.h"

namespace lumora::browser {

class TForm1;

using ui::SelectionAllows;
using ui::TSelectionRule;

std::span<const ui::TCommand<TForm1>> MainWindowCommands();

}  // namespace lumora::browser

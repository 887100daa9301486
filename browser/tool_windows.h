#pragma once
// The tool windows of one run. Each is made on first use from the main window's inputs
// and kept until the program ends: the user finds it as it was left, and start-up pays
// for none of them.
//
// A tool window class W provides
//   explicit W(const ui::TToolInputs& inputs);     // builds the window, shows nothing
//   void Present(const ui::TToolInputs& inputs);   // takes the inputs of the moment and
//                                                  // shows itself (or runs as a dialog)
// and it is opened by its command-table row (browser/main_window_commands.cpp), with
// nothing of its own in TForm1:
//   {"Tools", "LumoMover1", "LumoMover", &OpenTool<TfSelectFiles>},
// A window that follows the main list's selection subscribes in its constructor through
// inputs.Browser->FollowSelection (ui/tool_window.h). A window with unsaved work has
//   bool ConfirmDiscard();   // true when its work may go (asking the user if need be)
// and is asked before the program quits (MayQuit).
#include <QPointer>
#include <QWidget>

#include <concepts>
#include <functional>
#include <map>
#include <typeindex>
#include <vector>

#include "ui/tool_window.h"

namespace lumora::browser {

class TToolWindows {
 public:
  TToolWindows() = default;
  TToolWindows(const TToolWindows&) = delete;
  TToolWindows& operator=(const TToolWindows&) = delete;
  // Windows with an owner go with it; the others go here.
  ~TToolWindows() {
    for (auto& [type, window] : windows_)
      if (window && !window->parent()) delete window.data();
  }

  template <class W>
  W& Open(const ui::TToolInputs& inputs) {
    W& window = Get<W>(inputs);
    window.Present(inputs);
    return window;
  }

  // The window, made from `inputs` if it does not exist yet; not presented (for
  // commands that hand the window something before it shows itself).
  template <class W>
  W& Get(const ui::TToolInputs& inputs) {
    W* window = Find<W>();
    if (!window) {
      window = new W(inputs);  // owned by inputs.Owner through Qt's parent, if given
      windows_[std::type_index(typeid(W))] = window;
      if constexpr (requires(W& w) { { w.ConfirmDiscard() } -> std::same_as<bool>; })
        quitChecks_.push_back([w = QPointer<W>(window)] { return !w || w->ConfirmDiscard(); });
    }
    return *window;
  }

  // True when every window made so far lets its unsaved work go.
  bool MayQuit() const {
    for (const auto& check : quitChecks_)
      if (!check()) return false;
    return true;
  }

  // The window if it was made and still exists, else nullptr.
  template <class W>
  W* Find() const {
    const auto it = windows_.find(std::type_index(typeid(W)));
    return it == windows_.end() ? nullptr : static_cast<W*>(it->second.data());
  }

 private:
  std::map<std::type_index, QPointer<QWidget>> windows_;
  std::vector<std::function<bool()>> quitChecks_;
};

}  // namespace lumora::browser

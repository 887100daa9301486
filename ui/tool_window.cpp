#include "ui/tool_window.h"

namespace lumora::ui {

void TBrowserLink::FollowSelection(QObject* follower, std::function<void(const QString& path)> onSelected) {
  followers_.push_back({follower, std::move(onSelected)});
}

void TBrowserLink::SelectionMovedTo(const QString& path) {
  std::erase_if(followers_, [](const TFollower& f) { return !f.Window; });
  // A window may start following while others are told; it hears from the next change on.
  const std::vector<TFollower> now = followers_;
  for (const TFollower& f : now)
    if (f.Window) f.OnSelected(path);
}

}  // namespace lumora::ui

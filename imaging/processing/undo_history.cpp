#include "imaging/processing/undo_history.h"

#include <utility>

namespace lumora {

std::int64_t TUndoHistory::BytesOf(const TPixelGraphic& picture) {
  return picture.ImageByteSize() + std::int64_t(picture.PaletteCount()) * std::int64_t(sizeof(TColor));
}

void TUndoHistory::Add(std::deque<TStep>& to, TStep step) {
  bytes_ += BytesOf(*step.Picture);
  to.push_back(std::move(step));
}

void TUndoHistory::Push(std::string name, std::unique_ptr<TPixelGraphic> before, bool beforeSaved) {
  if (!before) return;
  for (const TStep& step : redo_) bytes_ -= BytesOf(*step.Picture);
  redo_.clear();
  Add(undo_, {std::move(name), std::move(before), beforeSaved});
  Trim();
}

bool TUndoHistory::Move(std::deque<TStep>& from, std::deque<TStep>& to, const TExchange& exchange, bool shownSaved) {
  if (from.empty()) return shownSaved;
  TStep step = std::move(from.back());
  from.pop_back();
  bytes_ -= BytesOf(*step.Picture);
  const bool nowSaved = step.Saved;
  std::unique_ptr<TPixelGraphic> shown = exchange(std::move(step.Picture));
  // The step keeps its name: undone, it is the step to redo, and done again, to undo.
  if (shown) Add(to, {std::move(step.Name), std::move(shown), shownSaved});
  Trim();
  return nowSaved;
}

bool TUndoHistory::Undo(const TExchange& exchange, bool shownSaved) { return Move(undo_, redo_, exchange, shownSaved); }

bool TUndoHistory::Redo(const TExchange& exchange, bool shownSaved) { return Move(redo_, undo_, exchange, shownSaved); }

void TUndoHistory::ForgetSaved() {
  for (TStep& step : undo_) step.Saved = false;
  for (TStep& step : redo_) step.Saved = false;
}

void TUndoHistory::Clear() {
  undo_.clear();
  redo_.clear();
  bytes_ = 0;
}

void TUndoHistory::SetLimits(TUndoLimits limits) {
  limits_ = limits;
  Trim();
}

// Drops the oldest copies, undo steps first (the redo steps are the newer pictures), and
// keeps the newest step of either list.
void TUndoHistory::Trim() {
  const auto over = [this] {
    const std::size_t steps = undo_.size() + redo_.size();
    return steps > 1 && (bytes_ > limits_.Bytes || (limits_.Steps > 0 && steps > limits_.Steps));
  };
  while (over()) {
    std::deque<TStep>& from = !undo_.empty() && (undo_.size() > 1 || redo_.empty()) ? undo_ : redo_;
    // The oldest redo step is the one furthest from the shown picture: the front.
    bytes_ -= BytesOf(*from.front().Picture);
    from.pop_front();
  }
}

}  // namespace lumora

#pragma once
// The editor's undo and redo: the pictures before each step, newest last, and the
// pictures undone, ready to be redone. The copies are bounded by their bytes (and
// optionally by a number of steps); the oldest are dropped first, but the newest step
// is always kept, so a picture larger than the bound still has its one level of undo.
// A history of one step is the single undo copy: Undo brings it back, and a new step
// replaces it.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "imaging/core/pixel_graphic.h"

namespace lumora {

struct TUndoLimits {
  std::int64_t Bytes = std::int64_t(1) << 30;  // about 1 GB of copies
  std::size_t Steps = 0;                       // 0: as many as the bytes allow
};

class TUndoHistory {
 public:
  // Shows a picture and hands back the one it replaced.
  using TExchange = std::function<std::unique_ptr<TPixelGraphic>(std::unique_ptr<TPixelGraphic>)>;

  explicit TUndoHistory(TUndoLimits limits = {}) : limits_(limits) {}

  // A step named `name` has replaced `before`. `beforeSaved`: `before` is what the file
  // holds. Whatever was undone can no longer be redone.
  void Push(std::string name, std::unique_ptr<TPixelGraphic> before, bool beforeSaved);
  // Shows the picture before the newest step through `exchange`; the picture it replaces
  // (`shownSaved`: what the file holds) becomes the step to redo. Returns whether the
  // picture now shown is what the file holds. Nothing happens without a step.
  bool Undo(const TExchange& exchange, bool shownSaved);
  bool Redo(const TExchange& exchange, bool shownSaved);

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // The name of the step Undo or Redo would take back or do again, "" for none.
  std::string UndoName() const { return undo_.empty() ? std::string() : undo_.back().Name; }
  std::string RedoName() const { return redo_.empty() ? std::string() : redo_.back().Name; }
  std::size_t UndoCount() const { return undo_.size(); }
  std::size_t RedoCount() const { return redo_.size(); }
  // What the kept copies hold, pixels and palettes.
  std::int64_t Bytes() const { return bytes_; }

  // After a save: none of the kept pictures is what the file holds any more.
  void ForgetSaved();
  void Clear();
  void SetLimits(TUndoLimits limits);
  const TUndoLimits& Limits() const { return limits_; }

 private:
  struct TStep {
    std::string Name;
    std::unique_ptr<TPixelGraphic> Picture;
    bool Saved = false;
  };
  static std::int64_t BytesOf(const TPixelGraphic& picture);
  bool Move(std::deque<TStep>& from, std::deque<TStep>& to, const TExchange& exchange, bool shownSaved);
  void Add(std::deque<TStep>& to, TStep step);
  void Trim();

  TUndoLimits limits_;
  std::deque<TStep> undo_, redo_;  // newest at the back
  std::int64_t bytes_ = 0;
};

}  // namespace lumora

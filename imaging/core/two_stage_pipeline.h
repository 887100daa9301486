#pragma once
// Two stages of work over a sequence of pieces, overlapped on two cores: a helper thread
// prepares piece i + 1 while the calling thread consumes piece i (rows converted while
// the last converted rows are written, say). Each piece uses one of two slots (i % 2),
// so the stages may keep a buffer per slot.
#include <functional>

namespace lumora {

// Calls prepare(i, i % 2) and then consume(i, i % 2) for i = 0 .. count - 1, consume
// always on the calling thread and in order, prepare on a helper thread at most one piece
// ahead when `overlap` (and a thread can be started), else on the calling thread just
// before. An exception of either stage stops both and is raised again here once the
// helper has finished.
void RunTwoStages(int count, const std::function<void(int piece, int slot)>& prepare,
                  const std::function<void(int piece, int slot)>& consume, bool overlap);

}  // namespace lumora

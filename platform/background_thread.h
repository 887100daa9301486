#pragma once
// Work done ahead of the user (reading the next pictures) yields the processor to the
// window: the calling thread, and the threads it starts afterwards, run at a lower
// priority. Best effort: where the system refuses, nothing changes.
namespace lumora::platform {

void LowerThisThreadsPriority();

}  // namespace lumora::platform

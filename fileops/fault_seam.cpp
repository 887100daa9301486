/*
 * Keeps the installed test fault plan in one global pointer, null until tests set it.
 */
#include "fileops/fault_seam.h"

namespace lumora::fileops {
namespace {
const TFaultPlan* g_plan = nullptr;
}  // namespace

void SetFaultPlanForTests(const TFaultPlan* plan) { g_plan = plan; }
const TFaultPlan* FaultPlan() { return g_plan; }

}  // namespace lumora::fileops

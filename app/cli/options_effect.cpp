// Effect options of `convert`: --effect NAME[:PARAM=VALUE,...] for every pixel effect,
// retouching tool and decoration of the library's effect tables; and the `effects`
// command, which lists them.
#include <ostream>
#include <string>
#include <vector>

#include "app/cli/cli_options.h"
#include "imaging/processing/effect_registry.h"

namespace lumora::cli {

bool ParseEffectOption(const std::vector<std::string>& args, size_t& i, TConvertOptions& options) {
  if (args[i] != "--effect") return false;
  const std::string& text = OptionValue(args, i);
  const std::string name = text.substr(0, text.find(':'));
  const TEffectEntry* entry = FindEffect(name);
  if (!entry) throw TUsageError{"--effect: unknown effect " + name + " (lumora-cli effects lists them)"};
  std::vector<double> values = ParseParamValues("--effect", text, entry->params);
  options.steps.push_back([entry, values](std::unique_ptr<TPixelGraphic>& image) { entry->apply(*image, values); });
  return true;
}

void ListEffects(std::ostream& out) {
  for (const TEffectEntry& e : EffectEntries()) {
    out << e.name << ": " << e.title << "\n";
    ListParams(out, e.params);
  }
}

}  // namespace lumora::cli

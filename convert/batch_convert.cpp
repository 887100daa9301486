/*
 * Converts a list of source/target pairs, sharing the items among up to options.jobs threads
 * through an atomic counter, with the calling thread as one of the workers. Each item goes to
 * ConvertOne, which tries the streamed path when no steps or fit box apply and otherwise loads the
 * picture, runs the steps, rebuilds the metadata, fits it into the box and converts it. Any
 * exception becomes that item's failure text, and the counts are taken from the failure list at
 * the end.
 */
#include "convert/batch_convert.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "fileops/file_ops.h"
#include "imaging/processing/upright_load.h"
#include "imaging/view/view_layout.h"

namespace lumora::convert {

std::vector<TBatchItem> ItemsIntoFolder(const std::vector<std::string>& sources, const std::string& folder,
                                        const std::string& extension) {
  std::vector<TBatchItem> items;
  items.reserve(sources.size());
  for (const std::string& source : sources) {
    // E.g. source /a/b/pic.jpg with folder /out and extension png gives /out/pic.png.
    const std::string name(fileops::FileNameOf(ConvertedPath(source, extension)));
    items.push_back({source, fileops::JoinPath(folder, name)});
  }
  return items;
}

namespace {

std::string ConvertOne(const TBatchItem& item, const TBatchOptions& options) {
  try {
    TConvertRequest request;
    request.target = item.target;
    request.conversion = options.conversion;
    // ConvertFileStreamed itself declines conversions it cannot stream, and then the full load
    // below runs.
    const bool plain = !options.steps && (options.fitWidth <= 0 || options.fitHeight <= 0);
    if (plain && ConvertFileStreamed(item.source, options.upright, request)) return {};
    auto picture = std::make_unique<TPixelGraphic>();
    picture->ReadWarningAction = pgwaIgnore;
    LoadPicture(*picture, item.source, {.Upright = options.upright, .KeepMetadata = true});
    // The metadata is copied before the steps run, since a step may replace the picture and with
    // it its metadata.
    TPictureMetadata loaded = picture->Metadata;
    if (options.steps) options.steps(picture);
    picture->Metadata = ConvertedMetadata(std::move(loaded), bool(options.steps), options.metadata);
    picture->SaveColorResWarningAction = pgwaIgnore;
    if (options.fitWidth > 0 && options.fitHeight > 0) {
      const TBoxSize box = FitBox(picture->Width(), picture->Height(), options.fitWidth, options.fitHeight);
      request.conversion.MaintainOriginalSize = false;
      request.conversion.Width = box.Width;
      request.conversion.Height = box.Height;
    }
    ConvertPicture(*picture, request);
    return {};
  } catch (const std::exception& e) {
    const std::string what = e.what();
    // An empty what() still yields text, because an empty string in failures means the item was
    // converted.
    return what.empty() ? std::string("conversion failed") : what;
  }
}

}  // namespace

TBatchResult ConvertBatch(const std::vector<TBatchItem>& items, const TBatchOptions& options) {
  TBatchResult result;
  // Every slot starts as kBatchStopped, so items that no worker reached after stop was set keep
  // that text and are counted as stopped.
  result.failures.assign(items.size(), kBatchStopped);
  std::atomic<size_t> next{0};
  auto work = [&] {
    // next++ hands each index to exactly one thread, so each thread writes only its own slots of
    // failures; a thread returns when the indices run out or stop is set.
    for (size_t i = next++; i < items.size(); i = next++) {
      if (options.stop && *options.stop) return;
      result.failures[i] = ConvertOne(items[i], options);
      if (options.done) ++*options.done;
    }
  };
  // At least one thread and no more than there are items; jobs 8 with 3 items gives 3 threads, 2
  // spawned plus the caller.
  const int threads = std::clamp<int>(options.jobs, 1, std::max<int>(1, int(items.size())));
  std::vector<std::thread> workers;
  for (int t = 1; t < threads; ++t) workers.emplace_back(work);
  work();
  for (std::thread& worker : workers) worker.join();
  for (const std::string& failure : result.failures) {
    if (failure.empty()) ++result.converted;
    if (failure == kBatchStopped) ++result.stopped;
  }
  return result;
}

}  // namespace lumora::convert

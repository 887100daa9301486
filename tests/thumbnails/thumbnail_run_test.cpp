// Thumbnail runs: each tile lands on its own item whatever the thread count or order, an
// unreadable file in the middle gets the question mark without shifting the others, the
// items asked for come first, and a run dropped in the middle (the folder changed) stops
// cleanly while the next one starts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "tests/support/test_files.h"
#include "tests/support/test_support.h"
#include "tests/thumbnails/thumbnail_fixtures.h"
#include "thumbnails/engine/thumbnail_run.h"

namespace lumora::thumbs {
namespace {

std::map<std::uint64_t, TThumbnail> RunAll(std::vector<TThumbnailItem> items, const TThumbnailOptions& options,
                                           int threads) {
  TThumbnailRun run(std::move(items), options, threads);
  run.Start();
  run.Wait();
  std::map<std::uint64_t, TThumbnail> byId;
  for (TThumbnailDone& done : run.TakeResults()) byId.emplace(done.Id, std::move(done.Thumbnail));
  return byId;
}

// Pictures of different sizes and colours, item k with id 100 + k; the one at `bad`
// holds bytes no reader accepts.
struct Folder {
  test::TTempDir dir;
  std::vector<TThumbnailItem> items;
  std::vector<TColor> colours;
  Folder(int count, int bad, const char* extension = "png") {
    for (int k = 0; k < count; ++k) {
      const std::string path = dir.file("f" + std::to_string(k) + "." + extension);
      const TColor colour = TColor(((k * 37) & 255) | ((k * 91 & 255) << 8) | 0x400000);
      if (k == bad) test::WriteFileBytes(path, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
      else test::WritePicture(path, 40 + 17 * k, 30 + 11 * (k % 5), colour);
      items.push_back({std::uint64_t(100 + k), path});
      colours.push_back(colour);
    }
  }
};

TEST(ThumbnailRun, EveryTileLandsOnItsItemAndTheBadOneGetsTheQuestionMark) {
  Folder folder(12, 5);
  const auto tiles = RunAll(folder.items, {}, 2);
  ASSERT_EQ(tiles.size(), 12u);
  const auto mark = QuestionMarkTile({});
  for (int k = 0; k < 12; ++k) {
    const TThumbnail& t = tiles.at(100 + k);
    if (k == 5) {
      EXPECT_TRUE(t.Failed);
      EXPECT_FALSE(t.Error.empty());
      EXPECT_TRUE(test::SamePixels(*t.Tile, *mark));
      continue;
    }
    ASSERT_FALSE(t.Failed) << k << ": " << t.Error;
    const TColor c = folder.colours[k];
    const std::array<int, 3> expected = {int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)};
    // The picture's top-left pixel after centring (no drift: each item has its own colour).
    const int w = std::min(64, 40 + 17 * k);
    EXPECT_EQ(test::Bgr(*t.Tile, (64 - w) / 2, 0), expected) << "item " << k;
  }
}

TEST(ThumbnailRun, TwoThreadsMakeTheSameTilesAsOne) {
  // JPEG files take the reduced decode; the tiles must not depend on the thread count.
  test::TTempDir dir;
  std::vector<TThumbnailItem> items;
  for (int k = 0; k < 8; ++k) {
    TPixelGraphic picture;
    test::RandomPicture(picture, 300 + 97 * k, 200 + 61 * k, 7 + k);
    const std::string path = dir.file("r" + std::to_string(k) + ".jpg");
    picture.SaveToFile(path);
    items.push_back({std::uint64_t(k), path});
  }
  const auto one = RunAll(items, {}, 1);
  const auto two = RunAll(items, {}, 2);
  ASSERT_EQ(one.size(), items.size());
  ASSERT_EQ(two.size(), items.size());
  for (const auto& [id, t] : one) {
    ASSERT_FALSE(t.Failed) << t.Error;
    EXPECT_TRUE(test::SamePixels(*t.Tile, *two.at(id).Tile)) << "item " << id;
  }
}

TEST(ThumbnailRun, ItemsAskedForComeFirst) {
  Folder folder(40, -1);
  TThumbnailRun run(folder.items, {}, 1);
  const std::vector<std::uint64_t> wanted = {139, 120, 137};
  run.Prioritize(wanted);
  run.Start();
  run.Wait();
  const auto results = run.TakeResults();
  ASSERT_EQ(results.size(), 40u);
  for (size_t i = 0; i < wanted.size(); ++i) EXPECT_EQ(results[i].Id, wanted[i]) << i;
  EXPECT_EQ(results[3].Id, 100u);  // then the others in list order
}

TEST(ThumbnailRun, FolderChangeInTheMiddleStopsTheRunAndTheNextOneIsWhole) {
  Folder first(60, 30, "jpg"), second(9, -1);
  for (int attempt = 0; attempt < 3; ++attempt) {
    auto run = std::make_unique<TThumbnailRun>(first.items, TThumbnailOptions{}, 2);
    run->Start();
    while (run->Made() < 2 + attempt) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    run->Cancel();
    run.reset();  // what the window does when the folder changes
  }
  auto run = std::make_unique<TThumbnailRun>(first.items, TThumbnailOptions{}, 2);
  run->Start();
  run.reset();  // changed again before anything was made
  const auto tiles = RunAll(second.items, {}, 2);
  EXPECT_EQ(tiles.size(), 9u);
  for (const auto& [id, t] : tiles) EXPECT_FALSE(t.Failed) << id;
}

TEST(ThumbnailRun, CancelledRunEndsEarlyKeepingWhatItMade) {
  // Copies of one large JPEG, so the run lasts long after the first tile.
  test::TTempDir dir;
  std::vector<TThumbnailItem> items;
  test::WritePicture(dir.file("0.jpg"), 1500, 1000, 0x00336699);
  for (int k = 0; k < 300; ++k) {
    const std::string path = dir.file(std::to_string(k) + ".jpg");
    if (k) std::filesystem::copy_file(dir.file("0.jpg"), path);
    items.push_back({std::uint64_t(k), path});
  }
  TThumbnailRun run(items, {}, 2);
  run.Start();
  while (run.Made() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  run.Cancel();
  run.Wait();
  EXPECT_TRUE(run.Finished());
  const auto results = run.TakeResults();
  EXPECT_LT(int(results.size()), run.Count());
  EXPECT_EQ(int(results.size()), run.Made());
}

TEST(ThumbnailRun, PipesAndFoldersFailWithoutBlocking) {
  test::TTempDir dir;
  const std::string fifo = dir.file("pipe.jpg");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto tiles = RunAll({{1, fifo}, {2, dir.path().string()}, {3, dir.file("missing.jpg")}}, {}, 2);
  ASSERT_EQ(tiles.size(), 3u);
  for (const auto& [id, t] : tiles) EXPECT_TRUE(t.Failed) << id;
}

TEST(ThumbnailRun, EmptyListFinishesAtOnce) {
  TThumbnailRun run({}, {}, 2);
  EXPECT_FALSE(run.Finished());
  run.Start();
  run.Wait();
  EXPECT_TRUE(run.Finished());
  EXPECT_TRUE(run.TakeResults().empty());
}

}  // namespace
}  // namespace lumora::thumbs

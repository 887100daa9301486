// Printing a folder listing: recording the pages, replaying them into the preview at
// 100 %, and the whole listing to PDF, for 500 and 2,000 files. The peer, measured in the
// same run, is Qt's own document printing: the same rows as a QTextDocument table
// printed to a PDF writer.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include "printing/preview_printer.h"
#include "printing/print_commands.h"

using namespace lumora::printing;

namespace {

// Builds a listing of `rows` rows with four columns; for example, row 12 is "holiday_00012.jpg",
// size "112", "JPG" and "2024-06-13 10:12", since names are padded to five digits and the size,
// day and minute cycle by 9000, 28 and 60.
TReportList Listing(int rows) {
  TReportList list;
  list.columns = {{QStringLiteral("Name (Images)"), 160, TAlignment::taLeftJustify},
                  {QStringLiteral("Size (KB)"), 60, TAlignment::taRightJustify},
                  {QStringLiteral("Type"), 50, TAlignment::taLeftJustify},
                  {QStringLiteral("Modified"), 140, TAlignment::taLeftJustify}};
  for (int i = 0; i < rows; ++i)
    list.rows.push_back({QStringLiteral("holiday_%1.jpg").arg(i, 5, 10, QLatin1Char('0')), QString::number(100 + i % 9000),
                         QStringLiteral("JPG"), QStringLiteral("2024-06-%1 10:%2").arg(1 + i % 28).arg(i % 60)});
  return list;
}

// Each engine prints onto a fixed Letter device built with 600, the same resolution the peer's PDF
// writer is given.
std::unique_ptr<TPreviewPrinter> Engine() {
  auto p = std::make_unique<TPreviewPrinter>(std::make_shared<TFixedPrintDevice>(LetterMetrics(600)));
  ApplyMainWindowSettings(*p);
  return p;
}

// One temporary folder per process, created on first use and removed with its contents when the
// process ends.
QTemporaryDir& Dir() {
  static QTemporaryDir dir;
  return dir;
}

void BM_RecordListing(benchmark::State& state) {
  const TReportList list = Listing(int(state.range(0)));
  auto p = Engine();
  for (auto _ : state) {
    // The same engine records the listing again on each iteration; the page counter reports the
    // count from the last recording.
    BuildFolderListing(*p, QStringLiteral("/home/user/Pictures"), list);
    benchmark::DoNotOptimize(p->PageCount());
  }
  state.counters["pages"] = p->PageCount();
}
BENCHMARK(BM_RecordListing)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ReplayIntoPreviewAt100(benchmark::State& state) {
  auto p = Engine();
  // Recording happens once, outside the timed loop, so only the replay of every page is timed.
  BuildFolderListing(*p, QStringLiteral("/home/user/Pictures"), Listing(int(state.range(0))));
  // 816 x 1056 is a Letter page at 96 pixels per inch.
  QImage panel(816, 1056, QImage::Format_RGB32);
  for (auto _ : state) {
    for (int i = 0; i < p->PageCount(); ++i) {
      panel.fill(Qt::white);
      // The painter lives for one page only, so it is finished before the panel is filled white
      // for the next page.
      QPainter painter(&panel);
      p->Page(i).Play(painter, QRectF(panel.rect()));
    }
    benchmark::DoNotOptimize(panel.constBits());
  }
}
BENCHMARK(BM_ReplayIntoPreviewAt100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ListingToPdf(benchmark::State& state) {
  const TReportList list = Listing(int(state.range(0)));
  auto p = Engine();
  const QString path = Dir().filePath("listing.pdf");
  // Each iteration records the listing and writes it, so the time covers both; every iteration
  // overwrites the same file.
  for (auto _ : state) {
    BuildFolderListing(*p, QStringLiteral("/home/user/Pictures"), list);
    if (!p->SaveAsPdf(path)) state.SkipWithError("PDF not written");
  }
}
BENCHMARK(BM_ListingToPdf)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

// The peer: the rows as a QTextDocument table, laid out and printed by Qt.
void BM_PeerTextDocumentToPdf(benchmark::State& state) {
  const TReportList list = Listing(int(state.range(0)));
  for (auto _ : state) {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    // One more row than the listing has, because row 0 holds the column captions and listing row r
    // goes into table row r + 1.
    QTextTable* table = cursor.insertTable(int(list.rows.size()) + 1, int(list.columns.size()));
    for (int c = 0; c < int(list.columns.size()); ++c) table->cellAt(0, c).firstCursorPosition().insertText(list.columns[std::size_t(c)].caption);
    for (int r = 0; r < int(list.rows.size()); ++r)
      for (int c = 0; c < int(list.columns.size()); ++c)
        table->cellAt(r + 1, c).firstCursorPosition().insertText(list.rows[std::size_t(r)][c]);
    // The peer writes its PDF into a byte array in memory rather than to a file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Resolution and page size match the device of Engine, so both sides lay out the same page.
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    doc.print(&writer);
    benchmark::DoNotOptimize(bytes.size());
  }
}
BENCHMARK(BM_PeerTextDocumentToPdf)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The platform has to be set before QApplication is built, because the application picks its
  // platform plugin while it is being constructed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}

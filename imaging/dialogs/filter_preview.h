#pragma once
// The live preview of a filter dialog. One worker (TCreateSrcPGThread) reduces the
// source to the preview box once; after every burst of control changes (a 100 ms
// delay) another worker (TCreateDestPGThread) filters the reduced source with a new
// filter object and hands the result to the user-interface thread, which shows it.
//
// Workers report through queued calls on the TFilterPreview object. Its destructor
// stops both workers and waits for them, so no call arrives afterwards; a call queued
// before that is dropped with the object and frees the picture it carries.
#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/pg_filter.h"

namespace lumora {

// Makes the reduced copy of the source: the whole source stretched into a new 24-bit
// picture of the reduced size.
class TCreateSrcPGThread {
 public:
  // `done` runs on the worker's thread when the copy is ready and the worker was not
  // asked to stop.
  TCreateSrcPGThread(const TPixelGraphic* source, int boxWidth, int boxHeight, std::function<void()> done);
  ~TCreateSrcPGThread();  // stops and waits
  void Terminate() { terminated_ = true; }
  // The copy; read only after `done` ran.
  std::unique_ptr<TPixelGraphic> Result;

 private:
  void Run();
  const TPixelGraphic* source_;
  int boxWidth_, boxHeight_;
  std::function<void()> done_;
  std::atomic<bool> terminated_{false};
  std::thread thread_;
};

// Filters the reduced source into a new picture with a filter object it owns.
class TCreateDestPGThread {
 public:
  using DeliverFn = std::function<void(std::unique_ptr<TPixelGraphic>)>;
  // `deliver` runs on the worker's thread with the result unless the worker was asked
  // to stop; a stopped worker frees its result.
  TCreateDestPGThread(std::unique_ptr<TPGFilter> filter, const TPixelGraphic& source, DeliverFn deliver);
  ~TCreateDestPGThread();  // stops and waits
  void Terminate() { terminated_ = true; }

 private:
  void Run();
  std::unique_ptr<TPGFilter> filter_;
  const TPixelGraphic& source_;
  DeliverFn deliver_;
  std::atomic<bool> terminated_{false};
  std::thread thread_;
};

class TFilterPreview : public QObject {
  Q_OBJECT

 public:
  // A new filter set to the dialog's current parameters (called on the UI thread).
  using FilterFactory = std::function<std::unique_ptr<TPGFilter>()>;
  // Shows a finished preview picture (called on the UI thread; takes ownership).
  using ShowFn = std::function<void(std::unique_ptr<TPixelGraphic>)>;

  static constexpr int kDelayMs = 100;

  // `source` is not owned and must not change while the preview lives; null or an
  // empty picture gives an empty preview.
  TFilterPreview(const TPixelGraphic* source, int boxWidth, int boxHeight, FilterFactory makeFilter, ShowFn show,
                 QObject* parent = nullptr);
  ~TFilterPreview() override;

  // Starts reducing the source.
  void Start();
  // A control changed: the running filtering pass is asked to stop and the delay
  // starts again.
  void ControlChanged();

  // For tests: whether the reduced source is ready, how many filtering passes started
  // and how many results were shown.
  bool SourceReady() const { return sourceReady_; }
  const TPixelGraphic* ReducedSource() const { return sourceReady_ ? reduced_.get() : nullptr; }
  int PassesStarted() const { return passesStarted_; }
  int ResultsShown() const { return resultsShown_; }
  bool DelayRunning() const { return delay_.isActive(); }

 private:
  void SourceBuilt();  // notification 1
  void DelayElapsed();
  void Delivered(int pass, std::unique_ptr<TPixelGraphic> image);  // notification 2

  const TPixelGraphic* source_;
  int boxWidth_, boxHeight_;
  FilterFactory makeFilter_;
  ShowFn show_;
  QTimer delay_;
  std::unique_ptr<TPixelGraphic> reduced_;
  bool sourceReady_ = false;
  int passesStarted_ = 0;
  int resultsShown_ = 0;
  // Declared last: destroyed first, so they stop before the data they read goes.
  std::unique_ptr<TCreateDestPGThread> destThread_;
  std::unique_ptr<TCreateSrcPGThread> srcThread_;
};

}  // namespace lumora

#pragma once
// A scripted scan source: each frame is its parameters and the bytes it sends, handed out
// in reads of at most ChunkSize; statuses can be injected at Start, GetParameters and Read.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/scanner/scan_source.h"

namespace lumora::test {

struct TFakeFrame {
  TScanParameters Parameters;
  std::vector<std::uint8_t> Bytes;
  TScanStatus ReadFailure = TScanStatus::Good;  // returned once the bytes are sent, instead of EndOfFrame
};

class TFakeScanSource : public TScanSource {
 public:
  std::vector<TFakeFrame> Frames;
  TScanStatus StartStatus = TScanStatus::Good;
  TScanStatus ParametersStatus = TScanStatus::Good;
  int ChunkSize = 7;  // odd, so reads split rows
  int Cancels = 0;
  int Reads = 0;

  TScanStatus Start() override {
    if (StartStatus != TScanStatus::Good) return StartStatus;
    if (next_ >= Frames.size()) return TScanStatus::NoDocuments;
    current_ = &Frames[next_++];
    offset_ = 0;
    return TScanStatus::Good;
  }
  TScanStatus GetParameters(TScanParameters& parameters) override {
    if (ParametersStatus != TScanStatus::Good) return ParametersStatus;
    parameters = current_->Parameters;
    return TScanStatus::Good;
  }
  TScanStatus Read(std::uint8_t* data, int maxLength, int& length) override {
    ++Reads;
    length = 0;
    const std::size_t left = current_->Bytes.size() - offset_;
    if (left == 0) return current_->ReadFailure == TScanStatus::Good ? TScanStatus::EndOfFrame : current_->ReadFailure;
    length = int(std::min<std::size_t>({left, std::size_t(maxLength), std::size_t(ChunkSize)}));
    std::copy_n(current_->Bytes.begin() + std::ptrdiff_t(offset_), length, data);
    offset_ += std::size_t(length);
    return TScanStatus::Good;
  }
  void Cancel() override { ++Cancels; }

 private:
  TFakeFrame* current_ = nullptr;
  std::size_t next_ = 0;
  std::size_t offset_ = 0;
};

}  // namespace lumora::test

#include "imaging/core/color_matrix_shaper.h"

#include <lcms2_plugin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <vector>

namespace lumora {
namespace {

// Linear values are fixed point with 14 fraction bits, as in lcms2's own 8-bit matrix-shaper
// tables: 16384 is full intensity, a step of 1/16384 moves an sRGB level near black by a
// fifth of a level.
constexpr int kFractionBits = 14;
constexpr std::int32_t kOne = 1 << kFractionBits;

// The pipeline as one function: curves, one matrix with its offset, curves (each curve
// group the chain of the curve sets lcms2 put there, so evaluated in order).
struct TStages {
  std::vector<const cmsStage*> first, last;
  double matrix[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double offset[3] = {0, 0, 0};
};

double EvalCurves(const std::vector<const cmsStage*>& sets, int channel, double v) {
  for (const cmsStage* set : sets) {
    const auto* data = static_cast<const _cmsStageToneCurvesData*>(cmsStageData(set));
    v = cmsEvalToneCurveFloat(data->TheCurves[channel], cmsFloat32Number(v));
  }
  return v;
}

// The value within [0, 1]; a curve of a hostile profile may give anything, NaN too.
double Unit(double v) { return v > 0 ? std::min(v, 1.0) : 0.0; }

// Reads the stages when the pipeline is RGB curves, 3 x 3 matrices and RGB curves, in that
// order (any group may be missing); false for every other shape.
bool ReadStages(const cmsPipeline* lut, TStages& stages) {
  if (cmsPipelineInputChannels(lut) != 3 || cmsPipelineOutputChannels(lut) != 3) return false;
  bool seenMatrix = false;
  for (const cmsStage* s = cmsPipelineGetPtrToFirstStage(lut); s; s = cmsStageNext(s)) {
    if (cmsStageInputChannels(s) != 3 || cmsStageOutputChannels(s) != 3) return false;
    if (cmsStageType(s) == cmsSigCurveSetElemType) {
      (seenMatrix || !stages.last.empty() ? stages.last : stages.first).push_back(s);
    } else if (cmsStageType(s) == cmsSigMatrixElemType && stages.last.empty()) {
      // y = M (previous) + o: the product of the matrices and the offset carried through.
      const auto* data = static_cast<const _cmsStageMatrixData*>(cmsStageData(s));
      double m[3][3], o[3];
      for (int i = 0; i < 3; ++i) {
        o[i] = data->Offset ? data->Offset[i] : 0;
        for (int j = 0; j < 3; ++j) {
          m[i][j] = 0;
          for (int k = 0; k < 3; ++k) m[i][j] += data->Double[3 * i + k] * stages.matrix[k][j];
          o[i] += data->Double[3 * i + j] * stages.offset[j];
        }
      }
      std::copy(&m[0][0], &m[0][0] + 9, &stages.matrix[0][0]);
      std::copy(o, o + 3, stages.offset);
      seenMatrix = true;
    } else {
      return false;
    }
  }
  return true;
}

// The tables, indexed by the position of a sample in the pixel (blue first in BGR). The
// matrix is folded into the input tables: `in[p][v]` holds what a sample v at position p
// adds to each of the three results, the products of its linear value and the matrix.
struct TTables {
  alignas(16) std::int32_t in[3][256][4];
  std::int32_t offset[3];  // in the products' scale, with the rounding half of the shift
  std::uint8_t out[3][kOne + 1];
};

// Null when the numbers would not fit the fixed point (a matrix no display profile has).
std::unique_ptr<TTables> MakeTables(const TStages& stages, bool swapped) {
  const auto channel = [swapped](int position) { return swapped ? 2 - position : position; };
  auto tables = std::make_unique<TTables>();
  std::int32_t matrix[3][3], linear[3][256];
  for (int p = 0; p < 3; ++p) {
    const int c = channel(p);
    double rowSum = std::abs(stages.offset[c]);
    for (int q = 0; q < 3; ++q) {
      const double m = stages.matrix[c][channel(q)];
      rowSum += std::abs(m);
      matrix[p][q] = std::int32_t(std::lround(m * kOne));
    }
    // Three products of at most 2^14 x 2^14 x |m| each and the offset stay below 2^31.
    if (!(rowSum < 7.5)) return nullptr;
    tables->offset[p] = std::int32_t(std::lround(stages.offset[c] * double(kOne) * kOne)) + kOne / 2;
    for (int i = 0; i < 256; ++i) {
      const double v = Unit(EvalCurves(stages.first, c, i / 255.0));
      linear[p][i] = std::int32_t(std::lround(v * kOne));
    }
    for (int i = 0; i <= kOne; ++i) {
      const double v = Unit(EvalCurves(stages.last, c, double(i) / kOne));
      tables->out[p][i] = std::uint8_t(std::lround(v * 255));
    }
  }
  for (int q = 0; q < 3; ++q)
    for (int i = 0; i < 256; ++i) {
      for (int k = 0; k < 3; ++k) tables->in[q][i][k] = matrix[k][q] * linear[q][i];
      tables->in[q][i][3] = 0;
    }
  return tables;
}

void Transform(struct _cmstransform_struct* xform, const void* input, void* output, cmsUInt32Number pixels,
               cmsUInt32Number lines, const cmsStride* stride) {
  const TTables& t = *static_cast<const TTables*>(_cmsGetTransformUserData(xform));
  const std::int32_t o0 = t.offset[0], o1 = t.offset[1], o2 = t.offset[2];
  const auto level = [](std::int32_t v) { return std::clamp(v >> kFractionBits, 0, kOne); };
  for (cmsUInt32Number line = 0; line < lines; ++line) {
    const auto* s = static_cast<const std::uint8_t*>(input) + std::size_t(line) * stride->BytesPerLineIn;
    auto* d = static_cast<std::uint8_t*>(output) + std::size_t(line) * stride->BytesPerLineOut;
    for (cmsUInt32Number x = 0; x < pixels; ++x, s += 3, d += 3) {
      const std::int32_t *a = t.in[0][s[0]], *b = t.in[1][s[1]], *c = t.in[2][s[2]];
      // All three computed before any is stored: a byte store may alias the tables.
      const std::uint8_t u = t.out[0][level(a[0] + b[0] + c[0] + o0)];
      const std::uint8_t v = t.out[1][level(a[1] + b[1] + c[1] + o1)];
      const std::uint8_t w = t.out[2][level(a[2] + b[2] + c[2] + o2)];
      d[0] = u, d[1] = v, d[2] = w;
    }
  }
}

void FreeTables(cmsContext, void* tables) { delete static_cast<TTables*>(tables); }

cmsBool Factory(_cmsTransform2Fn* xform, void** userData, _cmsFreeUserDataFn* freeUserData, cmsPipeline** lut,
                cmsUInt32Number* inputFormat, cmsUInt32Number* outputFormat, cmsUInt32Number* flags) {
  const cmsUInt32Number format = *inputFormat;
  if (format != *outputFormat || (format != TYPE_RGB_8 && format != TYPE_BGR_8)) return false;
  if (*flags & (cmsFLAGS_GAMUTCHECK | cmsFLAGS_NULLTRANSFORM)) return false;
  TStages stages;
  if (!ReadStages(*lut, stages)) return false;
  std::unique_ptr<TTables> tables = MakeTables(stages, format == TYPE_BGR_8);
  if (!tables) return false;
  *xform = Transform;
  *userData = tables.release();
  *freeUserData = FreeTables;
  return true;
}

// A hostile profile can declare lookup tables of hundreds of megabytes in a few bytes;
// no real profile's table comes near this bound, so past it the profile counts as broken.
constexpr cmsUInt32Number kMaxProfileAllocation = 64u << 20;

void* BoundedMalloc(cmsContext, cmsUInt32Number size) {
  return size > kMaxProfileAllocation ? nullptr : std::malloc(size);
}
void PlainFree(cmsContext, void* block) { std::free(block); }
void* BoundedRealloc(cmsContext, void* block, cmsUInt32Number size) {
  return size > kMaxProfileAllocation ? nullptr : std::realloc(block, size);
}

}  // namespace

cmsContext MatrixShaperContext() {
  static cmsPluginMemHandler memory = {{cmsPluginMagicNumber, 2080, cmsPluginMemHandlerSig, nullptr},
                                       BoundedMalloc, PlainFree, BoundedRealloc, nullptr, nullptr, nullptr};
  static cmsPluginTransform plugin = {{cmsPluginMagicNumber, 2080, cmsPluginTransformSig, &memory.base},
                                      {.xform = Factory}};
  static const cmsContext context = cmsCreateContext(&plugin, nullptr);
  return context;
}

}  // namespace lumora

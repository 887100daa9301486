/*
 * Loads libsane at run time with dlopen, resolves its entry points into one shared TSaneLibrary,
 * and wraps it as a TScanner whose Open hands out TSaneDevice objects. Each device holds a shared
 * pointer to the library, so sane_exit and dlclose in the library's destructor run only after the
 * scanner and every open device are gone. Option values travel as text: Options reads them into
 * strings and SetOption parses strings back into SANE words or buffers.
 */
#include "platform/scanner/sane_scanner.h"

#include <dlfcn.h>
#include <sane/sane.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace lumora {

// One loaded and initialised libsane; shared by every scanner and device made from it,
// so sane_init and sane_exit run once per load.
struct TSaneLibrary {
  // The function pointers below point into this handle and stay valid only until the destructor's
  // dlclose.
  void* Handle = nullptr;
  std::string Name;
  decltype(&::sane_init) Init = nullptr;
  decltype(&::sane_exit) Exit = nullptr;
  decltype(&::sane_get_devices) GetDevices = nullptr;
  decltype(&::sane_open) OpenDevice = nullptr;
  decltype(&::sane_close) Close = nullptr;
  decltype(&::sane_get_option_descriptor) GetOptionDescriptor = nullptr;
  decltype(&::sane_control_option) ControlOption = nullptr;
  decltype(&::sane_start) Start = nullptr;
  decltype(&::sane_get_parameters) GetParameters = nullptr;
  decltype(&::sane_read) Read = nullptr;
  decltype(&::sane_cancel) Cancel = nullptr;
  // Taken by ListDevices and Open; device calls such as Read or SetOption do not take it.
  std::mutex Lock;  // libsane's device list is global state

  ~TSaneLibrary() {
    // Exit is resolved only after a successful sane_init, so a library whose init failed is closed
    // without sane_exit.
    if (Exit) Exit();
    if (Handle) dlclose(Handle);
  }
};

namespace {

template <typename F>
bool Resolve(void* handle, const char* symbol, F& target) {
  target = reinterpret_cast<F>(dlsym(handle, symbol));
  return target != nullptr;
}

std::shared_ptr<TSaneLibrary> LoadLibrary(const std::string& name, std::string& error) {
  static std::mutex mutex;
  // Only the most recent library is remembered, and only while someone holds it: the same name
  // asked for again reuses it, while a new name or an expired entry loads and initialises a fresh
  // copy.
  static std::weak_ptr<TSaneLibrary> loaded;
  std::lock_guard guard(mutex);
  if (auto existing = loaded.lock(); existing && existing->Name == name) return existing;
  auto library = std::make_shared<TSaneLibrary>();
  library->Name = name;
  // RTLD_NOW makes unresolvable symbols fail here; RTLD_LOCAL keeps libsane's symbols out of the
  // global namespace.
  library->Handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library->Handle) {
    const char* reason = dlerror();
    error = ScanStatusText(TScanStatus::NoLibrary) + " (" + (reason ? reason : name) + ")";
    // Returning drops the half-built library, whose destructor dlcloses the handle; error carries
    // the reason.
    return nullptr;
  }
  TSaneLibrary& l = *library;
  void* h = l.Handle;
  // Every function the device code calls must be present; sane_exit is optional and is resolved
  // later.
  if (!Resolve(h, "sane_init", l.Init) || !Resolve(h, "sane_get_devices", l.GetDevices) ||
      !Resolve(h, "sane_open", l.OpenDevice) || !Resolve(h, "sane_close", l.Close) ||
      !Resolve(h, "sane_get_option_descriptor", l.GetOptionDescriptor) ||
      !Resolve(h, "sane_control_option", l.ControlOption) || !Resolve(h, "sane_start", l.Start) ||
      !Resolve(h, "sane_get_parameters", l.GetParameters) || !Resolve(h, "sane_read", l.Read) ||
      !Resolve(h, "sane_cancel", l.Cancel)) {
    error = ScanStatusText(TScanStatus::NoLibrary) + " (" + name + " lacks the SANE functions)";
    return nullptr;
  }
  SANE_Int version = 0;
  if (l.Init(&version, nullptr) != SANE_STATUS_GOOD) {
    error = ScanStatusText(TScanStatus::NoLibrary) + " (sane_init failed)";
    return nullptr;
  }
  Resolve(h, "sane_exit", l.Exit);
  // Stored only after full success, so a failed load never becomes the cached library.
  loaded = library;
  return library;
}

// Maps the listed SANE status codes one to one; any other code reads as IOError.
TScanStatus FromSane(SANE_Status status) {
  switch (status) {
    case SANE_STATUS_GOOD: return TScanStatus::Good;
    case SANE_STATUS_UNSUPPORTED: return TScanStatus::Unsupported;
    case SANE_STATUS_CANCELLED: return TScanStatus::Cancelled;
    case SANE_STATUS_DEVICE_BUSY: return TScanStatus::DeviceBusy;
    case SANE_STATUS_INVAL: return TScanStatus::Invalid;
    case SANE_STATUS_EOF: return TScanStatus::EndOfFrame;
    case SANE_STATUS_JAMMED: return TScanStatus::Jammed;
    case SANE_STATUS_NO_DOCS: return TScanStatus::NoDocuments;
    case SANE_STATUS_COVER_OPEN: return TScanStatus::CoverOpen;
    case SANE_STATUS_IO_ERROR: return TScanStatus::IOError;
    case SANE_STATUS_NO_MEM: return TScanStatus::NoMemory;
    case SANE_STATUS_ACCESS_DENIED: return TScanStatus::AccessDenied;
  }
  return TScanStatus::IOError;
}

// SANE strings in device and option descriptions may be null; they become empty strings.
std::string Text(SANE_String_Const text) { return text ? text : ""; }

// Accepts only the lower-case forms shown, which include what ReadValue writes for booleans; any
// other text leaves out untouched and returns false.
bool ParseBool(const std::string& value, SANE_Bool& out) {
  if (value == "yes" || value == "true" || value == "1") return out = SANE_TRUE, true;
  if (value == "no" || value == "false" || value == "0") return out = SANE_FALSE, true;
  return false;
}

// Back ends read the device on a thread of their own that writes into a pipe, and
// sane_cancel closes the pipe before it cancels that thread: the thread's next write must
// fail with EPIPE, not raise SIGPIPE. libsane ignores the signal only where it has no
// handler; a handler of someone else's (a crash reporter, a test harness) would take it for
// a crash, and one that forks there while the back end cancels the thread asynchronously
// leaves the C library's fork lock held, so the next dlclose waits forever.
void IgnoreBrokenPipes() {
  // sigaction replaces the process-wide SIGPIPE disposition, any handler installed earlier
  // included, and it stays ignored after the scan ends.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

class TSaneDevice : public TScanDevice {
 public:
  TSaneDevice(std::shared_ptr<TSaneLibrary> library, SANE_Handle handle)
      : library_(std::move(library)), handle_(handle) {}
  // The device holds the library by shared pointer, so Close always runs before the library's
  // sane_exit and dlclose.
  ~TSaneDevice() override { library_->Close(handle_); }

  TScanStatus Start() override {
    // Runs before every scan start, so a handler installed since the last scan is replaced again
    // before the back end's reader thread can write.
    IgnoreBrokenPipes();
    return FromSane(library_->Start(handle_));
  }

  TScanStatus GetParameters(TScanParameters& parameters) override {
    SANE_Parameters p{};
    const SANE_Status status = library_->GetParameters(handle_, &p);
    if (status != SANE_STATUS_GOOD) return FromSane(status);
    // Only the five frame formats listed map to TScanFrameFormat; any other frame returns
    // Unsupported and leaves parameters unchanged.
    switch (p.format) {
      case SANE_FRAME_GRAY: parameters.Format = TScanFrameFormat::Gray; break;
      case SANE_FRAME_RGB: parameters.Format = TScanFrameFormat::RGB; break;
      case SANE_FRAME_RED: parameters.Format = TScanFrameFormat::Red; break;
      case SANE_FRAME_GREEN: parameters.Format = TScanFrameFormat::Green; break;
      case SANE_FRAME_BLUE: parameters.Format = TScanFrameFormat::Blue; break;
      default: return TScanStatus::Unsupported;
    }
    parameters.LastFrame = p.last_frame;
    parameters.BytesPerLine = p.bytes_per_line;
    parameters.PixelsPerLine = p.pixels_per_line;
    parameters.Lines = p.lines;
    parameters.Depth = p.depth;
    return TScanStatus::Good;
  }

  TScanStatus Read(std::uint8_t* data, int maxLength, int& length) override {
    SANE_Int got = 0;
    const SANE_Status status = library_->Read(handle_, data, maxLength, &got);
    // length takes the back end's count whatever the status is.
    length = got;
    return FromSane(status);
  }

  void Cancel() override { library_->Cancel(handle_); }

  std::vector<TScanOption> Options() override {
    std::vector<TScanOption> options;
    SANE_Int count = 0;
    // Option 0 holds the number of options, itself included, so the real options run from 1 to
    // count minus 1.
    if (library_->ControlOption(handle_, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) return options;
    for (SANE_Int i = 1; i < count; ++i) {
      const SANE_Option_Descriptor* d = library_->GetOptionDescriptor(handle_, i);
      // Nameless, inactive and read-only options are left out here, and Describe and ReadValue
      // drop the ones that cannot be shown or read.
      if (!d || !d->name || !SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap)) continue;
      TScanOption option;
      if (!Describe(*d, option)) continue;
      if (!ReadValue(i, *d, option.Value)) continue;
      options.push_back(std::move(option));
    }
    return options;
  }

  // Finds the option by name with a linear scan of the descriptors, then converts the text by the
  // option's type; a name that is not found gives Invalid.
  TScanStatus SetOption(const std::string& name, const std::string& value) override {
    SANE_Int count = 0;
    if (library_->ControlOption(handle_, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
      return TScanStatus::Unsupported;
    for (SANE_Int i = 1; i < count; ++i) {
      const SANE_Option_Descriptor* d = library_->GetOptionDescriptor(handle_, i);
      if (!d || Text(d->name) != name) continue;
      if (!SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap)) return TScanStatus::Invalid;
      SANE_Int info = 0;
      // The back end reads `size` bytes: only single values are set from text here.
      const bool single = d->size == SANE_Int(sizeof(SANE_Word));
      if (d->type != SANE_TYPE_STRING && !single) return TScanStatus::Unsupported;
      switch (d->type) {
        case SANE_TYPE_BOOL: {
          SANE_Bool b;
          if (!ParseBool(value, b)) return TScanStatus::Invalid;
          return FromSane(library_->ControlOption(handle_, i, SANE_ACTION_SET_VALUE, &b, &info));
        }
        case SANE_TYPE_INT:
        case SANE_TYPE_FIXED: {
          char* end = nullptr;
          const double number = std::strtod(value.c_str(), &end);
          const double bound = d->type == SANE_TYPE_INT ? 2147483647.0 : 32767.0;
          // strtod must consume the whole text and the number must lie within the bound, which
          // also rejects NaN; a fixed value is limited to about ±32767 because SANE_FIX shifts it
          // by 16 bits into a 32-bit word. An integer option given "2.7" becomes 2.
          if (end == value.c_str() || *end || !(number >= -bound && number <= bound)) return TScanStatus::Invalid;
          SANE_Word word = d->type == SANE_TYPE_INT ? SANE_Word(number) : SANE_FIX(number);
          return FromSane(library_->ControlOption(handle_, i, SANE_ACTION_SET_VALUE, &word, &info));
        }
        case SANE_TYPE_STRING: {
          // The text plus its terminating zero must fit the option's size: a 32-byte option takes
          // at most 31 characters, and the buffer passed is always size bytes, zero-padded.
          if (d->size <= 0 || value.size() >= std::size_t(d->size)) return TScanStatus::Invalid;
          std::vector<char> text(std::size_t(d->size), '\0');
          std::memcpy(text.data(), value.data(), value.size());
          return FromSane(library_->ControlOption(handle_, i, SANE_ACTION_SET_VALUE, text.data(), &info));
        }
        default: return TScanStatus::Unsupported;
      }
    }
    return TScanStatus::Invalid;
  }

 private:
  // The option's kind, unit and constraint; false for options the dialog cannot show.
  static bool Describe(const SANE_Option_Descriptor& d, TScanOption& option) {
    const bool single = d.size == SANE_Int(sizeof(SANE_Word));
    switch (d.type) {
      case SANE_TYPE_BOOL: option.Kind = TScanOption::TKind::Bool; break;
      case SANE_TYPE_INT: option.Kind = TScanOption::TKind::Integer; break;
      case SANE_TYPE_FIXED: option.Kind = TScanOption::TKind::Fixed; break;
      case SANE_TYPE_STRING: option.Kind = TScanOption::TKind::Text; break;
      default: return false;
    }
    if (d.type != SANE_TYPE_STRING && !single) return false;
    option.Name = d.name;
    option.Title = Text(d.title);
    switch (d.unit) {
      case SANE_UNIT_DPI: option.Unit = "dpi"; break;
      case SANE_UNIT_MM: option.Unit = "mm"; break;
      case SANE_UNIT_PERCENT: option.Unit = "%"; break;
      default: break;
    }
    auto number = [&](SANE_Word w) { return d.type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w); };
    // A range gives Min, Max and Step in the option's own scale, with fixed values unfixed to
    // doubles; a word list or a string list becomes text choices instead.
    if (d.constraint_type == SANE_CONSTRAINT_RANGE && d.constraint.range) {
      option.HasRange = true;
      option.Min = number(d.constraint.range->min);
      option.Max = number(d.constraint.range->max);
      option.Step = number(d.constraint.range->quant);
    } else if (d.constraint_type == SANE_CONSTRAINT_WORD_LIST && d.constraint.word_list) {
      const SANE_Word* list = d.constraint.word_list;
      // list[0] is the count of the words that follow; at most 1023 entries are taken even when
      // the count says more.
      for (SANE_Word k = 1; k <= list[0] && k < 1024; ++k) option.Choices.push_back(NumberText(number(list[k])));
    } else if (d.constraint_type == SANE_CONSTRAINT_STRING_LIST && d.constraint.string_list) {
      // The string list ends at a null entry, and at most 1024 entries are read.
      for (int k = 0; d.constraint.string_list[k] && k < 1024; ++k)
        option.Choices.push_back(d.constraint.string_list[k]);
    }
    return true;
  }

  // %g gives short forms such as 300 or 0.5, and exponent form for very large or very small
  // values.
  static std::string NumberText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
  }

  bool ReadValue(SANE_Int index, const SANE_Option_Descriptor& d, std::string& value) {
    if (d.size <= 0 || d.size > 65536) return false;
    // One extra zero byte keeps string values terminated even when the back end fills all size
    // bytes, and at least a word is allocated so that the word copy below stays inside the buffer.
    std::vector<char> buffer(std::max<std::size_t>(std::size_t(d.size) + 1, sizeof(SANE_Word)), '\0');
    if (library_->ControlOption(handle_, index, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != SANE_STATUS_GOOD)
      return false;
    SANE_Word word = 0;
    std::memcpy(&word, buffer.data(), sizeof word);
    switch (d.type) {
      case SANE_TYPE_BOOL: value = word ? "yes" : "no"; break;
      case SANE_TYPE_INT: value = NumberText(word); break;
      case SANE_TYPE_FIXED: value = NumberText(SANE_UNFIX(word)); break;
      default: value = buffer.data();
    }
    return true;
  }

  std::shared_ptr<TSaneLibrary> library_;
  SANE_Handle handle_;
};

}  // namespace

namespace {

std::string LibraryName(const std::string& libraryName) {
  if (!libraryName.empty()) return libraryName;
  const char* override = std::getenv("LUMORA_SANE_LIBRARY");
  return override && *override ? override : "libsane.so.1";
}

}  // namespace

bool SaneLibraryPresent(const std::string& libraryName) {
  // Opens a separate lazy handle only to look for sane_init; dlclose drops it again and no SANE
  // function is called.
  void* handle = dlopen(LibraryName(libraryName).c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle) return false;
  const bool present = dlsym(handle, "sane_init") != nullptr;
  dlclose(handle);
  return present;
}

TSaneScanner::TSaneScanner(const std::string& libraryName) {
  // On failure library_ stays null, Available() returns false and loadError_ holds the reason from
  // LoadLibrary.
  library_ = LoadLibrary(LibraryName(libraryName), loadError_);
}

TSaneScanner::~TSaneScanner() = default;

TScanStatus TSaneScanner::ListDevices(std::vector<TScanDeviceInfo>& devices) {
  devices.clear();
  if (!library_) return TScanStatus::NoLibrary;
  // The device array from sane_get_devices belongs to libsane and may change on its next call, so
  // its strings are copied into devices while the lock is held.
  std::lock_guard guard(library_->Lock);
  const SANE_Device** list = nullptr;
  // SANE_FALSE asks for network devices as well as local ones.
  const SANE_Status status = library_->GetDevices(&list, SANE_FALSE);
  if (status != SANE_STATUS_GOOD) return FromSane(status);
  for (int i = 0; list && list[i]; ++i)
    devices.push_back({Text(list[i]->name), Text(list[i]->vendor), Text(list[i]->model), Text(list[i]->type)});
  return TScanStatus::Good;
}

std::unique_ptr<TScanDevice> TSaneScanner::Open(const std::string& name, TScanStatus& status) {
  if (!library_) {
    status = TScanStatus::NoLibrary;
    return nullptr;
  }
  SANE_Handle handle = nullptr;
  std::lock_guard guard(library_->Lock);
  status = FromSane(library_->OpenDevice(name.c_str(), &handle));
  if (status != TScanStatus::Good) return nullptr;
  // The device gets its own reference to the library, so it stays usable after this scanner is
  // destroyed.
  return std::make_unique<TSaneDevice>(library_, handle);
}

}  // namespace lumora

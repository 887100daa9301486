/*
 * Builds and runs a filter's dialog from the filter's parameter table. TFilterDialog turns the
 * table into data: up to three slider rows, a check box, a radio pair and fixed values. It keeps
 * its own filter configured from that data. Execute saves that state, builds a TFilterWindow from
 * it, runs the window modally, and restores the state on any ending but OK. The window lays out
 * its controls from a shape scaled to its font, and every control change calls ControlChanged,
 * which reads the controls back into the data and reconfigures the filter. TPreviewFilterDialog
 * adds a viewer and a TFilterPreview that builds configured filters and hands the viewer their
 * images.
 */
#include "imaging/dialogs/filter_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>
#include <cmath>

#include "imaging/core/messages.h"
#include "imaging/dialogs/filter_dialog_layout.h"
#include "imaging/dialogs/filter_preview.h"
#include "imaging/widgets/pg_image.h"

namespace lumora {
namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }
QRect Rect(const TDialogRect& r) { return QRect(r.Left, r.Top, r.Width, r.Height); }

// A slider that marks its neutral position with a small wedge above the groove.
class TMarkSlider : public QSlider {
 public:
  // mark is a slider position in the range set later by setRange, drawn as the wedge.
  TMarkSlider(int mark, QWidget* parent) : QSlider(Qt::Horizontal, parent), mark_(mark) {}

 protected:
  void paintEvent(QPaintEvent* e) override {
    // The base slider is painted first, so the wedge lies on top of it.
    QSlider::paintEvent(e);
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    // The handle's centre can travel over the groove minus one handle width.
    const int span = groove.width() - handle.width();
    // Example: a groove from x 0 that is 200 wide with a 10-wide handle gives a span of 190. With
    // the range -100..100, a mark of 0 maps to 95, so x = 0 + 5 + 95 = 100.
    const int x = groove.left() + handle.width() / 2 +
                  QStyle::sliderPositionFromValue(minimum(), maximum(), mark_, span, opt.upsideDown);
    QPainter p(this);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::Highlight));
    // A downward triangle 6 pixels wide and 4 high at the widget's top edge.
    const QPoint wedge[3] = {{x - 3, 0}, {x + 3, 0}, {x, 4}};
    p.drawPolygon(wedge, 3);
  }

 private:
  int mark_;
};

// The layout's numbers suit a font whose lines are kDialogTextHeight pixels high; a
// taller font scales the whole window.
double FontScale(const QFont& font) {
  // The factor is never below 1 and is rounded up to hundredths, so 1.234 becomes 1.24.
  const double scale = std::max(1.0, double(QFontMetrics(font).height()) / kDialogTextHeight);
  // Rounding up keeps every scaled box at least as large as its text.
  return std::ceil(scale * 100) / 100;
}

// The width, in unscaled pixels, the value labels need for their widest texts (the
// texts of the slider ends) at `scale`: the value column widens to hold them.
int ValueColumnWidth(const TFilterDialog& dialog, const QFont& font, double scale) {
  // Example: a 50-pixel text at scale 1.25 needs ceil((50 + 2) / 1.25) = 42 unscaled pixels.
  const QFontMetrics metrics(font);
  const auto params = dialog.Info().params;
  int width = 0;
  for (const TFilterSlider& s : dialog.Sliders) {
    if (!s.Visible) continue;
    width = std::max(width, s.ValueWidth);
    // Only the two end texts are measured, on the assumption that they are the widest a slider
    // shows.
    for (int position : {s.Min, s.Max}) {
      const int text = metrics.horizontalAdvance(Text(SliderText(params[s.Param], position))) + 2;
      width = std::max(width, int(std::ceil(text / scale)));
    }
  }
  return width;
}

// The caption column, in unscaled pixels: the table's width, widened where a caption (or
// the radio group's caption, which sits in the column) needs more at this font and scale.
int CaptionColumnWidth(const TFilterDialog& dialog, const QFont& font, double scale) {
  int width = 0;
  auto fit = [&](const std::string& text) {
    // A throwaway label measures a caption by the width a QLabel with this font asks for.
    QLabel probe(Text(text));
    probe.setFont(font);
    // One pixel spare: scaled edges are rounded.
    width = std::max(width, int(std::ceil((probe.sizeHint().width() + 1) / scale)));
  };
  for (const TFilterSlider& s : dialog.Sliders) {
    if (!s.Visible) continue;
    width = std::max(width, s.LabelWidth);
    fit(s.Caption);
  }
  // The group caption counts only when a caption exists, matching the layout's GroupCaption flag.
  if (dialog.Radios.Visible && !dialog.Radios.Caption.empty()) fit(dialog.Radios.Caption);
  return width;
}

QLabel* AddLabel(QWidget* parent, const std::string& text, const TDialogRect& r, Qt::Alignment align,
                 const char* name) {
  auto* label = new QLabel(Text(text), parent);
  label->setObjectName(name);
  label->setGeometry(Rect(r));
  label->setAlignment(align | Qt::AlignVCenter);
  return label;
}

}  // namespace

// ---- TFilterDialog ----

TFilterDialog::TFilterDialog(const TFilterEntry& entry, QObject* owner) : QObject(owner), entry_(entry) {
  const auto params = Info().params;
  // One entry per table parameter, indexed like the table; only Fixed parameters put a non-zero
  // value here.
  fixed_.assign(params.size(), 0.0);
  int row = 0;
  for (size_t i = 0; i < params.size(); ++i) {
    const TFilterParam& p = params[i];
    switch (p.control) {
      case TParamControl::Slider: {
        // Slider parameters after the third get no row; Values then gives them their default.
        if (row >= 3) break;
        TFilterSlider& s = Sliders[row++];
        s.Visible = true;
        s.Min = SliderMin(p);
        s.Max = SliderMax(p);
        s.Frequency = p.step;
        // The mark and the start position are both the default, so every slider opens at its
        // neutral point.
        s.Mark = s.Position = SliderPosition(p, p.defaultValue);
        s.LabelWidth = p.labelWidth;
        s.ValueWidth = kSliderValueWidth;
        s.Param = int(i);
        break;
      }
      case TParamControl::CheckBox:
        // The check box shows the last CheckBox parameter in the table, because a later one
        // overwrites an earlier one; the same holds for the radio pair.
        CheckBox = {true, p.defaultValue != 0, {}, int(i)};
        break;
      case TParamControl::RadioPair:
        Radios.Visible = true;
        // A non-zero default selects the second button, matching Values, which reports 1 for it.
        Radios.SecondChecked = p.defaultValue != 0;
        Radios.FirstChecked = !Radios.SecondChecked;
        Radios.Param = int(i);
        break;
      case TParamControl::Fixed:
        fixed_[i] = p.defaultValue;
        break;
    }
  }
  // Virtual calls here reach this class's versions, which follow the table; the
  // descendants of this library do not replace them.
  SetTexts();
  // The own filter exists and is configured from the defaults before any execution, so Filter is
  // usable at once.
  filter_ = CreateFilter();
  SetFilterParams(*filter_);
  // The defaults become the first saved state.
  saved_ = Capture();
}

TFilterDialog::~TFilterDialog() = default;

void TFilterDialog::SetTexts() {
  const auto params = Info().params;
  // Execute calls this again, so the texts are reread through PGMessage on each showing.
  Title = PGMessage(Info().title);
  for (TFilterSlider& s : Sliders) {
    if (!s.Visible) continue;
    const TFilterParam& p = params[s.Param];
    s.Caption = PGMessage(p.caption);
    const TSliderLabels labels = SliderLabels(p);
    s.MinText = labels.min;
    s.MidText = labels.mid;
    s.MaxText = labels.max;
  }
  if (CheckBox.Visible) CheckBox.Text = PGMessage(params[CheckBox.Param].caption);
  if (Radios.Visible) {
    const TFilterParam& p = params[Radios.Param];
    Radios.FirstText = PGMessage(p.choiceCaptions[0]);
    Radios.SecondText = PGMessage(p.choiceCaptions[1]);
    // A null caption leaves the group without a caption label.
    Radios.Caption = p.caption ? PGMessage(p.caption) : std::string();
  }
}

std::unique_ptr<TPGFilter> TFilterDialog::CreateFilter() { return entry_.create(); }

void TFilterDialog::SetFilterParams(TPGFilter& filter) {
  const std::vector<double> values = Values();
  entry_.configure(filter, values);
}

std::unique_ptr<TPGFilter> TFilterDialog::NewConfiguredFilter() {
  // A separate filter each time, so a preview can run while filter_ stays with the dialog.
  std::unique_ptr<TPGFilter> filter = CreateFilter();
  SetFilterParams(*filter);
  return filter;
}

std::string TFilterDialog::GetValueText(int row) const {
  const TFilterSlider& s = Sliders[row];
  return SliderText(Info().params[s.Param], s.Position);
}

TFilterDialog::TState TFilterDialog::Capture() const {
  TState state;
  // All three rows are captured, hidden ones included, so Apply restores them as they were.
  for (int k = 0; k < 3; ++k) state.positions[k] = Sliders[k].Position;
  state.checked = CheckBox.Checked;
  state.second = Radios.SecondChecked;
  state.fixed = fixed_;
  return state;
}

void TFilterDialog::Apply(const TState& state) {
  for (int k = 0; k < 3; ++k) Sliders[k].Position = state.positions[k];
  CheckBox.Checked = state.checked;
  Radios.SecondChecked = state.second;
  Radios.FirstChecked = !state.second;
  fixed_ = state.fixed;
}

void TFilterDialog::SaveState() { saved_ = Capture(); }
void TFilterDialog::RestoreState() { Apply(saved_); }

int TFilterDialog::SliderRowOf(int param) const {
  for (int k = 0; k < 3; ++k)
    if (Sliders[k].Visible && Sliders[k].Param == param) return k;
  // -1 when no visible row shows this parameter.
  return -1;
}

std::vector<double> TFilterDialog::Values() const {
  const auto params = Info().params;
  std::vector<double> values(params.size());
  for (size_t i = 0; i < params.size(); ++i) {
    const TFilterParam& p = params[i];
    switch (p.control) {
      case TParamControl::Slider: {
        const int row = SliderRowOf(int(i));
        // An unshown slider parameter reports its default.
        values[i] = row >= 0 ? SliderValue(p, Sliders[row].Position) : p.defaultValue;
        break;
      }
      case TParamControl::CheckBox: values[i] = CheckBox.Checked ? 1 : 0; break;
      case TParamControl::RadioPair: values[i] = Radios.SecondChecked ? 1 : 0; break;
      case TParamControl::Fixed: values[i] = fixed_[i]; break;
    }
  }
  return values;
}

double TFilterDialog::Value(std::string_view name) const {
  const auto params = Info().params;
  const std::vector<double> values = Values();
  for (size_t i = 0; i < params.size(); ++i)
    if (params[i].name == name) return values[i];
  // An unknown name yields 0.
  return 0;
}

void TFilterDialog::SetValue(std::string_view name, double value) {
  const auto params = Info().params;
  for (size_t i = 0; i < params.size(); ++i) {
    const TFilterParam& p = params[i];
    if (p.name != name) continue;
    // The state before and after is compared, so the filter is reconfigured only when the value
    // really changed something.
    const TState before = Capture();
    switch (p.control) {
      case TParamControl::Slider: {
        const int row = SliderRowOf(int(i));
        if (row >= 0) Sliders[row].Position = SliderPosition(p, value);
        break;
      }
      case TParamControl::CheckBox: CheckBox.Checked = ClampParam(p, value) != 0; break;
      case TParamControl::RadioPair:
        Radios.SecondChecked = ClampParam(p, value) != 0;
        Radios.FirstChecked = !Radios.SecondChecked;
        break;
      case TParamControl::Fixed: fixed_[i] = ClampParam(p, value); break;
    }
    const TState after = Capture();
    if (after.positions != before.positions || after.checked != before.checked || after.second != before.second ||
        after.fixed != before.fixed)
      SetFilterParams(*filter_);
    // Only the first parameter with this name is set; an unknown name changes nothing.
    return;
  }
}

bool TFilterDialog::Execute(QWidget* parentWindow) {
  // The state is saved before the window can change it, so a cancel can return to it.
  SaveState();
  // The texts are reread so the window built below shows current captions.
  SetTexts();
  QWidget* parent = parentWindow ? parentWindow : qobject_cast<QWidget*>(this->parent());
  bool ok = false;
  {
    TFilterWindow window(*this, parent);
    // window_ lets ControlChanged and Window reach the window only while exec runs, and it is
    // cleared before the window is destroyed.
    window_ = &window;
    StartPreview(window);
    if (OnShow) OnShow(window);
    ok = window.exec() == QDialog::Accepted;
    window_ = nullptr;
  }  // the window and its preview workers go here
  if (!ok) {
    RestoreState();
    // Controls may have reconfigured the filter during exec; after restoring the data, the filter
    // follows it again.
    SetFilterParams(*filter_);
  }
  return ok;
}

void TFilterDialog::ControlChanged() {
  // Without a window there are no controls to read.
  if (!window_) return;
  for (int k = 0; k < 3; ++k) {
    if (!Sliders[k].Visible) continue;
    // Every visible row is read and its value label refreshed, not only the row that moved.
    Sliders[k].Position = window_->Slider(k)->value();
    window_->ValueLabel(k)->setText(Text(GetValueText(k)));
  }
  if (CheckBox.Visible) CheckBox.Checked = window_->CheckBox()->isChecked();
  if (Radios.Visible) {
    Radios.FirstChecked = window_->Radio(0)->isChecked();
    Radios.SecondChecked = window_->Radio(1)->isChecked();
  }
  // The whole filter is reconfigured from Values on every change.
  SetFilterParams(*filter_);
}

// ---- TPreviewFilterDialog ----

bool TPreviewFilterDialog::Execute(const TPixelGraphic& source, QWidget* parentWindow) {
  // source_ is set only for this execution; StartPreview reads it while the window is built.
  source_ = &source;
  const bool ok = TFilterDialog::Execute(parentWindow);
  source_ = nullptr;
  return ok;
}

void TPreviewFilterDialog::StartPreview(TFilterWindow& window) {
  TPGImage* viewer = window.AddPreviewViewer();
  viewer->SetPalette8BitSys24BitGraphic(Palette8BitSys24BitGraphic);
  viewer->SetPalette8BitSys8BitGraphic(Palette8BitSys8BitGraphic);
  viewer->SetProgressClockVisible(ProgressClockVisible);
  const QPalette& colors = window.palette();
  viewer->SetProgressClockBkColor(ProgressClockBkColor.isValid() ? ProgressClockBkColor : colors.color(QPalette::Button));
  viewer->SetProgressClockLineColor(ProgressClockLineColor.isValid() ? ProgressClockLineColor
                                                                     : colors.color(QPalette::Dark));
  // The viewer's client area: the box inside its frame.
  const int border = 2 * viewer->BorderWidth();
  // The preview gets the source, the viewer's client size, a factory that makes a filter from the
  // current parameters, and a sink that hands each finished image to the viewer. It is parented to
  // the window, whose destructor deletes it.
  auto* preview = new TFilterPreview(
      source_, viewer->width() - border, viewer->height() - border, [this] { return NewConfiguredFilter(); },
      [viewer](std::unique_ptr<TPixelGraphic> image) { viewer->TakePixelGraphic(std::move(image)); }, &window);
  window.SetPreview(preview);
  preview->Start();
}

void TPreviewFilterDialog::ControlChanged() {
  TFilterDialog::ControlChanged();
  // After the data and filter are updated, the preview is told to recompute.
  if (Window() && Window()->Preview()) Window()->Preview()->ControlChanged();
}

// ---- TFilterWindow ----

TFilterWindow::TFilterWindow(TFilterDialog& dialog, QWidget* parent) : QDialog(parent), dialog_(dialog) {
  setWindowTitle(Text(dialog.Title));
  QFont small = font();
  // The layout is scaled for this 8-point font, since FontScale below measures it.
  small.setPointSize(8);
  setFont(small);

  scale_ = FontScale(font());
  const int valueWidth = ValueColumnWidth(dialog, font(), scale_);
  const int captionWidth = CaptionColumnWidth(dialog, font(), scale_);
  TFilterDialogShape shape;
  for (int k = 0; k < 3; ++k) {
    const TFilterSlider& s = dialog.Sliders[k];
    // Visible rows share one caption width so that their sliders line up; hidden rows keep their
    // own width.
    shape.Rows[k] = {s.Visible, s.Visible ? captionWidth : s.LabelWidth, valueWidth};
  }
  shape.CheckBox = dialog.CheckBox.Visible;
  shape.Radios = dialog.Radios.Visible;
  shape.GroupCaption = dialog.Radios.Visible && !dialog.Radios.Caption.empty();
  shape.Preview = dialog.HasPreview();
  // The layout is computed in unscaled pixels and then multiplied by the font scale.
  const TFilterDialogLayout layout = ScaleLayout(LayoutFilterDialog(shape), scale_);
  setFixedSize(layout.ClientWidth, layout.ClientHeight);

  auto changed = [this] { dialog_.ControlChanged(); };
  static const char* const kRowNames[3][6] = {
      {"slider1", "caption1", "value1", "min1", "mid1", "max1"},
      {"slider2", "caption2", "value2", "min2", "mid2", "max2"},
      {"slider3", "caption3", "value3", "min3", "mid3", "max3"},
  };
  for (int k = 0; k < 3; ++k) {
    const TFilterSlider& s = dialog.Sliders[k];
    if (!s.Visible) continue;
    const TSliderRowLayout& r = layout.Rows[k];
    const auto& names = kRowNames[k];
    TRow& row = rows_[k];
    row.slider = new TMarkSlider(s.Mark, this);
    row.slider->setObjectName(names[0]);
    row.slider->setGeometry(Rect(r.Slider));
    row.slider->setRange(s.Min, s.Max);
    row.slider->setTickInterval(s.Frequency);
    row.slider->setTickPosition(QSlider::TicksBelow);
    row.slider->setPageStep(s.Frequency);
    // The value is set before the connect below, so building the window does not call
    // ControlChanged.
    row.slider->setValue(s.Position);
    row.caption = AddLabel(this, s.Caption, r.Caption, Qt::AlignLeft, names[1]);
    row.value = AddLabel(this, dialog.GetValueText(k), r.Value, Qt::AlignRight, names[2]);
    row.ends = {AddLabel(this, s.MinText, r.MinText, Qt::AlignLeft, names[3]),
                AddLabel(this, s.MidText, r.MidText, Qt::AlignHCenter, names[4]),
                AddLabel(this, s.MaxText, r.MaxText, Qt::AlignRight, names[5])};
    connect(row.slider, &QSlider::valueChanged, this, changed);
  }
  if (dialog.CheckBox.Visible) {
    checkBox_ = new QCheckBox(Text(dialog.CheckBox.Text), this);
    checkBox_->setObjectName("checkBox");
    checkBox_->setGeometry(Rect(layout.CheckBox));
    checkBox_->setChecked(dialog.CheckBox.Checked);
    connect(checkBox_, &QCheckBox::toggled, this, changed);
  }
  if (dialog.Radios.Visible) {
    radios_[0] = new QRadioButton(Text(dialog.Radios.FirstText), this);
    radios_[1] = new QRadioButton(Text(dialog.Radios.SecondText), this);
    radios_[0]->setObjectName("radio1");
    radios_[1]->setObjectName("radio2");
    radios_[0]->setGeometry(Rect(layout.Radio1));
    radios_[1]->setGeometry(Rect(layout.Radio2));
    (dialog.Radios.SecondChecked ? radios_[1] : radios_[0])->setChecked(true);
    // Both buttons report a switch; only the one turned on reads the controls.
    for (QRadioButton* radio : radios_)
      connect(radio, &QRadioButton::toggled, this, [this](bool on) {
        if (on) dialog_.ControlChanged();
      });
    if (shape.GroupCaption)
      groupCaption_ = AddLabel(this, dialog.Radios.Caption, layout.GroupCaption, Qt::AlignLeft, "groupCaption");
  }
  auto* separator = new QFrame(this);
  separator->setObjectName("separator");
  separator->setFrameShape(QFrame::HLine);
  separator->setFrameShadow(QFrame::Sunken);
  separator->setGeometry(Rect(layout.Separator));

  auto* ok = new QPushButton(Text(PGMessage(msgOK)), this);
  ok->setObjectName("ok");
  ok->setGeometry(Rect(layout.OK));
  // As the default button, OK is the one that Return presses.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* cancel = new QPushButton(Text(PGMessage(msgCancel)), this);
  cancel->setObjectName("cancel");
  cancel->setGeometry(Rect(layout.Cancel));
  // Cancel never becomes the default, even when it has focus.
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);  // Escape rejects too
  ok_ = ok;
  cancel_ = cancel;
  // Kept for AddPreviewViewer, which StartPreview calls after construction.
  previewRect_ = Rect(layout.Preview);

  // Centred on the screen.
  if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

TFilterWindow::~TFilterWindow() {
  // The preview's workers stop before the viewer they feed goes.
  delete preview_;
  preview_ = nullptr;
}

TPGImage* TFilterWindow::AddPreviewViewer() {
  viewer_ = new TPGImage(this);
  viewer_->setObjectName("preview");
  // The image is drawn centred in the viewer.
  viewer_->SetCenter(true);
  // The viewer takes the preview box that the scaled layout reserved.
  viewer_->SetBounds(previewRect_.x(), previewRect_.y(), previewRect_.width(), previewRect_.height());
  return viewer_;
}

}  // namespace lumora

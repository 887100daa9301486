#pragma once
// TFilterDialog: a filter's dialog, described as data (three slider rows, a check box,
// a pair of radio buttons) made from the filter's parameter table. Execute builds the
// window from that description, lets the user change it and keeps the result in the
// dialog's own filter (`Filter`); a cancelled execution restores the values it started
// with. TPreviewFilterDialog adds the live preview of a source picture.
//
// The dialog object lives as long as its owner (a QObject parent, usually the window
// that opens it); the window exists only while Execute runs.
#include <QColor>
#include <QDialog>
#include <QObject>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/core/pixel_graphic.h"
#include "imaging/processing/filter_registry.h"

class QLabel;
class QSlider;
class QCheckBox;
class QRadioButton;

namespace lumora {

class TFilterPreview;
class TPGImage;

struct TFilterSlider {
  bool Visible = false;
  int Min = 0, Max = 0;
  int Frequency = 1;  // tick spacing
  int Mark = 0;       // the neutral position
  int LabelWidth = 0;
  std::string Caption, MinText, MidText, MaxText;
  int ValueWidth = kSliderValueWidth;
  int Position = 0;
  int Param = -1;  // index in the filter's table
};

struct TFilterCheckBox {
  bool Visible = false;
  bool Checked = false;
  std::string Text;
  int Param = -1;
};

struct TFilterRadioButtons {
  bool Visible = false;
  bool FirstChecked = true, SecondChecked = false;
  std::string FirstText, SecondText;
  std::string Caption;  // of the group; empty for none
  int Param = -1;
};

class TFilterWindow;

class TFilterDialog : public QObject {
  Q_OBJECT

 public:
  // `entry` names the filter; `owner` keeps the dialog (may be null).
  explicit TFilterDialog(const TFilterEntry& entry, QObject* owner = nullptr);
  ~TFilterDialog() override;

  // Shows the window modally over `parentWindow` (the owner when that is a widget);
  // true when it was closed with OK.
  bool Execute(QWidget* parentWindow = nullptr);

  // The dialog's own filter, set to the parameters of the last execution.
  TPGFilter& Filter() { return *filter_; }
  const TFilterEntry& Entry() const { return entry_; }
  const TFilterInfo& Info() const { return *entry_.info; }
  bool HasPreview() const { return Info().preview; }

  std::string Title;
  std::array<TFilterSlider, 3> Sliders;
  TFilterCheckBox CheckBox;
  TFilterRadioButtons Radios;

  // The parameters in table order, as the filter takes them.
  std::vector<double> Values() const;
  // The named parameter (a slider's value, 0 or 1 for a check box or radio pair, or a
  // value the program fixes); setting clamps to the parameter's range (degrees wrap)
  // and refreshes the own filter.
  double Value(std::string_view name) const;
  void SetValue(std::string_view name, double value);

  // While Execute runs: the window (for tests and screenshots), else null.
  TFilterWindow* Window() const { return window_; }
  // Called with the window just before it is shown (tests drive it from here).
  std::function<void(TFilterWindow&)> OnShow;

  // A new filter of the dialog's kind set to the current parameters.
  std::unique_ptr<TPGFilter> NewConfiguredFilter();

 protected:
  virtual void SetTexts();
  virtual std::unique_ptr<TPGFilter> CreateFilter();
  virtual void SetFilterParams(TPGFilter& filter);
  virtual std::string GetValueText(int row) const;
  virtual void SaveState();
  virtual void RestoreState();
  // A preview dialog starts its preview in the built window.
  virtual void StartPreview(TFilterWindow&) {}
  // The window's controls changed: read them, refresh the filter (and the preview).
  virtual void ControlChanged();

  friend class TFilterWindow;

 private:
  struct TState {
    std::array<int, 3> positions{};
    bool checked = false, second = false;
    std::vector<double> fixed;
  };
  TState Capture() const;
  void Apply(const TState& state);
  int SliderRowOf(int param) const;

  const TFilterEntry& entry_;
  std::unique_ptr<TPGFilter> filter_;
  std::vector<double> fixed_;  // values of the parameters the dialog does not show
  TState saved_;
  TFilterWindow* window_ = nullptr;
};

class TPreviewFilterDialog : public TFilterDialog {
  Q_OBJECT

 public:
  using TFilterDialog::TFilterDialog;
  // Shows the window with a preview of `source` (not owned; must stay unchanged while
  // the window is open).
  bool Execute(const TPixelGraphic& source, QWidget* parentWindow = nullptr);
  using TFilterDialog::Execute;

  // Handed to the preview viewer unchanged.
  TPaletteIdent Palette8BitSys24BitGraphic = pOptimized252Sys16;
  TPaletteIdent Palette8BitSys8BitGraphic = pOptimized252Sys16;
  bool ProgressClockVisible = false;
  // Invalid colours stand for the system's button face and button shadow.
  QColor ProgressClockBkColor, ProgressClockLineColor;

 protected:
  void StartPreview(TFilterWindow& window) override;
  void ControlChanged() override;

 private:
  const TPixelGraphic* source_ = nullptr;
};

// The window a dialog builds for one execution.
class TFilterWindow : public QDialog {
  Q_OBJECT

 public:
  TFilterWindow(TFilterDialog& dialog, QWidget* parent);
  ~TFilterWindow() override;

  QSlider* Slider(int row) const { return rows_[row].slider; }
  QLabel* ValueLabel(int row) const { return rows_[row].value; }
  QLabel* Caption(int row) const { return rows_[row].caption; }
  std::array<QLabel*, 3> EndTexts(int row) const { return rows_[row].ends; }
  QCheckBox* CheckBox() const { return checkBox_; }
  QRadioButton* Radio(int k) const { return radios_[k]; }
  QLabel* GroupCaption() const { return groupCaption_; }
  TPGImage* PreviewViewer() const { return viewer_; }
  TFilterPreview* Preview() const { return preview_; }
  // The OK and Cancel buttons.
  QWidget* OKButton() const { return ok_; }
  QWidget* CancelButton() const { return cancel_; }
  // The factor the layout's numbers were multiplied by for this window's font (1 or
  // more); the value column may also be wider than its rows ask, to hold its texts.
  double LayoutScale() const { return scale_; }

  // Used by the preview dialog.
  TPGImage* AddPreviewViewer();
  void SetPreview(TFilterPreview* preview) { preview_ = preview; }

 private:
  friend class TFilterDialog;
  struct TRow {
    QSlider* slider = nullptr;
    QLabel* caption = nullptr;
    QLabel* value = nullptr;
    std::array<QLabel*, 3> ends{};
  };
  TFilterDialog& dialog_;
  std::array<TRow, 3> rows_;
  QCheckBox* checkBox_ = nullptr;
  std::array<QRadioButton*, 2> radios_{};
  QLabel* groupCaption_ = nullptr;
  QWidget* ok_ = nullptr;
  QWidget* cancel_ = nullptr;
  TPGImage* viewer_ = nullptr;
  TFilterPreview* preview_ = nullptr;
  QRect previewRect_;
  double scale_ = 1;
};

}  // namespace lumora

/*
 * Builds one slider row from a filter parameter. The slider's range, tick spacing and start
 * position come from the parameter's mapping functions, and the caption, end texts and value label
 * are created as children of the same parent widget. A lambda keeps the value label in step with
 * the slider, and Value and SetValue convert between slider positions and parameter values.
 */
#include "imaging/dialogs/param_slider.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>

namespace lumora {
namespace {

// Passing the size means a string_view that does not end in a null is read correctly.
QString Text(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace

// param_ is a reference, so the parameter passed in has to outlive the row.
TParamSlider::TParamSlider(const TFilterParam& param, QWidget* parent) : QObject(parent), param_(param) {
  slider_ = new QSlider(Qt::Horizontal, parent);
  slider_->setRange(SliderMin(param), SliderMax(param));
  slider_->setSingleStep(1);
  if (param.step > 0) slider_->setTickInterval(param.step);
  slider_->setValue(SliderPosition(param, param.defaultValue));
  const TSliderLabels ends = SliderLabels(param);
  caption_ = new QLabel(Text(param.label), parent);
  minText_ = new QLabel(QString::fromStdString(ends.min), parent);
  maxText_ = new QLabel(QString::fromStdString(ends.max), parent);
  value_ = new QLabel(QString::fromStdString(SliderText(param, slider_->value())), parent);
  connect(slider_, &QSlider::valueChanged, value_,
          [this](int position) { value_->setText(QString::fromStdString(SliderText(param_, position))); });
}

void TParamSlider::PlaceSlider(QGridLayout* grid, int row) {
  slider_->setTickPosition(QSlider::TicksBelow);
  grid->addWidget(slider_, row, 0, 1, 3);
  grid->addWidget(minText_, row + 1, 0);
  grid->addWidget(maxText_, row + 1, 2, Qt::AlignRight);
}

double TParamSlider::Value() const { return SliderValue(param_, slider_->value()); }

void TParamSlider::SetValue(double value) { slider_->setValue(SliderPosition(param_, value)); }

}  // namespace lumora

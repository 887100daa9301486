#pragma once
// A slider row of an effect dialog made from one parameter of the effect's table: the
// slider over the table's dialog range with its tick spacing and default, the caption, the
// texts under its ends and a value label that follows it. The dialog lays the parts out.
#include <QObject>

#include "imaging/processing/filter_params.h"

class QGridLayout;
class QLabel;
class QSlider;
class QWidget;

namespace lumora {

class TParamSlider : public QObject {
  Q_OBJECT
 public:
  TParamSlider(const TFilterParam& param, QWidget* parent);

  QSlider* Slider() const { return slider_; }
  QLabel* Caption() const { return caption_; }
  QLabel* MinText() const { return minText_; }
  QLabel* MaxText() const { return maxText_; }
  QLabel* ValueText() const { return value_; }

  // Puts the slider (ticks below) across three columns of `row` and the end texts under
  // its ends on the next row.
  void PlaceSlider(QGridLayout* grid, int row);

  // The value of the slider's position, and the position of a value (clamped).
  double Value() const;
  void SetValue(double value);

 private:
  const TFilterParam& param_;
  QSlider* slider_;
  QLabel* caption_;
  QLabel* minText_;
  QLabel* maxText_;
  QLabel* value_;
};

}  // namespace lumora

/*
 * Paints a row of fixed-width panels itself and places their children by hand. PanelRect lays the
 * panels left to right from x=0 with a 2-pixel gap, and every other step derives from it:
 * painting, text and tool-tip areas, and the geometry of panel widgets and the gauge.
 * PlaceChildren recomputes that geometry on resize and whenever a widget or the gauge changes. A
 * panel showing the gauge draws no text and gives no tool tip.
 */
#include "ui/status_bar.h"

#include <QHelpEvent>
#include <QPainter>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

namespace lumora::ui {
namespace {
constexpr int kPanelGap = 2;
}

TStatusBar::TStatusBar(QVector<TPanelSpec> panels, QWidget* parent) : QStatusBar(parent) {
  for (const TPanelSpec& spec : panels) panels_.push_back({spec, {}, nullptr});
  setSizeGripEnabled(true);
  setMinimumHeight(fontMetrics().height() + 8);
}

void TStatusBar::SetPanelText(int index, const QString& text) {
  // An unchanged text causes no repaint; a changed one repaints only that panel.
  if (index < 0 || index >= PanelCount() || panels_[index].text == text) return;
  panels_[index].text = text;
  update(PanelRect(index));
}

QString TStatusBar::PanelText(int index) const {
  return (index >= 0 && index < PanelCount()) ? panels_[index].text : QString();
}

int TStatusBar::PanelWidth(int index) const {
  return (index >= 0 && index < PanelCount()) ? panels_[index].spec.width : 0;
}

Qt::Alignment TStatusBar::PanelAlignment(int index) const {
  return (index >= 0 && index < PanelCount()) ? panels_[index].spec.alignment : Qt::Alignment();
}

QRect TStatusBar::PanelRect(int index) const {
  int left = 0;
  for (int i = 0; i < PanelCount(); ++i) {
    // Example: widths 100 and 60 put panel 1 at x=102, 60 wide; an out-of-range index gets an
    // empty rectangle.
    if (i == index) return QRect(left, 1, panels_[i].spec.width, height() - 2);
    left += panels_[i].spec.width + kPanelGap;
  }
  return {};
}

void TStatusBar::SetPanelWidget(int index, QWidget* widget) {
  if (index < 0 || index >= PanelCount()) return;
  // Any widget already in the panel is destroyed.
  delete panels_[index].widget;
  panels_[index].widget = widget;
  widget->setParent(this);
  widget->show();
  PlaceChildren();
}

void TStatusBar::ShowGauge(int index, int percent) {
  if (index < 0 || index >= PanelCount()) return;
  // The gauge is made on first use and reused after that; only one panel shows it at a time.
  if (!gauge_) {
    gauge_ = new QProgressBar(this);
    gauge_->setRange(0, 100);
    gauge_->setTextVisible(false);
  }
  gaugePanel_ = index;
  gauge_->setValue(std::clamp(percent, 0, 100));
  PlaceChildren();
  gauge_->show();
}

void TStatusBar::HideGauge() {
  if (gauge_) gauge_->hide();
  gaugePanel_ = -1;
  update();
}

bool TStatusBar::GaugeVisible() const { return gauge_ && gaugePanel_ >= 0; }
int TStatusBar::GaugeValue() const { return gauge_ ? gauge_->value() : 0; }

void TStatusBar::PlaceChildren() {
  for (int i = 0; i < PanelCount(); ++i) {
    QWidget* w = panels_[i].widget;
    if (!w) continue;
    const QRect r = PanelRect(i);
    // A widget never grows past its panel: it keeps its size hint, capped at the panel's size, and
    // is centred.
    const QSize s = w->sizeHint().boundedTo(r.size());
    w->setGeometry(QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, s, r));
  }
  if (gauge_ && gaugePanel_ >= 0) gauge_->setGeometry(PanelRect(gaugePanel_).adjusted(2, 2, -2, -2));
}

void TStatusBar::resizeEvent(QResizeEvent* event) {
  QStatusBar::resizeEvent(event);
  PlaceChildren();
}

QRect TStatusBar::TextRect(int index) const { return PanelRect(index).adjusted(3, 0, -3, 0); }

bool TStatusBar::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QStatusBar::event(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  for (int i = 0; i < PanelCount(); ++i) {
    const QRect r = TextRect(i);
    if (i == gaugePanel_ || !PanelRect(i).contains(help->pos())) continue;
    // TextRect is 3 pixels narrower on each side, so a text counts as cut once its advance exceeds
    // the panel width less 6.
    if (fontMetrics().horizontalAdvance(panels_[i].text) > r.width()) {
      QToolTip::showText(help->globalPos(), panels_[i].text, this, PanelRect(i));
      return true;
    }
  }
  // Over an uncut panel or the gap between panels, any tool tip already shown is hidden.
  QToolTip::hideText();
  event->ignore();
  return true;
}

void TStatusBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  for (int i = 0; i < PanelCount(); ++i) {
    const QRect r = PanelRect(i);
    // A sunken bevel around every panel.
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    if (i == gaugePanel_ || panels_[i].text.isEmpty()) continue;
    p.setPen(palette().color(QPalette::WindowText));
    const QRect textRect = TextRect(i);
    // Text too wide for its panel ends in an ellipsis; the tool tip in event() shows it whole.
    const QString text = fontMetrics().elidedText(panels_[i].text, Qt::ElideRight, textRect.width());
    p.drawText(textRect, int(panels_[i].spec.alignment | Qt::AlignVCenter) | Qt::TextSingleLine, text);
  }
}

}  // namespace lumora::ui

#pragma once
// Counts the paint events a widget gets (install it as the widget's event filter).
#include <QEvent>
#include <QObject>

namespace lumora::test {

class TPaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace lumora::test

/*
 * Shows recorded printer pages on screen: a scroll area holds a dark field, and inside it a white
 * panel paints the current page scaled to the panel's size. The zoom list, fit buttons, zoom
 * clicks and Ctrl+wheel all set zoom_; ZoomListChange then calls Relayout, which sizes the field
 * and places the panel from zoom_, the screen's pixels per inch and the page's metrics. The form
 * shares page_ with the panel by reference, so SetPage only has to store the index and repaint. An
 * event filter on the viewport and the panel sends wheel, resize and mouse events to the zoom and
 * hand tools.
 */
#include "printing/preview_form.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/message_box.h"
#include "printing/preview_printer.h"
#include "printing/preview_rules.h"
#include "printing/printing_texts.h"

namespace lumora::printing {

// The white panel that shows the current page, scaled to its size.
class TPagePanel : public QWidget {
 public:
  // The panel reads the form's page_ through a reference each time it paints, so it never holds a
  // copy that SetPage would have to refresh.
  TPagePanel(TPreviewPrinter& printer, const int& page, QWidget* parent)
      : QWidget(parent), printer_(printer), page_(page) {
    // Painting fills the whole rectangle white, so Qt does not need to clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // Play scales the recorded sheet to the panel's rectangle. An index outside the pages, such as
    // 0 when there are none, leaves a blank white page.
    if (page_ >= 0 && page_ < printer_.PageCount()) printer_.Page(page_).Play(painter, QRectF(rect()));
  }

 private:
  TPreviewPrinter& printer_;
  const int& page_;
};

// The wide white strokes are drawn first and the thinner black ones over them, so the magnifier
// has a white outline and stays visible on the dark field and on the white page.
QCursor ZoomCursor() {
  QPixmap pix(32, 32);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::white, 4));
  p.drawEllipse(QPointF(12, 12), 8, 8);
  p.drawLine(QPointF(18, 18), QPointF(28, 28));
  p.setPen(QPen(Qt::black, 2));
  p.drawEllipse(QPointF(12, 12), 8, 8);
  p.setPen(QPen(Qt::black, 3));
  p.drawLine(QPointF(18, 18), QPointF(28, 28));
  p.end();
  // The hot spot is the centre of the lens.
  return QCursor(pix, 12, 12);
}

TGoPageForm::TGoPageForm(int current, int maximum, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromLatin1(kGoPageTitle));
  auto* layout = new QVBoxLayout(this);
  PageEdit = new QSpinBox(this);
  // With no pages the range is still 1 to 1. The spin box keeps the value it is given within this
  // range.
  PageEdit->setRange(1, std::max(1, maximum));
  PageEdit->setValue(current);
  layout->addWidget(PageEdit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

namespace {

QToolButton* ToolButton(QToolBar* bar, const QString& text, const char* hint, bool checkable = false) {
  auto* b = new QToolButton(bar);
  b->setText(text);
  b->setToolTip(QString::fromLatin1(hint));
  b->setCheckable(checkable);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->addWidget(b);
  return b;
}

}  // namespace

TPreviewForm::TPreviewForm(TPreviewPrinter& printer, QWidget* parent) : QDialog(parent), printer_(printer) {
  setObjectName(QStringLiteral("PreviewForm"));
  setWindowTitle(QString::fromLatin1(kPreviewTitle));
  // Without a primary screen the default of 96 stays in place.
  if (QScreen* screen = QGuiApplication::primaryScreen()) screenPpi_ = screen->logicalDotsPerInch();
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  auto* bar = new QToolBar(this);
  root->addWidget(bar);
  ZoomTool = ToolButton(bar, QStringLiteral("Zoom"), kHintZoomTool, true);
  HandTool = ToolButton(bar, QStringLiteral("Hand"), kHintHandTool, true);
  ZoomTool->setAutoExclusive(true);
  HandTool->setAutoExclusive(true);
  ZoomTool->setChecked(true);
  bar->addSeparator();
  FitPageBut = ToolButton(bar, QStringLiteral("Page"), kHintFitPage, true);
  FitWidthBut = ToolButton(bar, QStringLiteral("Width"), kHintFitWidth, true);
  bar->addSeparator();
  PrintBut = ToolButton(bar, QStringLiteral("&Print..."), kHintPrint);
  SavePdfBut = ToolButton(bar, QStringLiteral("Save as P&DF..."), kHintSavePdf);
  NextBut = ToolButton(bar, QStringLiteral("&Next"), kHintNext);
  PrevBut = ToolButton(bar, QStringLiteral("Pre&v"), kHintPrev);
  CloseBut = ToolButton(bar, QStringLiteral("&Close"), kHintClose);
  ZoomList = new QComboBox(bar);
  ZoomList->setEditable(false);
  for (const std::string& item : ZoomListItems()) ZoomList->addItem(QString::fromStdString(item));
  bar->addWidget(ZoomList);

  PageArea = new QScrollArea(this);
  // The field's size is set by Relayout, not by the scroll area.
  PageArea->setWidgetResizable(false);
  PageArea->setToolTip(QString::fromLatin1(kHintPageView));
  Field = new QWidget;
  Field->setAutoFillBackground(true);
  QPalette pal = Field->palette();
  pal.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
  Field->setPalette(pal);
  // The panel is a child of the field, so it scrolls with the field, and Relayout positions it
  // inside the field.
  PagePanel = new TPagePanel(printer_, page_, Field);
  PagePanel->setToolTip(QString::fromLatin1(kHintPageView));
  // The form watches the panel's mouse events to run the zoom and hand tools.
  PagePanel->installEventFilter(this);
  PageArea->setWidget(Field);
  PageArea->viewport()->installEventFilter(this);  // a new client size refits the page
  root->addWidget(PageArea, 1);

  auto* status = new QStatusBar(this);
  status->setSizeGripEnabled(true);
  PageLabel = new QLabel(status);
  PageLabel->setToolTip(QString::fromLatin1(kHintPageLabel));
  PageLabel->setMinimumWidth(120);
  ZoomLabel = new QLabel(status);
  ZoomLabel->setToolTip(QString::fromLatin1(kHintZoomLabel));
  ZoomLabel->setMinimumWidth(60);
  status->addWidget(PageLabel);
  status->addWidget(ZoomLabel);
  const auto statusButton = [&](const QString& text, const char* hint) {
    auto* b = new QToolButton(status);
    b->setText(text);
    b->setToolTip(QString::fromLatin1(hint));
    status->addPermanentWidget(b);
    return b;
  };
  FirstPageBut = statusButton(QStringLiteral("|<"), kHintFirst);
  PrevPageBut = statusButton(QStringLiteral("<"), kHintPrev);
  NextPageBut = statusButton(QStringLiteral(">"), kHintNext);
  LastPageBut = statusButton(QStringLiteral(">|"), kHintLast);
  GoPageBut = statusButton(QStringLiteral("Go..."), kHintGoPage);
  root->addWidget(status);

  connect(ZoomTool, &QToolButton::toggled, this, [this] { ApplyTool(); });
  connect(HandTool, &QToolButton::toggled, this, [this] { ApplyTool(); });
  connect(FitPageBut, &QToolButton::clicked, this, [this] { ZoomList->setCurrentIndex(kZoomFitToPage); });
  connect(FitWidthBut, &QToolButton::clicked, this, [this] { ZoomList->setCurrentIndex(kZoomFitToWidth); });
  // This connection is made after the list is filled, so adding the items never runs
  // ZoomListChange before the layout exists.
  connect(ZoomList, &QComboBox::currentIndexChanged, this, &TPreviewForm::ZoomListChange);
  connect(NextBut, &QToolButton::clicked, this, [this] { SetPage(page_ + 1); });
  connect(PrevBut, &QToolButton::clicked, this, [this] { SetPage(page_ - 1); });
  connect(NextPageBut, &QToolButton::clicked, this, [this] { SetPage(page_ + 1); });
  connect(PrevPageBut, &QToolButton::clicked, this, [this] { SetPage(page_ - 1); });
  connect(FirstPageBut, &QToolButton::clicked, this, [this] { SetPage(0); });
  connect(LastPageBut, &QToolButton::clicked, this, [this] { SetPage(printer_.PageCount() - 1); });
  connect(GoPageBut, &QToolButton::clicked, this, &TPreviewForm::GoPageClick);
  connect(CloseBut, &QToolButton::clicked, this, &QDialog::close);
  connect(PrintBut, &QToolButton::clicked, this, &TPreviewForm::PrintClick);
  connect(SavePdfBut, &QToolButton::clicked, this, &TPreviewForm::SavePdfClick);

  // The defaults open real dialogs. The page is asked for and returned as a 1-based number.
  AskPage = [this](int current, int maximum) -> std::optional<int> {
    TGoPageForm form(current, maximum, this);
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.PageEdit->value();
  };
  AskPdfPath = [this] {
    return QFileDialog::getSaveFileName(this, QString::fromLatin1(kSavePdfCaption), QString(),
                                        QString::fromLatin1(kPdfFilter));
  };

  resize(640, 504);
  // Centres the dialog on the primary screen's available area.
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
  ApplyTool();
  PrintBut->setEnabled(true);
  // A change of the list's index runs ZoomListChange through the connection above. SetPage then
  // sets the page label and the button states.
  ZoomList->setCurrentIndex(kZoomFitToWidth);
  SetPage(0);
}

TPreviewForm::~TPreviewForm() = default;

// Uses the printer's resolutions with the current page's own recorded size, so a page recorded in
// another orientation is fitted by its own shape. With no pages the printer's sheet is used.
TDeviceMetrics TPreviewForm::PageMetrics() const {
  TDeviceMetrics m = printer_.Metrics();
  if (page_ >= 0 && page_ < printer_.PageCount()) {
    m.PW = printer_.Page(page_).Width();
    m.PH = printer_.Page(page_).Height();
  }
  return m;
}

void TPreviewForm::SetScreenPpi(double ppi) {
  // A value of zero or less falls back to 96. The current list choice is applied again, so a fit
  // mode recomputes its zoom for the new value.
  screenPpi_ = ppi > 0 ? ppi : 96.0;
  ZoomListChange(ZoomList->currentIndex());
}

void TPreviewForm::SetPage(int index) {
  const int count = printer_.PageCount();
  // With 5 pages, 7 becomes 4 and -1 becomes 0. With no pages the upper bound is max(0, -1) = 0,
  // so page_ is 0 and the label reads page 1 of 0.
  page_ = std::clamp(index, 0, std::max(0, count - 1));
  PageLabel->setText(QString::fromStdString(printing::PageLabel(count ? page_ + 1 : 1, count)));
  UpdateButtons();
  PagePanel->update();
}

void TPreviewForm::UpdateButtons() {
  const int count = printer_.PageCount();
  // On page 0 of 1, both next and previous are off. Go to page needs at least two pages.
  const bool next = page_ + 1 < count, prev = page_ > 0;
  NextBut->setEnabled(next);
  NextPageBut->setEnabled(next);
  LastPageBut->setEnabled(next);
  PrevBut->setEnabled(prev);
  PrevPageBut->setEnabled(prev);
  FirstPageBut->setEnabled(prev);
  GoPageBut->setEnabled(count > 1);
  SavePdfBut->setEnabled(count > 0);
}

void TPreviewForm::ApplyTool() {
  PagePanel->setCursor(HandTool->isChecked() ? QCursor(Qt::PointingHandCursor) : ZoomCursor());
}

void TPreviewForm::ZoomListChange(int index) {
  const QSize client = PageArea->viewport()->size();
  const TDeviceMetrics m = PageMetrics();
  // A fit mode computes zoom_ from the viewport's size. An index above kZoomCustom takes that
  // entry's fixed factor. kZoomCustom keeps zoom_ as it is, so ZoomClick and WheelZoom set zoom_
  // first and then come here only to relayout.
  if (index == kZoomFitToPage) zoom_ = FitToPageZoom(client.width(), client.height(), screenPpi_, m);
  else if (index == kZoomFitToWidth) zoom_ = FitToWidthZoom(client.width(), screenPpi_, m);
  else if (index > kZoomCustom) zoom_ = ZoomListFactor(index);
  // The fit buttons are checkable, so their checked state follows the list's choice.
  FitPageBut->setChecked(index == kZoomFitToPage);
  FitWidthBut->setChecked(index == kZoomFitToWidth);
  Relayout();
}

void TPreviewForm::Relayout() {
  const QSize client = PageArea->viewport()->size();
  const TPreviewGeometry g = LayoutPreview(zoom_, screenPpi_, PageMetrics(), client.width(), client.height());
  Field->resize(g.fieldWidth, g.fieldHeight);
  PagePanel->setGeometry(g.panelLeft, g.panelTop, g.panelWidth, g.panelHeight);
  ZoomLabel->setText(QString::fromStdString(printing::ZoomLabel(zoom_)));
}

void TPreviewForm::ZoomClick(QPoint pos, Qt::MouseButtons buttons) {
  const QSize oldSize = PagePanel->size();
  double z = zoom_;
  // With both buttons held, 1.5 × 2/3 leaves the zoom unchanged before it is clamped. A left click
  // at zoom 1.0 gives 1.5.
  if (buttons & Qt::LeftButton) z *= 1.5;
  if (buttons & Qt::RightButton) z *= 2.0 / 3.0;
  zoom_ = ClampZoom(z);
  {
    // The blocker stops the list's signal from applying the choice a second time. The explicit
    // call below still runs when the list already showed kZoomCustom and would have emitted
    // nothing.
    const QSignalBlocker block(ZoomList);
    ZoomList->setCurrentIndex(kZoomCustom);
  }
  ZoomListChange(kZoomCustom);
  const QSize newSize = PagePanel->size();
  const QSize area = PageArea->viewport()->size();
  // The clicked point and the panel's old and new sizes give each scroll position, so the click
  // place stays in view after the zoom.
  PageArea->horizontalScrollBar()->setValue(ScrollAfterZoom(newSize.width(), pos.x(), oldSize.width(), area.width()));
  PageArea->verticalScrollBar()->setValue(ScrollAfterZoom(newSize.height(), pos.y(), oldSize.height(), area.height()));
}

void TPreviewForm::WheelZoom(int steps, QPoint at) {
  QScrollBar* h = PageArea->horizontalScrollBar();
  QScrollBar* v = PageArea->verticalScrollBar();
  // Where the pointer is on the page, as parts of its width and height.
  const QRect before = PagePanel->geometry();
  const double partX = PictureCoordinateAt(at.x(), h->value(), before.left(), before.width());
  const double partY = PictureCoordinateAt(at.y(), v->value(), before.top(), before.height());
  // The pointer's place is measured as fractions of the page before the zoom changes. After
  // relayout, each scroll bar is set so the same fraction lies under the pointer again, within the
  // bar's maximum.
  zoom_ = ClampZoom(StepZoom(zoom_, steps));
  {
    const QSignalBlocker block(ZoomList);
    ZoomList->setCurrentIndex(kZoomCustom);
  }
  ZoomListChange(kZoomCustom);
  const QRect after = PagePanel->geometry();
  h->setValue(ScrollToPlace(partX, after.width(), after.left(), at.x(), h->maximum()));
  v->setValue(ScrollToPlace(partY, after.height(), after.top(), at.y(), v->maximum()));
}

bool TPreviewForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PageArea->viewport() && event->type() == QEvent::Wheel) {
    auto* e = static_cast<QWheelEvent*>(event);
    // Without Ctrl, the event is left to the scroll area so the wheel scrolls normally.
    if (!(e->modifiers() & Qt::ControlModifier)) return false;
    // Add returns a step count, and zero means no zoom step yet. The event is consumed even then,
    // so a partial Ctrl+wheel turn does not scroll the page.
    if (const int steps = wheelSteps_.Add(e->angleDelta().y())) WheelZoom(steps, e->position().toPoint());
    return true;
  }
  if (watched == PageArea->viewport() && event->type() == QEvent::Resize) {
    // A fit mode recomputes its zoom for the new viewport size. Any other zoom keeps its value and
    // is only laid out again. Returning false lets the scroll area handle the resize too.
    if (ZoomList->currentIndex() == kZoomFitToPage || ZoomList->currentIndex() == kZoomFitToWidth)
      ZoomListChange(ZoomList->currentIndex());
    else
      Relayout();
    return false;
  }
  if (watched == PagePanel) {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* e = static_cast<QMouseEvent*>(event);
      if (ZoomTool->isChecked()) {
        // buttons() on a press already includes the pressed button.
        ZoomClick(e->position().toPoint(), e->buttons());
      } else {
        dragging_ = true;
        dragStart_ = e->position().toPoint();
      }
      return true;
    }
    if (event->type() == QEvent::MouseMove && dragging_) {
      auto* e = static_cast<QMouseEvent*>(event);
      const QPoint p = e->position().toPoint();
      // Dragging right by 10 pixels lowers the horizontal scroll value by 10, moving the page with
      // the mouse.
      PageArea->horizontalScrollBar()->setValue(PageArea->horizontalScrollBar()->value() + dragStart_.x() - p.x());
      PageArea->verticalScrollBar()->setValue(PageArea->verticalScrollBar()->value() + dragStart_.y() - p.y());
      // The panel moves with the scroll, so the pressed point stays under the mouse.
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
      dragging_ = false;
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TPreviewForm::GoPageClick() {
  // The dialog's 1-based answer becomes a 0-based index. A cancel leaves the page unchanged.
  if (const auto n = AskPage(page_ + 1, printer_.PageCount())) SetPage(*n - 1);
}

void TPreviewForm::PrintClick() { printer_.PrintWithDialog(this); }

void TPreviewForm::SavePdfClick() {
  QString path = AskPdfPath();
  if (path.isEmpty()) return;
  // "scan" becomes "scan.pdf", while "Scan.PDF" is kept as it is.
  if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
  QString error;
  if (!printer_.SaveAsPdf(path, &error)) platform::ShowError(error, this);
}

void TPreviewPrinter::ShowPreview(QWidget* parent) {
  // Runs modally. The form lives only for the duration of exec.
  TPreviewForm form(*this, parent);
  form.exec();
}

}  // namespace lumora::printing

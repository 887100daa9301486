/*
 * Builds and runs the page setup dialog for one TPreviewPrinter. The constructor creates the
 * widgets, LoadFromEngine copies the engine's units, margins, orientation and text options into
 * them, and ReadControls turns them back into checked TPageSetupValues. OK applies those values
 * through ApplyToEngine only when every field parses and the margins fit the sheet. Set Default
 * writes them, together with the dialog's place, through store_. The three TFontChoice objects
 * hold the fonts between font dialogs, and the font captions and the orientation outline are
 * redrawn from the controls after each change. ApplyStoredDefaults and ApplyStartDefaults give a
 * new engine the stored defaults without showing the dialog.
 */
#include "printing/page_setup_form.h"

#include <QButtonGroup>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/message_box.h"
#include "printing/preview_printer.h"
#include "printing/printing_texts.h"

namespace lumora::printing {
namespace {

// The object name is the same text page_setup_store.cpp uses as the stored key for this button
// (for example "InchBut"), so renaming one without the other breaks reading and writing the
// defaults.
QRadioButton* Radio(const char* name, const QString& caption, QWidget* parent) {
  auto* r = new QRadioButton(caption, parent);
  r->setObjectName(QString::fromLatin1(name));
  return r;
}

// Only number fields get the 90-pixel cap; text fields stretch across their grid cells.
QLineEdit* Edit(const char* name, QWidget* parent, bool number) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  if (number) e->setMaximumWidth(90);
  return e;
}

// Any alignment other than left or right justify checks the center button.
void SetAlignButtons(TAlignment a, QRadioButton* left, QRadioButton* center, QRadioButton* right) {
  (a == TAlignment::taLeftJustify ? left : a == TAlignment::taRightJustify ? right : center)->setChecked(true);
}

// Center is the fallback whenever neither the left nor the right button is checked, including when
// no button of the set is checked.
TAlignment AlignOf(const QRadioButton* left, const QRadioButton* right) {
  return left->isChecked() ? TAlignment::taLeftJustify : right->isChecked() ? TAlignment::taRightJustify : TAlignment::taCenter;
}

// Carries only name, size and style flags into the QFont; the colour stays in TPrintFont, and
// ChooseFont keeps it by copying the current font.
QFont ScreenFont(const TPrintFont& f) {
  QFont font(f.Name, f.Size);
  font.setBold(f.Bold);
  font.setItalic(f.Italic);
  font.setUnderline(f.Underline);
  font.setStrikeOut(f.StrikeOut);
  return font;
}

}  // namespace

// QString::arg fills the caption's lowest-numbered placeholder with the font name, then the next
// one with the point size.
QString FontButtonText(const TPrintFont& font) {
  return QString::fromLatin1(kFontButtonText).arg(font.Name).arg(font.Size);
}

TPageSetupForm::TPageSetupForm(TPreviewPrinter& printer, QWidget* parent, TPageSetupStore store)
    : QDialog(parent), printer_(printer), store_(store.Values && store.Position ? std::move(store) : PageSetupStore()) {
  setObjectName(QStringLiteral("PageSetupForm"));
  setWindowTitle(QString::fromLatin1(kPageSetupTitle));
  // Must run before RestoreDialogPlace and the Update calls below, which all use the widgets it
  // creates.
  BuildLayout();
  // A cancelled dialog gives nothing. A chosen font whose pointSize is not positive (QFont reports
  // -1 for a pixel-sized font) keeps the current size, and the colour and any other TPrintFont
  // fields come from `current`.
  ChooseFont = [](const TPrintFont& current, QWidget* owner) -> std::optional<TPrintFont> {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, ScreenFont(current), owner);
    if (!ok) return std::nullopt;
    TPrintFont f = current;
    f.Name = chosen.family();
    f.Size = chosen.pointSize() > 0 ? chosen.pointSize() : current.Size;
    f.Bold = chosen.bold();
    f.Italic = chosen.italic();
    f.Underline = chosen.underline();
    f.StrikeOut = chosen.strikeOut();
    return f;
  };
  // This size is the design geometry that RestoreDialogPlace uses for any position value that is
  // not stored, and it moves the window only when the stored rectangle differs.
  resize(520, 470);
  RestoreDialogPlace(*this, *store_.Position);
  // Until LoadFromEngine runs, the captions show the TFontChoice objects' default fonts, and the
  // outline draws portrait because no orientation button is checked yet.
  UpdateFontButtons();
  UpdateOutline();
}

TPageSetupForm::~TPageSetupForm() = default;

// Margins and orientation sit side by side with stretch 2:1, followed by the header, footer and
// page number groups and the button row. Each exclusive set of radio buttons gets its own
// QButtonGroup.
void TPageSetupForm::BuildLayout() {
  auto* root = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  root->addLayout(top);

  auto* margins = new QGroupBox(QStringLiteral("Page Margins"), this);
  auto* mg = new QGridLayout(margins);
  auto* unitGroup = new QButtonGroup(this);
  InchBut = Radio("InchBut", QStringLiteral("&Inches"), margins);
  CentBut = Radio("CentBut", QStringLiteral("&Centimeters"), margins);
  unitGroup->addButton(InchBut);
  unitGroup->addButton(CentBut);
  mg->addWidget(InchBut, 0, 0, 1, 2);
  mg->addWidget(CentBut, 0, 2, 1, 2);
  LeftEdit = Edit("LeftEdit", margins, true);
  RightEdit = Edit("RightEdit", margins, true);
  TopEdit = Edit("TopEdit", margins, true);
  BotEdit = Edit("BotEdit", margins, true);
  const auto labelled = [](const QString& caption, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(caption, parent);
    l->setBuddy(buddy);
    return l;
  };
  mg->addWidget(labelled(QStringLiteral("&Left"), LeftEdit, margins), 1, 0);
  mg->addWidget(LeftEdit, 1, 1);
  mg->addWidget(labelled(QStringLiteral("&Right"), RightEdit, margins), 1, 2);
  mg->addWidget(RightEdit, 1, 3);
  mg->addWidget(labelled(QStringLiteral("&Top"), TopEdit, margins), 2, 0);
  mg->addWidget(TopEdit, 2, 1);
  mg->addWidget(labelled(QStringLiteral("&Bottom"), BotEdit, margins), 2, 2);
  mg->addWidget(BotEdit, 2, 3);
  top->addWidget(margins, 2);

  auto* orient = new QGroupBox(QStringLiteral("Page Orientation"), this);
  auto* og = new QGridLayout(orient);
  auto* orientGroup = new QButtonGroup(this);
  PortBut = Radio("PortBut", QStringLiteral("&Portrait"), orient);
  LandBut = Radio("LandBut", QStringLiteral("Land&scape"), orient);
  orientGroup->addButton(PortBut);
  orientGroup->addButton(LandBut);
  PageOutline = new QLabel(orient);
  PageOutline->setFixedSize(48, 48);
  og->addWidget(PortBut, 0, 0);
  og->addWidget(LandBut, 1, 0);
  og->addWidget(PageOutline, 0, 1, 2, 1);
  top->addWidget(orient, 1);
  // Only PortBut is connected: in the exclusive portrait/landscape pair, every switch toggles
  // PortBut, so the outline is redrawn in both directions.
  connect(PortBut, &QRadioButton::toggled, this, [this] { UpdateOutline(); });

  // Builds the header or footer box and hands the created widgets back through the reference
  // parameters, which is how the member pointers are set.
  const auto textGroup = [&](const QString& title, const char* editName, const QString& editCaption, const char* marginName,
                             const QString& marginCaption, const char* leftName, const char* centerName,
                             const char* rightName, QLineEdit*& edit, QLineEdit*& marginEdit, QRadioButton*& l,
                             QRadioButton*& c, QRadioButton*& r, QPushButton*& fontBut) {
    auto* box = new QGroupBox(title, this);
    auto* g = new QGridLayout(box);
    edit = Edit(editName, box, false);
    marginEdit = Edit(marginName, box, true);
    g->addWidget(labelled(editCaption, edit, box), 0, 0);
    g->addWidget(edit, 0, 1, 1, 4);
    g->addWidget(labelled(marginCaption, marginEdit, box), 1, 0);
    g->addWidget(marginEdit, 1, 1);
    auto* group = new QButtonGroup(box);
    l = Radio(leftName, QStringLiteral("Left"), box);
    c = Radio(centerName, QStringLiteral("Center"), box);
    r = Radio(rightName, QStringLiteral("Right"), box);
    for (QRadioButton* b : {l, c, r}) group->addButton(b);
    g->addWidget(l, 1, 2);
    g->addWidget(c, 1, 3);
    g->addWidget(r, 1, 4);
    fontBut = new QPushButton(QStringLiteral("&Font..."), box);
    g->addWidget(fontBut, 2, 1, 1, 4);
    root->addWidget(box);
  };
  textGroup(QStringLiteral("Header Options"), "HeaderEdit", QStringLiteral("&Header"), "HdrMarginEdit",
            QStringLiteral("Header &Margin"), "HdrLeftBut", "HdrCenterBut", "HdrRightBut", HeaderEdit, HdrMarginEdit,
            HdrLeftBut, HdrCenterBut, HdrRightBut, HeaderFontBut);
  textGroup(QStringLiteral("Footer Options"), "FooterEdit", QStringLiteral("&Footer"), "FtrMarginEdit",
            QStringLiteral("Footer &Margin"), "FtrLeftBut", "FtrCenterBut", "FtrRightBut", FooterEdit, FtrMarginEdit,
            FtrLeftBut, FtrCenterBut, FtrRightBut, FooterFontBut);

  auto* pageBox = new QGroupBox(QStringLiteral("Page Number Options"), this);
  auto* pg = new QGridLayout(pageBox);
  auto* posGroup = new QButtonGroup(pageBox);
  auto* alignGroup = new QButtonGroup(pageBox);
  PageBotBut = Radio("PageBotBut", QStringLiteral("Bottom"), pageBox);
  PageTopBut = Radio("PageTopBut", QStringLiteral("Top"), pageBox);
  PageNoneBut = Radio("PageNoneBut", QStringLiteral("None"), pageBox);
  PageLeftBut = Radio("PageLeftBut", QStringLiteral("Left"), pageBox);
  PageCenterBut = Radio("PageCenterBut", QStringLiteral("Center"), pageBox);
  PageRightBut = Radio("PageRightBut", QStringLiteral("Right"), pageBox);
  // The column restarts for each row: position buttons go on row 0 and alignment buttons on row 1.
  int col = 0;
  for (QRadioButton* b : {PageBotBut, PageTopBut, PageNoneBut}) {
    posGroup->addButton(b);
    pg->addWidget(b, 0, col++);
  }
  col = 0;
  for (QRadioButton* b : {PageLeftBut, PageCenterBut, PageRightBut}) {
    alignGroup->addButton(b);
    pg->addWidget(b, 1, col++);
  }
  PageNumEdit = Edit("PageNumEdit", pageBox, false);
  pg->addWidget(labelled(QStringLiteral("Page Number Text (%d = Page)"), PageNumEdit, pageBox), 2, 0, 1, 2);
  pg->addWidget(PageNumEdit, 2, 2);
  PageNumFontBut = new QPushButton(QStringLiteral("&Font..."), pageBox);
  pg->addWidget(PageNumFontBut, 3, 0, 1, 3);
  root->addWidget(pageBox);

  // The object names match the key prefixes the store uses for the three fonts.
  HeaderFontDialog = new TFontChoice(QStringLiteral("HeaderFontDialog"), this);
  FooterFontDialog = new TFontChoice(QStringLiteral("FooterFontDialog"), this);
  PageNumFontDialog = new TFontChoice(QStringLiteral("PageNumFontDialog"), this);
  connect(HeaderFontBut, &QPushButton::clicked, this, [this] { PickFont(HeaderFontDialog); });
  connect(FooterFontBut, &QPushButton::clicked, this, [this] { PickFont(FooterFontDialog); });
  connect(PageNumFontBut, &QPushButton::clicked, this, [this] { PickFont(PageNumFontDialog); });

  auto* buttons = new QHBoxLayout;
  PrinterSetupBut = new QPushButton(QStringLiteral("Printer &Setup..."), this);
  OkBut = new QPushButton(QStringLiteral("OK"), this);
  CancelBut = new QPushButton(QStringLiteral("Cancel"), this);
  SetDefaultBut = new QPushButton(QStringLiteral("Set &Default"), this);
  // Enter triggers OK, which still validates before closing.
  OkBut->setDefault(true);
  buttons->addWidget(PrinterSetupBut);
  buttons->addStretch();
  for (QPushButton* b : {OkBut, CancelBut, SetDefaultBut}) buttons->addWidget(b);
  root->addLayout(buttons);
  // OK goes through OkClick rather than accept, so invalid input keeps the dialog open.
  connect(OkBut, &QPushButton::clicked, this, &TPageSetupForm::OkClick);
  connect(CancelBut, &QPushButton::clicked, this, &QDialog::reject);
  connect(SetDefaultBut, &QPushButton::clicked, this, &TPageSetupForm::SetDefaultClick);
  connect(PrinterSetupBut, &QPushButton::clicked, this, &TPageSetupForm::PrinterSetupClick);
}

// Units other than centimetres check Inches, orientations other than landscape check Portrait, and
// page number positions other than top or none check Bottom. Margins are shown with
// FormatUnitsNumber: three decimals in the user's locale, so 1 becomes "1.000" or "1,000". The
// font captions and the outline are refreshed at the end because assigning Font does not update
// them.
void TPageSetupForm::LoadFromEngine() {
  const TTextOptions& o = printer_.TextOptions;
  (printer_.Units() == TUnits::unCentimeters ? CentBut : InchBut)->setChecked(true);
  LeftEdit->setText(FormatUnitsNumber(o.MarginLeft));
  RightEdit->setText(FormatUnitsNumber(o.MarginRight));
  TopEdit->setText(FormatUnitsNumber(o.MarginTop));
  BotEdit->setText(FormatUnitsNumber(o.MarginBottom));
  (printer_.Orientation == TPrinterOrientation::poLandscape ? LandBut : PortBut)->setChecked(true);
  (o.PrintPageNumber == TPrintPageNumber::pnTop    ? PageTopBut
   : o.PrintPageNumber == TPrintPageNumber::pnNone ? PageNoneBut
                                                   : PageBotBut)
      ->setChecked(true);
  SetAlignButtons(o.PageNumAlign, PageLeftBut, PageCenterBut, PageRightBut);
  PageNumEdit->setText(o.PageNumText);
  PageNumFontDialog->Font = o.PageNumFont;
  HeaderEdit->setText(o.Header);
  HdrMarginEdit->setText(FormatUnitsNumber(o.HeaderMargin));
  SetAlignButtons(o.HeaderAlign, HdrLeftBut, HdrCenterBut, HdrRightBut);
  HeaderFontDialog->Font = o.HeaderFont;
  FooterEdit->setText(o.Footer);
  FtrMarginEdit->setText(FormatUnitsNumber(o.FooterMargin));
  SetAlignButtons(o.FooterAlign, FtrLeftBut, FtrCenterBut, FtrRightBut);
  FooterFontDialog->Font = o.FooterFont;
  UpdateFontButtons();
  UpdateOutline();
}

// Starts from the engine's current TextOptions, so any option the dialog does not show keeps its
// value. Fields are checked in the order Left, Top, Right, Bottom, header margin, footer margin.
// The first failure focuses and selects that edit and returns nothing, and `error` is filled only
// when it is non-null.
std::optional<TPageSetupForm::TValues> TPageSetupForm::ReadControls(QString* error) const {
  TValues v{CentBut->isChecked() ? TUnits::unCentimeters : TUnits::unInches,
            LandBut->isChecked() ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait,
            printer_.TextOptions};
  TTextOptions& o = v.options;
  // Text that does not parse gives kNotANumber with the text itself; a negative value gives
  // kNegativeValue with the caption, so "-0.5" in the left edit names "Left". Zero is accepted.
  const auto number = [&](QLineEdit* edit, const char* caption, double& into) {
    const auto parsed = ParseUnitsNumber(edit->text());
    if (!parsed) {
      if (error) *error = QString::fromLatin1(kNotANumber).arg(edit->text());
      return false;
    }
    if (*parsed < 0) {
      if (error) *error = QString::fromLatin1(kNegativeValue).arg(QString::fromLatin1(caption));
      return false;
    }
    into = *parsed;
    return true;
  };
  // Returning nullopt from here converts to an empty optional<TValues> at each caller.
  const auto fail = [&](QLineEdit* edit) {
    edit->setFocus();
    edit->selectAll();
    return std::nullopt;
  };
  if (!number(LeftEdit, "Left", o.MarginLeft)) return fail(LeftEdit);
  if (!number(TopEdit, "Top", o.MarginTop)) return fail(TopEdit);
  if (!number(RightEdit, "Right", o.MarginRight)) return fail(RightEdit);
  if (!number(BotEdit, "Bottom", o.MarginBottom)) return fail(BotEdit);
  o.PrintPageNumber = PageTopBut->isChecked()    ? TPrintPageNumber::pnTop
                      : PageNoneBut->isChecked() ? TPrintPageNumber::pnNone
                                                 : TPrintPageNumber::pnBottom;
  o.PageNumAlign = AlignOf(PageLeftBut, PageRightBut);
  o.PageNumText = PageNumEdit->text();
  o.PageNumFont = PageNumFontDialog->Font;
  o.Header = HeaderEdit->text();
  if (!number(HdrMarginEdit, "Header Margin", o.HeaderMargin)) return fail(HdrMarginEdit);
  o.HeaderAlign = AlignOf(HdrLeftBut, HdrRightBut);
  o.HeaderFont = HeaderFontDialog->Font;
  o.Footer = FooterEdit->text();
  if (!number(FtrMarginEdit, "Footer Margin", o.FooterMargin)) return fail(FtrMarginEdit);
  o.FooterAlign = AlignOf(FtrLeftBut, FtrRightBut);
  o.FooterFont = FooterFontDialog->Font;

  // The margins must leave room on the sheet of the chosen orientation.
  const TDeviceMetrics sheet = printer_.Device().Metrics(v.orientation);
  const TPageMargins margins{o.MarginLeft, o.MarginTop, o.MarginRight, o.MarginBottom, o.HeaderMargin, o.FooterMargin};
  const TMarginFault fault = CheckPageMargins(margins, v.units, sheet);
  if (fault == TMarginFault::None) return v;
  // MarginProblem repeats the same check to turn the fault into its message.
  if (error) *error = *MarginProblem(v, sheet);
  // Focus goes to the field most tied to the fault. Too wide, negative and any other fault all
  // land on the left margin.
  switch (fault) {
    case TMarginFault::TooHigh: return fail(TopEdit);
    case TMarginFault::HeaderOutside: return fail(HdrMarginEdit);
    case TMarginFault::FooterOutside: return fail(FtrMarginEdit);
    default: return fail(LeftEdit);
  }
}

// All three engine parts are written only after the whole form has been validated, so a failure
// changes none of them.
bool TPageSetupForm::ApplyToEngine(QString* error) {
  const auto values = ReadControls(error);
  if (!values) return false;
  printer_.SetUnits(values->units);
  printer_.Orientation = values->orientation;
  printer_.TextOptions = values->options;
  return true;
}

// Shows the validation message and leaves the dialog open; the engine stays unchanged.
void TPageSetupForm::OkClick() {
  QString error;
  if (!ApplyToEngine(&error)) {
    platform::MessageBoxes().Show(this, platform::TMessageKind::Error, error);
    return;  // the dialog stays open, nothing applied
  }
  accept();
}

// Validates like OK but never touches the engine, and writes only after the user confirms. The &&
// means a failed position write skips the values write, and either failure shows
// kDefaultsNotSaved. DefaultsOf marks every field as stored.
void TPageSetupForm::SetDefaultClick() {
  QString error;
  const auto values = ReadControls(&error);
  if (!values) {
    platform::MessageBoxes().Show(this, platform::TMessageKind::Error, error);
    return;
  }
  if (!platform::MessageBoxes().AskYesNo(this, QString::fromLatin1(kSetDefaultQuestion))) return;
  const bool saved = StoreDialogPlace(*this, *store_.Position) && WritePageSetupDefaults(*store_.Values, DefaultsOf(*values));
  if (!saved) platform::MessageBoxes().Show(this, platform::TMessageKind::Error, QString::fromLatin1(kDefaultsNotSaved));
}

void TPageSetupForm::PrinterSetupClick() {
  // A temporary printer configured from the engine's device with the orientation currently checked
  // in the dialog. On acceptance only the orientation comes back; any other choice made in the
  // page setup dialog is dropped along with this object.
  QPrinter printer(QPrinter::HighResolution);
  const TPrinterOrientation o = LandBut->isChecked() ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait;
  printer_.Device().Configure(printer, o);
  QPageSetupDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  (printer.pageLayout().orientation() == QPageLayout::Landscape ? LandBut : PortBut)->setChecked(true);
}

// A cancelled font dialog leaves both the font and its caption as they were.
void TPageSetupForm::PickFont(TFontChoice* choice) {
  if (const auto f = ChooseFont(choice->Font, this)) {
    choice->Font = *f;
    UpdateFontButtons();
  }
}

void TPageSetupForm::UpdateFontButtons() {
  HeaderFontBut->setText(FontButtonText(HeaderFontDialog->Font));
  FooterFontBut->setText(FontButtonText(FooterFontDialog->Font));
  PageNumFontBut->setText(FontButtonText(PageNumFontDialog->Font));
}

// Draws into a 48x48 pixmap, the fixed size of PageOutline. Portrait uses a 30x40 sheet at (12,4),
// whose bottom is 43, so gray lines fall at y = 9, 13, … 37: eight lines. Landscape uses 40x30 at
// (4,12), bottom 41, giving lines at 17 through 37: six lines.
void TPageSetupForm::UpdateOutline() {
  // A sheet outline with text lines, upright or turned.
  QPixmap pix(48, 48);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  const bool land = LandBut->isChecked();
  const QRect sheet = land ? QRect(4, 12, 40, 30) : QRect(12, 4, 30, 40);
  p.fillRect(sheet, Qt::white);
  p.setPen(Qt::black);
  p.drawRect(sheet);
  p.setPen(Qt::gray);
  for (int y = sheet.top() + 5; y < sheet.bottom() - 3; y += 4) p.drawLine(sheet.left() + 4, y, sheet.right() - 4, y);
  // The painter has to end before the pixmap is handed to the label.
  p.end();
  PageOutline->setPixmap(pix);
}

// With a null `values`, the page setup file's store is opened, and `file` keeps it alive while it
// is read. Returns false and changes nothing when no field was stored, or when the merged values
// fail the margin check on the sheet of the merged orientation. Only stored fields replace the
// engine's own.
bool ApplyStoredDefaults(TPreviewPrinter& printer, platform::TSettingsStore* values) {
  // When `values` is given, this stays an empty store that is never dereferenced.
  const TPageSetupStore file = values ? TPageSetupStore{} : PageSetupStore();
  const TPageSetupDefaults defaults = ReadPageSetupDefaults(values ? *values : *file.Values);
  if (!defaults.AnyFieldStored) return false;
  const TPageSetupValues v = WithDefaults({printer.Units(), printer.Orientation, printer.TextOptions}, defaults);
  if (MarginProblem(v, printer.Device().Metrics(v.orientation))) return false;
  printer.SetUnits(v.units);
  printer.Orientation = v.orientation;
  printer.TextOptions = v.options;
  return true;
}

// Metric units are applied only when stored defaults were not applied, which includes a stored set
// rejected by the margin check.
void ApplyStartDefaults(TPreviewPrinter& printer, bool metricLocale, platform::TSettingsStore* values) {
  if (!ApplyStoredDefaults(printer, values) && metricLocale) ApplyMetricUnits(printer);
}

// Returns true only on OK, by which point ApplyToEngine has already written the values; Cancel
// leaves the engine untouched.
bool TPreviewPrinter::PageSetup(QWidget* parent) {
  TPageSetupForm form(*this, parent);
  form.LoadFromEngine();
  return form.exec() == QDialog::Accepted;
}

}  // namespace lumora::printing

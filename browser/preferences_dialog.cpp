/*
 * Builds and runs the preferences dialog: an Editors tab with a checkbox, a command line and a
 * Locate button for each type in kPreferenceTypes, a Deletions tab with a two-choice radio group
 * and a confirm box, and three general checkboxes. FormShow fills the controls from the stored
 * settings. OK calls BitBtn1Click, which writes every value in one WriteValues call and closes the
 * dialog only when that succeeds. ChooseProgram and Associate are function members the Locate and
 * Associate buttons call, and Associate is shown only while the Editors tab is current.
 */
#include "browser/preferences_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "browser/desktop_texts.h"
#include "browser/list_folder.h"
#include "platform/message_box.h"
#include "platform/preferences.h"
#include "platform/settings.h"

namespace lumora::browser {
namespace {

// The setting name is the type's text followed by " Editor"; index must lie within
// kPreferenceTypes.
QString EditorSetting(int index) { return QString::fromLatin1(kPreferenceTypes[std::size_t(index)]) + " Editor"; }

QString AskForProgram(QWidget* parent) {
  return QFileDialog::getOpenFileName(parent, texts::kLocate, QString(), QStringLiteral("All files (*)"));
}

}  // namespace

// Returned unchanged without a space, tab or quote; otherwise each quote becomes three and the
// whole is wrapped, so my "x" prog becomes "my """x""" prog".
QString QuotedProgram(const QString& program) {
  if (!program.contains(QLatin1Char(' ')) && !program.contains(QLatin1Char('\t')) &&
      !program.contains(QLatin1Char('"')))
    return program;
  QString quoted = program;
  quoted.replace(QStringLiteral("\""), QStringLiteral("\"\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// ChooseProgram starts as the file dialog, and being a member it can be replaced.
TfPrefs::TfPrefs(QWidget* parent) : QDialog(parent), ChooseProgram(&AskForProgram) {
  setObjectName(QStringLiteral("fPrefs"));
  setWindowTitle(texts::kPreferences);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  BuildEditorsTab();
  BuildDeletionsTab();
  // Connected after both tabs exist: adding the first tab emits currentChanged while Button1 is
  // still null.
  connect(PageControl1, &QTabWidget::currentChanged, this, &TfPrefs::PageControl1Change);

  cbShowUpright = new QCheckBox(texts::kShowUpright, this);
  cbShowUpright->setObjectName(QStringLiteral("cbShowUpright"));
  cbNaturalOrder = new QCheckBox(texts::kNaturalOrder, this);
  cbNaturalOrder->setObjectName(QStringLiteral("cbNaturalOrder"));
  cbColorManagement = new QCheckBox(texts::kColorManagement, this);
  cbColorManagement->setObjectName(QStringLiteral("cbColorManagement"));
  Button1 = new QPushButton(texts::kAssociate, this);
  Button1->setObjectName(QStringLiteral("Button1"));
  // Not auto-default, so Enter in a line edit presses OK instead.
  Button1->setAutoDefault(false);
  connect(Button1, &QPushButton::clicked, this, [this] {
    // Nothing happens when no Associate handler is set; it receives the names of the ticked types.
    if (Associate) Associate(TickedTypes());
  });
  auto* okCancel = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(okCancel, &QDialogButtonBox::accepted, this, [this] {
    // On a failed write the error has been shown and the dialog stays open.
    if (BitBtn1Click()) accept();
  });
  connect(okCancel, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1);
  layout->addWidget(cbShowUpright);
  layout->addWidget(cbNaturalOrder);
  layout->addWidget(cbColorManagement);
  // "Associate" acts at once and stands apart from OK and Cancel.
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button1);
  buttons->addStretch();
  buttons->addWidget(okCancel);
  layout->addLayout(buttons);
  // Sets the Associate button's visibility for the tab shown first.
  PageControl1Change();
}

void TfPrefs::BuildEditorsTab() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("Editors"));
  auto* grid = new QGridLayout(page);
  for (int i = 0; i < int(kPreferenceTypes.size()); ++i) {
    const QString type = QString::fromLatin1(kPreferenceTypes[std::size_t(i)]);
    auto* box = new QCheckBox(type, page);
    box->setObjectName(type);
    auto* edit = new QLineEdit(page);
    // Edits and Locate buttons are numbered from 1, matching the tag L1Click receives.
    edit->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
    edit->setMinimumWidth(260);
    auto* locate = new QPushButton(texts::kLocate, page);
    locate->setObjectName(QStringLiteral("L%1").arg(i + 1));
    locate->setAutoDefault(false);
    connect(locate, &QPushButton::clicked, this, [this, i] { L1Click(i + 1); });
    grid->addWidget(box, i, 0);
    grid->addWidget(edit, i, 1);
    grid->addWidget(locate, i, 2);
    TypeBoxes[std::size_t(i)] = box;
    Edits[std::size_t(i)] = edit;
    Locates[std::size_t(i)] = locate;
  }
  PageControl1->addTab(page, texts::kEditors);
}

void TfPrefs::BuildDeletionsTab() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("Deletions"));
  DeletionType = new QGroupBox(texts::kDeletingAFileWill, page);
  DeletionType->setObjectName(QStringLiteral("DeletionType"));
  // Owned by the dialog, since a button group is not a widget and has no layout parent.
  DeletionItems = new QButtonGroup(this);
  auto* items = new QVBoxLayout(DeletionType);
  for (const QString& caption : {texts::kMoveToRecycleBin, texts::kDeletePermanently}) {
    auto* item = new QRadioButton(caption, DeletionType);
    // Ids follow the order of adding: 0 moves to the recycle bin, 1 deletes permanently.
    DeletionItems->addButton(item, DeletionItems->buttons().size());
    items->addWidget(item);
  }
  cbConfirmDeletions = new QCheckBox(texts::kConfirmBeforeDeleting, page);
  cbConfirmDeletions->setObjectName(QStringLiteral("cbConfirmDeletions"));
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(DeletionType);
  layout->addWidget(cbConfirmDeletions);
  layout->addStretch();
  PageControl1->addTab(page, texts::kDeletions);
}

void TfPrefs::FormShow() {
  // One character per type, '1' meaning ticked; a stored string shorter than the list leaves the
  // remaining boxes unticked.
  const QString types = platform::ReadSetting(QStringLiteral("FileTypes"), QString::fromLatin1(kDefaultFileTypes));
  for (int i = 0; i < int(TypeBoxes.size()); ++i) {
    TypeBoxes[std::size_t(i)]->setChecked(i < types.size() && types[i] == QLatin1Char('1'));
    Edits[std::size_t(i)]->setText(platform::ReadSetting(EditorSetting(i), QString()));
  }
  // Only "1" means delete permanently; any other stored value selects the recycle bin.
  const bool permanently =
      platform::ReadSetting(QStringLiteral("Deletions"), QStringLiteral("0")) == QLatin1String("1");
  DeletionItems->button(permanently ? 1 : 0)->setChecked(true);
  // Confirming is on unless the setting holds something other than "1".
  cbConfirmDeletions->setChecked(platform::ReadSetting(QStringLiteral("Confirm Deletions"), QStringLiteral("1")) ==
                                 QLatin1String("1"));
  cbShowUpright->setChecked(platform::kShowPicturesUpright.Read());
  cbNaturalOrder->setChecked(platform::kNaturalNameOrder.Read());
  cbColorManagement->setChecked(platform::kColorManagement.Read());
}

bool TfPrefs::BitBtn1Click() {
  // Positions after the ten of this dialog (types added later) keep what they hold.
  const QString stored = platform::ReadSetting(QStringLiteral("FileTypes"), QString::fromLatin1(kDefaultFileTypes));
  QString types;
  for (const QCheckBox* box : TypeBoxes) types += box->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
  // A stored string of 12 characters with 10 boxes keeps its last 2 unchanged after the 10 new
  // ones.
  types += stored.mid(int(TypeBoxes.size()));
  std::vector<std::pair<QString, QString>> values = {{QStringLiteral("FileTypes"), types}};
  for (int i = 0; i < int(Edits.size()); ++i) values.emplace_back(EditorSetting(i), Edits[std::size_t(i)]->text());
  values.emplace_back(QStringLiteral("Deletions"), QString::number(DeletionMode()));
  values.emplace_back(QStringLiteral("Confirm Deletions"),
                      ConfirmDeletions() ? QStringLiteral("1") : QStringLiteral("0"));
  values.emplace_back(platform::kShowPicturesUpright.Name(),
                      cbShowUpright->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
  values.emplace_back(platform::kNaturalNameOrder.Name(),
                      cbNaturalOrder->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
  values.emplace_back(platform::kColorManagement.Name(),
                      cbColorManagement->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
  // Colour management is applied only after the new values were written.
  if (platform::SettingsStore().WriteValues(values)) {
    platform::ApplyColorManagement();
    return true;
  }
  // The message names the settings file that could not be written.
  platform::ShowError(
      texts::kCannotWriteSettings + platform::SettingsFileForKey(QString::fromLatin1(platform::kSettingsKey)), this);
  return false;
}

void TfPrefs::L1Click(int tag) {
  // tag is 1-based; an out-of-range tag or an empty chooser does nothing.
  if (tag < 1 || tag > int(Edits.size()) || !ChooseProgram) return;
  const QString program = ChooseProgram(this);
  // An empty result, as from a cancelled file dialog, leaves the edit untouched.
  if (!program.isEmpty()) Edits[std::size_t(tag - 1)]->setText(QuotedProgram(program));
}

// Tab 0 is the Editors tab, the only one where associating applies.
void TfPrefs::PageControl1Change() { Button1->setVisible(PageControl1->currentIndex() == 0); }

// Any id other than 1, including -1 when nothing is checked, reads as the recycle bin.
int TfPrefs::DeletionMode() const { return DeletionItems->checkedId() == 1 ? 1 : 0; }
bool TfPrefs::ConfirmDeletions() const { return cbConfirmDeletions->isChecked(); }

QStringList TfPrefs::TickedTypes() const {
  QStringList types;
  // Each box's object name is its type text, set in BuildEditorsTab.
  for (const QCheckBox* box : TypeBoxes)
    if (box->isChecked()) types << box->objectName();
  return types;
}

}  // namespace lumora::browser

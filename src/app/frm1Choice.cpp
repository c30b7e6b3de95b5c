// The window's list to choose from: one of several unfinished updates.
#include "app/frm1.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kListWidth = 640;

QString Shown(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

int frm1::choose(const Choice& choice) {
  QDialog dialog(this);
  dialog.setObjectName(QStringLiteral("choiceDialog"));
  dialog.setWindowTitle(Shown(choice.title));
  auto* label = new QLabel(&dialog);
  // Texts can carry replies of a unit: shown as they are, never as markup.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setText(Shown(choice.text));
  auto* list = new QListWidget(&dialog);
  list->setObjectName(QStringLiteral("choiceList"));
  list->setMinimumWidth(kListWidth);
  for (const std::string& option : choice.options) list->addItem(Shown(option));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setEnabled(false);
  connect(list, &QListWidget::currentRowChanged, ok, [ok](int row) { ok->setEnabled(row >= 0); });
  connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(label);
  layout->addWidget(list);
  layout->addWidget(buttons);

  return waitForAnswer(dialog) == QDialog::Accepted ? list->currentRow() : -1;
}

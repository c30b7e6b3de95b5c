// The window's list to choose from (one of several unfinished updates), and its question for
// what the unit's label says.
#include "app/frm1.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kListWidth = 640;
constexpr int kLabelTextWidth = 420;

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
  // A record whose unit was taken away or scrapped can be closed here without finishing it.
  bool closeAsked = false;
  if (choice.closable) {
    QPushButton* close =
        buttons->addButton(QStringLiteral("Close record..."), QDialogButtonBox::ActionRole);
    close->setObjectName(QStringLiteral("closeRecordButton"));
    close->setEnabled(false);
    connect(list, &QListWidget::currentRowChanged, close,
            [close](int row) { close->setEnabled(row >= 0); });
    connect(close, &QPushButton::clicked, &dialog, [&dialog, &closeAsked] {
      closeAsked = true;
      dialog.accept();
    });
  }
  connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(label);
  layout->addWidget(list);
  layout->addWidget(buttons);

  if (waitForAnswer(dialog) != QDialog::Accepted || list->currentRow() < 0) return -1;
  return closeAsked ? CloseOption(list->currentRow()) : list->currentRow();
}

std::optional<std::string> frm1::ask(const Question& question) {
  QDialog dialog(this);
  dialog.setObjectName(QStringLiteral("labelDialog"));
  dialog.setWindowTitle(Shown(question.title));
  auto* label = new QLabel(&dialog);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setText(Shown(question.text));
  auto* field = new QLineEdit(&dialog);
  field->setObjectName(QStringLiteral("labelText"));
  field->setMinimumWidth(kLabelTextWidth);
  label->setBuddy(field);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setEnabled(false);
  connect(field, &QLineEdit::textChanged, ok,
          [ok](const QString& text) { ok->setEnabled(!text.trimmed().isEmpty()); });
  // A barcode scanner ends what it types with Enter, which accepts the dialog.
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(label);
  layout->addWidget(field);
  layout->addWidget(buttons);

  if (waitForAnswer(dialog) != QDialog::Accepted) return std::nullopt;
  // The unit's texts are bytes, one byte a character: what cannot be one byte is not a label's.
  const QString typed = field->text().trimmed();
  std::string bytes;
  for (const QChar c : typed) {
    if (c.unicode() > 0xff) return std::nullopt;
    bytes += static_cast<char>(c.unicode());
  }
  return bytes;
}

#pragma once

#include "app/core/Databases.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;

// The login of one database: an alias of the configured data sources, a user
// name and a password. The aliases are those known when the dialog is made.
class TExportLoginForm : public QDialog {
    Q_OBJECT

  public:
    TExportLoginForm(QWidget* parent, const std::vector<std::string>& aliases);

    // Shows the dialog modally with login; on OK login holds what was entered.
    bool Execute(TLoginData& login);

    void accept() override;

  private:
    void Fill(const TLoginData& login);

    QComboBox* alias_;
    QLineEdit* userName_;
    QLineEdit* password_;
    QPushButton* ok_;
};

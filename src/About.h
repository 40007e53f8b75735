// The about box: the logo linking to the maker's site, the names and versions of the application and the
// library, credits and notices, and the end-user licence agreement behind a button.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class About;
}

namespace ovqt {

class About : public QDialog {
    Q_OBJECT
public:
    explicit About(QWidget* parent);
    ~About() override;

public slots:
    // Shows ":/license.txt" in a resizable box and returns when it is closed.
    void onClickShowLicense();

private:
    std::unique_ptr<Ui::About> _ui;
};

}  // namespace ovqt

// The splash window shown at start and the about window of the help menu. Both show the
// program's picture with the version, web address, e-mail address and rights notice.
#pragma once

#include <QDialog>
#include <QTimer>

class QLabel;

// The face the two windows share: the picture and its labels. A click on the web address or
// the e-mail address opens it; any other click or a key calls dismiss().
class SplashFace : public QDialog {
    Q_OBJECT
public:
    explicit SplashFace(const QString& objectName, const QString& emailCaption, QWidget* parent = nullptr);

    QLabel* lblVersion = nullptr;
    QLabel* lblWebsite = nullptr;
    QLabel* lblEmail = nullptr;
    QLabel* lblCopyright = nullptr;

protected:
    virtual void dismiss() = 0;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void fillTexts();
    QLabel* m_picture = nullptr;
};

class frmSplash : public SplashFace {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);
    QTimer tmrSplash;

    // The hand-over to the next start-up step (the tip window when [Tips] AutoStart says "true",
    // else the login window; see modMain::installHandOvers).
    void myQuit();

protected:
    void dismiss() override { myQuit(); }
};

class frmAbout : public SplashFace {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

protected:
    void dismiss() override { close(); }
};

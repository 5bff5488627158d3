// The system-error window: the notice to send the day's log file (for a full disk, that the disk
// is full and what to do instead; modCommon::sysErrorNotice), and the error text in details
// that the user can show and hide. A fresh window is made for every error (modCommon::showSysError
// through the message service).
#pragma once

#include "app/core/twips.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class frmSysError : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString ErrorInfo READ ErrorInfo WRITE setErrorInfo)

public:
    explicit frmSysError(QWidget* parent = nullptr);

    QString ErrorInfo() const { return m_errorInfo; }
    void setErrorInfo(const QString& text) { m_errorInfo = text; }
    // Copies ErrorInfo into the details box and shows the notice that goes with it.
    void SetDetails();

    bool detailsShown() const { return m_detailsShown; }

    // The layout as first drawn, in twips (15 to a pixel). The heights are those of the whole
    // window including its tool-window caption and border, so the details box falls below the
    // visible area while they are hidden.
    static constexpr int kWidthTwips = 5655;
    static constexpr int kHiddenHeightTwips = 2955;
    static constexpr int kShownHeightTwips = 4635;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void cmdDetails_Click();
    void cmdOk_Click();
    void applyDetailsState();

    QLabel* imgIcon;
    QLabel* lblInfo;
    QPushButton* cmdOk;
    QPushButton* cmdDetails;
    QPlainTextEdit* txtDetails;

    QString m_errorInfo;
    bool m_detailsShown = false;
};

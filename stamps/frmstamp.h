// The stamp window "邮品管理": a child window of the main window with the stamp navigator on the
// left, the stamp list above and the read-only stamp pane below on the right, and a tool bar of
// class, item, print, refresh and close tools. The main window opens it at most once.
#pragma once

#include "stamps/stamppanes.h"

#include <QWidget>

class frmStamp : public QWidget, public StampPanes {
    Q_OBJECT
public:
    explicit frmStamp(QWidget* parent = nullptr);
    ~frmStamp() override;

    // The tool bar's click, by the tool's key.
    void abMain_ToolClick(const QString& key);

protected:
    void closeEvent(QCloseEvent* e) override;
};

// The frame the backup and the restore window share: a header band with a one-line description,
// a label over the path box with 浏览 beside it (it opens a file picker), and OK and Cancel.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class DataFileWindow : public QDialog {
    Q_OBJECT
public:
    // The file picker: title, preset file name, filter; answers the chosen path, "" when
    // cancelled. saving: the user names a file to write rather than one that exists.
    using FilePicker = std::function<QString(QWidget* parent, const QString& title, const QString& preset,
                                             const QString& filter, bool saving)>;
    // Replaces the picker (tests); nullptr puts the system's file dialog back.
    static void setFilePicker(FilePicker picker);

    QLineEdit* txtPath = nullptr;
    QToolButton* cmdBrowse = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* lblHeader = nullptr;
    QLabel* lblPath = nullptr;

    // Opens the picker, as 浏览 does.
    void DropOpen();

protected:
    DataFileWindow(const QString& objectName, const QString& caption, const QString& header, const QString& pathLabel,
                   const QString& okCaption, QWidget* parent);
    void showEvent(QShowEvent* e) override;

    // The picker's title and preset name, and whether it names a file to write.
    virtual QString pickerTitle() const = 0;
    virtual QString pickerPreset() const = 0;
    virtual bool pickerSaves() const = 0;
    // The picker's filter; the data file's own kind unless a window reads other files.
    virtual QString pickerFilter() const;
    // A cancelled picker puts its preset name back in the box (the day's backup name, or an empty
    // box); a window that answers true keeps the box as it was instead.
    virtual bool pickerCancelKeepsPath() const { return false; }
    // Where the picker opens: the preset name, unless a window starts its picker in a folder.
    virtual QString pickerStart() const { return pickerPreset(); }
    virtual void cmdOK_Click() = 0;

    void setPath(const QString& path);
    // The path the box names: a typed one as the box holds it (one line, the blanks around it no
    // part of it), and when that differs from what the box shows, the box is made to show it and
    // says so; one the picker or the window put there, as it stands.
    QString takenPath();
};

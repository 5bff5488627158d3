// The picture import dialog "导入图片": a drive list and a folder tree on the left, the picture
// files of the chosen folder on the right, a preview below them. It opens in the folder the last
// picture was taken from with that folder's first picture already previewed, so OK at once takes
// it; the current file, however it became current, is the one previewed and taken. Nothing on
// the window's thread reads a file's content: a FIFO, a kernel file or a share that stopped
// answering leaves the preview empty and the dialog working. OK hands the chosen file to the item pane that asked
// (setImage "new") and remembers its folder; Esc, Cancel and the close box hand over nothing and remember nothing.
#pragma once

#include <QDialog>
#include <functional>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QListView;
class QModelIndex;
class QPushButton;
class QSortFilterProxyModel;
class QTreeView;
class TelvonPictureBox;

class frmPictureImport : public QDialog {
    Q_OBJECT
public:
    // The pane's picture routine: setImage(action, file).
    using ImageTarget = std::function<void(const QString& action, const QString& file)>;

    explicit frmPictureImport(QWidget* parent = nullptr);

    // Keeps the target; called once before the dialog is shown.
    void Init(ImageTarget target);

    // The folder whose files are listed; setting it shows that folder in the tree.
    QString currentFolder() const;
    void setFolder(const QString& folder);

    void cmdOk_Click();
    void cmdCancel_Click();

    QComboBox* drivePhoto = nullptr;
    QTreeView* dirPhoto = nullptr;
    QListView* filePhoto = nullptr;
    QLabel* Label2 = nullptr;
    TelvonPictureBox* imgPhoto = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The file patterns listed.
    static QStringList filePatterns();

protected:
    void showEvent(QShowEvent* event) override;
    // Keeps the size the user gave the dialog for the next time it opens.
    void done(int result) override;

private:
    void showFolder(const QString& folder, bool intoView);
    void Form_Load();
    void filePhoto_PathChange();
    void preview(const QModelIndex& file);
    QString fileOf(const QModelIndex& index) const;

    ImageTarget m_target;
    QFileSystemModel* m_dirs = nullptr;
    QFileSystemModel* m_files = nullptr;
    // m_files without the folders it keeps: what the file list shows.
    QSortFilterProxyModel* m_shown = nullptr;
    // The folder set from outside is kept in view while the tree is read, until the user moves.
    bool m_keepFolderInView = false;
    QString m_folder;
    // The file whose read was last started for the preview.
    QString m_previewing;
};

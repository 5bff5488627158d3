// The picture import dialog "导入图片": a drive list and a folder tree on the left, the picture
// files of the chosen folder on the right, a preview below them. It opens in the folder the last
// picture was taken from with that folder's first picture already previewed, so OK at once takes
// it; the current file, however it became current, is the one previewed and taken. Nothing on
// the window's thread reads a file's content: a FIFO, a kernel file or a share that stopped
// answering leaves the preview empty and the dialog working. OK hands the chosen file to the item pane that asked
// (setImage "new") and remembers its folder; Esc, Cancel and the close box hand over nothing and remember nothing.
#pragma once

#include <QDialog>
#include <QSet>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QFileSystemModel;
class QKeyEvent;
class QLabel;
class QLayout;
class QListView;
class QModelIndex;
class QPushButton;
class QSortFilterProxyModel;
class QTimer;
class QTreeView;
class TelvonPictureBox;

class frmPictureImport : public QDialog {
    Q_OBJECT
public:
    // The pane's picture routine: setImage(action, file).
    using ImageTarget = std::function<void(const QString& action, const QString& file)>;

    explicit frmPictureImport(QWidget* parent = nullptr);
    ~frmPictureImport() override;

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
    // Holds the tree's walking keys until the folders they walk are read (see treeReadFor).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The steps of the constructor: the boxes (answering the buttons' row), the folder and file
    // listings, the layout and size, what follows the user's choices, what follows the tree's reading.
    QLayout* makeBoxes();
    void makeListings();
    void layOut(QLayout* buttons, QWidget* parent);
    void followChoices();
    void followTreeReading();
    void showFolder(const QString& folder, bool intoView);
    void Form_Load();
    void filePhoto_PathChange();
    void preview(const QModelIndex& file);
    QString fileOf(const QModelIndex& index) const;
    // True when the tree holds, sorted, every folder the key walks from the current folder: its
    // siblings, and its own subfolders where the key opens it or goes into it. A folder not read
    // yet is asked for; the key then waits for it, as do the keys pressed after it.
    bool treeReadFor(int key);
    void replayHeldKeys(bool evenUnread);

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
    // The folders whose subfolders the tree has read whole.
    QSet<QString> m_readFolders;
    // Set while the tree's model has changed and not yet sorted what it got; the timer clears it
    // after the model's own sorting, which runs first.
    bool m_treeSettling = false;
    QTimer* m_treeSettled = nullptr;
    // Keys pressed before the tree had read what they walk, in order; past m_keysGiveUp they are
    // answered from what there is, so that a folder that never answers cannot take the keys.
    std::vector<std::unique_ptr<QKeyEvent>> m_heldKeys;
    QTimer* m_keysGiveUp = nullptr;
    bool m_replaying = false;
};

#include "app/ui/frmpictureimport.h"

#include "app/core/backgroundread.h"
#include "app/core/clsappinfo.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/core/settingsfile.h"
#include "app/core/toolslib.h"
#include "app/core/twips.h"
#include "app/ui/okcancelrow.h"
#include "app/ui/screenfit.h"
#include "app/ui/telvonpicturebox.h"

#include <QCollator>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QString ctx(const char* procedure) {
    return QStringLiteral("frmPictureImport.") + QLatin1String(procedure);
}

// More than any picture a collector scans; a file under /proc that never ends stops here.
constexpr qint64 kPreviewLimit = 256 * 1024 * 1024;

// Qt's own icons name a file's type from its content where the name does not tell, in the thread
// that lists the folder: on a FIFO or a kernel file under /proc that read never ends, and the
// listing with it. These go by what the file system says of the entry, and read nothing.
class ListingIcons : public QFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override {
        if (info.isRoot()) return icon(Drive);
        return icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override {
        return info.isDir() ? QStringLiteral("文件夹") : info.suffix();
    }
};

// One for the run: the models' listing threads may still ask it while a dialog goes away.
ListingIcons* listingIcons() {
    static ListingIcons icons;
    return &icons;
}

// The file list shows files only. The model keeps every folder on a path it was given (a folder
// visited before stays a row of its parent); those rows are left out, all but the listed folder
// and the folders above it, through which the list reaches its root.
class FilesOnly : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setFolder(const QString& folder) {
        m_folder = folder;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* files = static_cast<const QFileSystemModel*>(sourceModel());
        const QModelIndex index = files->index(row, 0, parent);
        if (!files->isDir(index)) return true;
        const QString path = files->filePath(index);
        return path == m_folder ||
               m_folder.startsWith(path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/'));
    }

private:
    QString m_folder;
};

// The size the dialog opens at; one the user gave it is kept in the settings file.
constexpr int kWidthTwips = 9300;
constexpr int kHeightTwips = 6600;
const char* const kWidthKey = "PictureImportWidth";
const char* const kHeightKey = "PictureImportHeight";

int storedTwips(const char* key, int fallback) {
    return SettingsText::windowTwips(gAppInfo().ConfigFileName, QString::fromLatin1(key), fallback);
}

} // namespace

QStringList frmPictureImport::filePatterns() {
    // File names on this system are case-sensitive: "A.JPG" is as much a picture as "a.jpg".
    QStringList patterns;
    for (const char* ext : {"gif", "bmp", "jpg", "jpeg"}) {
        patterns << QStringLiteral("*.") + QLatin1String(ext);
        patterns << QStringLiteral("*.") + QString::fromLatin1(ext).toUpper();
    }
    return patterns;
}

frmPictureImport::~frmPictureImport() = default;

frmPictureImport::frmPictureImport(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPictureImport"));
    setWindowTitle(QStringLiteral("导入图片"));
    // Resizable, so long folder and file names can be read whole.
    setWindowFlags((windowFlags() | Qt::WindowMaximizeButtonHint) & ~Qt::WindowContextHelpButtonHint);
    QLayout* buttons = makeBoxes();
    makeListings();
    layOut(buttons, parent);
    followChoices();
    followTreeReading();
    Form_Load();
}

QLayout* frmPictureImport::makeBoxes() {
    drivePhoto = new QComboBox(this);
    drivePhoto->setObjectName(QStringLiteral("drivePhoto"));
    dirPhoto = new QTreeView(this);
    dirPhoto->setObjectName(QStringLiteral("dirPhoto"));
    filePhoto = new QListView(this);
    filePhoto->setObjectName(QStringLiteral("filePhoto"));
    Label2 = new QLabel(QStringLiteral("预览: *.BMP *.JPG *.GIF"), this);
    imgPhoto = new TelvonPictureBox(this);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    imgPhoto->setBorderStyle(0);
    imgPhoto->setStretch(1);
    imgPhoto->setCaption(QStringLiteral("缩略图"));
    imgPhoto->setToolTipText(QStringLiteral("缩略图"));
    const OkCancelRow buttons = okCancelRow(this);
    cmdOk = buttons.ok;
    cmdCancel = buttons.cancel;
    cmdCancel->setAutoDefault(false);
    return buttons.layout;
}

// The folders in the tree, the picture files of the chosen one in the list.
void frmPictureImport::makeListings() {
    m_dirs = new QFileSystemModel(this);
    m_dirs->setIconProvider(listingIcons());
    m_dirs->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_dirs->setRootPath(QString());
    dirPhoto->setModel(m_dirs);
    for (int c = 1; c < m_dirs->columnCount(); ++c)
        dirPhoto->hideColumn(c);
    dirPhoto->header()->hide();

    m_files = new QFileSystemModel(this);
    m_files->setIconProvider(listingIcons());
    m_files->setFilter(QDir::Files);
    m_files->setNameFilters(filePatterns());
    m_files->setNameFilterDisables(false);
    m_shown = new FilesOnly(this);
    m_shown->setSourceModel(m_files);
    filePhoto->setModel(m_shown);
}

void frmPictureImport::layOut(QLayout* buttons, QWidget* parent) {
    auto* left = new QVBoxLayout;
    left->addWidget(drivePhoto);
    left->addWidget(dirPhoto, 1);
    auto* right = new QVBoxLayout;
    right->addLayout(buttons);
    right->addWidget(filePhoto, 1);
    right->addWidget(Label2);
    right->addWidget(imgPhoto, 2);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
    setMinimumSize(480, 340);
    screenFit::resizeAndCentre(this,
                               QSize(twips::toPixels(storedTwips(kWidthKey, kWidthTwips)),
                                     twips::toPixels(storedTwips(kHeightKey, kHeightTwips))),
                               parent);
}

// The drive, the folder and the file the user chooses, and the buttons.
void frmPictureImport::followChoices() {
    connect(drivePhoto, qOverload<int>(&QComboBox::activated), this, [this](int) {
        try {
            setFolder(drivePhoto->currentText());
        } catch (const std::exception& e) {
            modCommon::reportError(ctx("drivePhoto_Change()"), e);
        }
    });
    // The current folder, however reached (a click or the arrow keys), lists its files.
    connect(dirPhoto->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        try {
            if (index.isValid() && QDir(m_dirs->filePath(index)).absolutePath() != m_folder)
                showFolder(m_dirs->filePath(index), false);
        } catch (const std::exception& e) {
            modCommon::reportError(ctx("dirPhoto_Change()"), e);
        }
    });
    connect(m_files, &QFileSystemModel::directoryLoaded, this, [this](const QString& path) {
        if (QDir(path) == QDir(m_folder)) filePhoto_PathChange();
    });
    // The current file, however it became current (a click, the arrow keys, a letter typed), is
    // the one previewed, so OK takes the file the user sees chosen.
    connect(filePhoto->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        try {
            preview(index);
        } catch (const std::exception& e) {
            modCommon::reportError(ctx("filePhoto_click()"), e);
        }
    });
    connect(cmdOk, &QPushButton::clicked, this, &frmPictureImport::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPictureImport::cmdCancel_Click);
}

// The tree is read in the background: the folder set from outside is kept in view while it is
// read, and the keys that walk it wait for what they walk.
void frmPictureImport::followTreeReading() {
    // Each folder read on the way down to the folder the dialog opened at moves the rows, and the
    // folder is brought back into view until the user moves in the tree.
    auto keepInView = [this] {
        if (!m_keepFolderInView) return;
        // Once the model has sorted what it read, which it does a moment after.
        QTimer::singleShot(0, this, [this] {
            if (m_keepFolderInView) dirPhoto->scrollTo(dirPhoto->currentIndex(), QAbstractItemView::PositionAtCenter);
        });
    };
    connect(m_dirs, &QFileSystemModel::directoryLoaded, this, keepInView);
    // The tree walks only what it has read: a key waits until the folders it walks are read and
    // sorted, then goes where it would have gone had the user waited.
    m_treeSettled = new QTimer(this);
    m_treeSettled->setSingleShot(true);
    m_treeSettled->setInterval(0);
    connect(m_treeSettled, &QTimer::timeout, this, [this] {
        m_treeSettling = false;
        replayHeldKeys(false);
    });
    m_keysGiveUp = new QTimer(this);
    m_keysGiveUp->setSingleShot(true);
    m_keysGiveUp->setInterval(15000);
    connect(m_keysGiveUp, &QTimer::timeout, this, [this] { replayHeldKeys(true); });
    const auto treeChanged = [this] {
        m_treeSettling = true;
        m_treeSettled->start();
    };
    connect(m_dirs, &QFileSystemModel::directoryLoaded, this, [this, treeChanged](const QString& path) {
        m_readFolders.insert(QDir::cleanPath(path));
        treeChanged();
    });
    connect(m_dirs, &QAbstractItemModel::rowsInserted, this, treeChanged);
    connect(m_dirs, &QAbstractItemModel::rowsRemoved, this, treeChanged);
    connect(m_dirs, &QAbstractItemModel::layoutChanged, this, treeChanged);
    dirPhoto->installEventFilter(this);
    connect(m_dirs, &QAbstractItemModel::layoutChanged, this, keepInView);
    connect(m_dirs, &QAbstractItemModel::rowsInserted, this, keepInView);
}

void frmPictureImport::Init(ImageTarget target) {
    m_target = std::move(target);
}

void frmPictureImport::Form_Load() {
    try {
        for (const QFileInfo& drive : QDir::drives())
            drivePhoto->addItem(drive.absoluteFilePath());
        const QString recent = gAppInfo().RecentImagePath();
        setFolder(!recent.isEmpty() && QFileInfo(recent).isDir() ? recent : QDir::homePath());
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("Form_Load()"), e);
    }
}

QString frmPictureImport::currentFolder() const {
    return m_folder;
}

void frmPictureImport::setFolder(const QString& folder) {
    showFolder(folder, true);
}

void frmPictureImport::showFolder(const QString& folder, bool intoView) {
    const QString path = QDir(folder).absolutePath();
    m_folder = path;
    for (int i = 0; i < drivePhoto->count(); ++i)
        if (path.startsWith(drivePhoto->itemText(i))) drivePhoto->setCurrentIndex(i);
    // A folder reached in the tree is only made current, as in a file manager: the arrows walk
    // the folders shown and Right/Left open and close one. A folder set from outside is opened
    // down to it and shown.
    m_keepFolderInView = intoView;
    const QModelIndex dir = m_dirs->index(path);
    if (intoView) {
        dirPhoto->setCurrentIndex(dir);
        dirPhoto->scrollTo(dir, QAbstractItemView::PositionAtCenter);
    }
    // The file chosen in the folder left is no choice here; the preview empties with it.
    filePhoto->selectionModel()->clearCurrentIndex();
    static_cast<FilesOnly*>(m_shown)->setFolder(path);
    filePhoto->setRootIndex(m_shown->mapFromSource(m_files->setRootPath(path)));
    // The list fills in the background; what it already holds is shown now, the rest when the
    // folder has been read.
    filePhoto_PathChange();
}

QString frmPictureImport::fileOf(const QModelIndex& index) const {
    return index.isValid() ? m_files->filePath(m_shown->mapToSource(index)) : QString();
}

namespace {

bool walksTheTree(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Plus:
    case Qt::Key_Minus:
    case Qt::Key_Asterisk:
        return true;
    default:
        return false;
    }
}

} // namespace

bool frmPictureImport::treeReadFor(int key) {
    if (m_treeSettling) return false;
    const QModelIndex current = dirPhoto->currentIndex();
    if (!current.isValid()) return true;
    // The model lists a folder's subfolders as they are read and sorts them a moment later, in an
    // event of its own: read means listed whole and in the order the model sorts by.
    const auto read = [this](const QModelIndex& folder) {
        if (!folder.isValid()) return true; // the top: the drives, listed at once
        if (!m_readFolders.contains(QDir::cleanPath(m_dirs->filePath(folder)))) {
            if (m_dirs->canFetchMore(folder)) m_dirs->fetchMore(folder);
            return false;
        }
        static const QCollator byName = [] {
            QCollator c;
            c.setNumericMode(true);
            c.setCaseSensitivity(Qt::CaseInsensitive);
            return c;
        }();
        const int rows = m_dirs->rowCount(folder);
        for (int r = 1; r < rows; ++r)
            if (byName.compare(m_dirs->fileName(m_dirs->index(r - 1, 0, folder)),
                               m_dirs->fileName(m_dirs->index(r, 0, folder))) > 0)
                return false;
        return true;
    };
    bool ready = read(current.parent());
    const bool opens = key == Qt::Key_Right || key == Qt::Key_Plus || key == Qt::Key_Asterisk;
    const bool goesDown = key == Qt::Key_Down || key == Qt::Key_PageDown || key == Qt::Key_End;
    if (opens || (goesDown && dirPhoto->isExpanded(current))) ready = read(current) && ready;
    if (key == Qt::Key_Up && current.row() > 0) {
        const QModelIndex above = current.siblingAtRow(current.row() - 1);
        if (dirPhoto->isExpanded(above)) ready = read(above) && ready;
    }
    return ready;
}

void frmPictureImport::replayHeldKeys(bool evenUnread) {
    while (!m_heldKeys.empty()) {
        if (!evenUnread && !treeReadFor(m_heldKeys.front()->key())) return;
        const std::unique_ptr<QKeyEvent> key = std::move(m_heldKeys.front());
        m_heldKeys.erase(m_heldKeys.begin());
        m_replaying = true;
        QCoreApplication::sendEvent(dirPhoto, key.get());
        m_replaying = false;
    }
    m_keysGiveUp->stop();
}

bool frmPictureImport::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dirPhoto && event->type() == QEvent::KeyPress && !m_replaying) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (walksTheTree(key->key()) && (!m_heldKeys.empty() || !treeReadFor(key->key()))) {
            m_heldKeys.push_back(std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(), key->text(),
                                                             key->isAutoRepeat(), key->count()));
            if (!m_keysGiveUp->isActive()) m_keysGiveUp->start();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmPictureImport::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Laid out only now: the folder it opens at is put in the middle of the tree's view.
    dirPhoto->scrollTo(dirPhoto->currentIndex(), QAbstractItemView::PositionAtCenter);
}

void frmPictureImport::done(int result) {
    try {
        SettingsFile::writeWindowSize(gAppInfo().ConfigFileName, QString::fromLatin1(kWidthKey),
                                      QString::fromLatin1(kHeightKey), twips::fromPixels(size().width()),
                                      twips::fromPixels(size().height()));
    } catch (const std::exception& e) {
        modCommon::logError(ctx("Form_Unload()"), e);
    }
    QDialog::done(result);
}

void frmPictureImport::filePhoto_PathChange() {
    try {
        // The first file in the order the list shows. The sort moves the rows of the list's
        // model, whose indexes are taken only after it.
        m_files->sort(0, Qt::AscendingOrder);
        const QModelIndex root = filePhoto->rootIndex();
        // A file the user already moved to in this folder stays chosen while the rest arrives.
        const QModelIndex current = filePhoto->currentIndex();
        if (current.isValid() && current.parent() == root) return;
        const QModelIndex first = m_shown->index(0, 0, root);
        if (!first.isValid()) {
            preview(QModelIndex());
            return;
        }
        filePhoto->setCurrentIndex(first);
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("filePhoto_PathChange()"), e);
    }
}

void frmPictureImport::preview(const QModelIndex& file) {
    const QString path = fileOf(file);
    m_previewing = path;
    // Until the file is read the preview is empty, so OK never takes the file shown before.
    imgPhoto->LoadData(QByteArray(), QString());
    if (path.isEmpty()) return;
    backgroundRead::readFile(path, kPreviewLimit, this, [this, path](const backgroundRead::Result& read) {
        // Another file became current meanwhile: its own read shows it.
        if (path != m_previewing || !read.ok) return;
        try {
            imgPhoto->LoadData(read.bytes, path);
        } catch (const std::exception&) {
            // Not a picture Qt can show: the preview stays empty, so OK asks for a picture.
        }
    });
}

void frmPictureImport::cmdOk_Click() {
    try {
        const QString file = imgPhoto->FileName();
        if (file.isEmpty() || !imgPhoto->hasPicture()) {
            modCommon::msgWarning(QStringLiteral("请选择照片!"));
            return;
        }
        if (m_target) m_target(QStringLiteral("new"), file);
        gAppInfo().setRecentImagePath(modCommon::getParentPath(file));
        accept();
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("cmdOk_Click()"), e);
    }
}

void frmPictureImport::cmdCancel_Click() {
    reject();
}

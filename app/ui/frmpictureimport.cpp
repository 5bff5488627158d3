#include "app/ui/frmpictureimport.h"

#include "app/core/backgroundread.h"
#include "app/core/clsappinfo.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/ui/okcancelrow.h"
#include "app/ui/telvonpicturebox.h"

#include <QComboBox>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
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

frmPictureImport::frmPictureImport(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPictureImport"));
    setWindowTitle(QStringLiteral("导入图片"));
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint &
                   ~Qt::WindowMinMaxButtonsHint);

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
    filePhoto->setModel(m_files);

    auto* left = new QVBoxLayout;
    left->addWidget(drivePhoto);
    left->addWidget(dirPhoto, 1);
    auto* right = new QVBoxLayout;
    right->addLayout(buttons.layout);
    right->addWidget(filePhoto, 1);
    right->addWidget(Label2);
    right->addWidget(imgPhoto, 2);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
    setFixedSize(620, 440);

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
                setFolder(m_dirs->filePath(index));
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

    Form_Load();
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
    const QString path = QDir(folder).absolutePath();
    m_folder = path;
    for (int i = 0; i < drivePhoto->count(); ++i)
        if (path.startsWith(drivePhoto->itemText(i))) drivePhoto->setCurrentIndex(i);
    const QModelIndex dir = m_dirs->index(path);
    dirPhoto->setCurrentIndex(dir);
    dirPhoto->scrollTo(dir);
    dirPhoto->expand(dir);
    // The file chosen in the folder left is no choice here; the preview empties with it.
    filePhoto->selectionModel()->clearCurrentIndex();
    filePhoto->setRootIndex(m_files->setRootPath(path));
    // The list fills in the background; what it already holds is shown now, the rest when the
    // folder has been read.
    filePhoto_PathChange();
}

QString frmPictureImport::fileOf(const QModelIndex& index) const {
    return index.isValid() ? m_files->filePath(index) : QString();
}

void frmPictureImport::filePhoto_PathChange() {
    try {
        const QModelIndex root = filePhoto->rootIndex();
        // The first file in the order the list shows. A sub-folder visited before stays listed
        // (Qt keeps every folder on a path it was given), and is no picture.
        m_files->sort(0, Qt::AscendingOrder);
        // A file the user already moved to in this folder stays chosen while the rest arrives.
        const QModelIndex current = filePhoto->currentIndex();
        if (current.isValid() && current.parent() == root && !m_files->isDir(current)) return;
        QModelIndex first;
        for (int row = 0; row < m_files->rowCount(root) && !first.isValid(); ++row)
            if (!m_files->isDir(m_files->index(row, 0, root))) first = m_files->index(row, 0, root);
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

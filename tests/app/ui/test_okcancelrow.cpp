// The OK/Cancel row of the dialogs: its texts, its order, and Enter and Esc in a dialog that holds
// it.
#include "app/ui/okcancelrow.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A dialog with one box above the row, which counts the row's clicks.
struct RowDialog : QDialog {
    // The OK button only counts its clicks instead of accepting, so the dialog stays open after
    // Enter and the test can check that it is still visible; Cancel is wired to reject.
    RowDialog(const QString& ok, const QString& cancel) {
        box = new QLineEdit(this);
        row = okCancelRow(this, ok, cancel);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(box);
        layout->addLayout(row.layout);
        connect(row.ok, &QPushButton::clicked, this, [this] { ++okClicks; });
        connect(row.cancel, &QPushButton::clicked, this, &QDialog::reject);
    }
    QLineEdit* box = nullptr;
    OkCancelRow row;
    int okClicks = 0;
};

} // namespace

TEST(OkCancelRow, TheTextsAreTheOnesGivenAndTheButtonsStandAtTheRight) {
    struct Case {
        QString ok, cancel;
    };
    const Case cases[] = {{QStringLiteral("确定"), QStringLiteral("取消")},
                          {QStringLiteral("确定(&O)"), QStringLiteral("取消(&C)")},
                          {QStringLiteral("备份(&S)"), QStringLiteral("取消(&C)")}};
    for (const Case& c : cases) {
        RowDialog dialog(c.ok, c.cancel);
        EXPECT_EQ(dialog.row.ok->text(), c.ok);
        EXPECT_EQ(dialog.row.cancel->text(), c.cancel);
        EXPECT_EQ(dialog.row.ok->objectName(), QStringLiteral("cmdOk"));
        EXPECT_EQ(dialog.row.cancel->objectName(), QStringLiteral("cmdCancel"));
        // Asserted rather than expected, so the itemAt calls below never read past the end: a
        // stretch spacer comes first and pushes the two buttons to the right, with OK left of
        // Cancel.
        ASSERT_EQ(dialog.row.layout->count(), 3);
        EXPECT_NE(dialog.row.layout->itemAt(0)->spacerItem(), nullptr);
        EXPECT_EQ(dialog.row.layout->itemAt(1)->widget(), dialog.row.ok);
        EXPECT_EQ(dialog.row.layout->itemAt(2)->widget(), dialog.row.cancel);
    }
    // With no parent and no texts given, the row falls back to 确定 and 取消; no dialog holds these
    // widgets here, so the test deletes the two buttons and the layout itself.
    const OkCancelRow plain = okCancelRow(nullptr);
    EXPECT_EQ(plain.ok->text(), QStringLiteral("确定"));
    EXPECT_EQ(plain.cancel->text(), QStringLiteral("取消"));
    delete plain.ok;
    delete plain.cancel;
    delete plain.layout;
}

TEST(OkCancelRow, EnterInABoxPressesOkAndEscCancels) {
    RowDialog dialog(QStringLiteral("确定"), QStringLiteral("取消"));
    // Only OK is the default button; this is what lets a Return the line edit does not consume be
    // turned by QDialog into a click on OK.
    EXPECT_TRUE(dialog.row.ok->isDefault());
    EXPECT_FALSE(dialog.row.cancel->isDefault());
    dialog.show();
    dialog.box->setFocus();
    // Return in the box clicks OK exactly once, and since OK only counts, the dialog must still be
    // visible afterwards.
    QTest::keyClick(dialog.box, Qt::Key_Return);
    EXPECT_EQ(dialog.okClicks, 1);
    EXPECT_TRUE(dialog.isVisible());
    // QDialog answers Escape by rejecting, which hides the dialog and leaves its result as
    // Rejected.
    QTest::keyClick(dialog.box, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

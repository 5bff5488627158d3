// The contact picker "联系人": the contact window's three panes in a modal window, with its class,
// item and print tools, so contacts and classes can be entered, changed and deleted while
// picking. In pick mode the tool "选择" or a double click on the list takes the current contact
// and closes the picker; the caller reads the pick from picked() and decides where it goes.
//
// The navigator column takes the contact window's width, and a width changed here becomes the
// contact window's too.
#pragma once

#include "contacts/contactpanes.h"
#include "contacts/core/contactpick.h"

#include <QDialog>
#include <optional>

class frmContactSelect : public QDialog, public ContactPanes {
    Q_OBJECT
public:
    explicit frmContactSelect(QWidget* parent = nullptr);
    ~frmContactSelect() override;

    // isSelect: the pick tool shows and picks; otherwise the picker is a plain contact browser.
    // A searchString that is not empty is searched for at once (the navigator's search tab with
    // that keyword); without one the list stays empty until a node or a search is chosen.
    void Init(bool isSelect, const QString& searchString = QString());
    // The picked contact; nothing until a pick, and nothing when the picker closed without one.
    std::optional<ContactPick> picked() const { return m_pick; }

    // The tool bar's click, by the tool's key.
    void abMain_ToolClick(const QString& key);
    // Takes the current contact and closes; does nothing outside pick mode or without a contact.
    void ItemSelect();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    bool m_isSelect = false;
    bool m_widened = false;
    std::optional<ContactPick> m_pick;
};
